/*
 * Builds the program's main window over the database fixture's folder and connection, and drives
 * it as a person does. One PanelContext, copied from the scratch database's settings with waits
 * and workbook opening switched off, is kept for restart, so changes made through settings() reach
 * the next window. Clicks go through shownRect, so only what is visible can be hit.
 */
#include "FormFixture.h"

#include "WindowClicks.h"
#include "ui/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

FormFixture::FormFixture(Boxes boxes) : m_boxes(boxes) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Appearance::apply(*app); // the style, fonts and translation of the program
    m_context.dataDir = dataDir();
    m_context.settings = scratch().settings();
    m_context.settings.pauseMilliseconds = 0;
    // Scans of one book in a row act each time; the guard's own test turns it on.
    m_context.settings.repeatGuardMilliseconds = 0;
    m_context.settings.openExportedWorkbook = false;
    m_context.db = db();
    // With Real boxes the window gets a null message service; otherwise every message goes to
    // messages.
    m_form = std::make_unique<MainWindow>(m_context, m_boxes == Boxes::Real ? nullptr : &messages);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("window not exposed");
}

FormFixture::~FormFixture() {
    // The window is destroyed first, while the context still holds the connection handle.
    m_form.reset();
    m_context.db = QSqlDatabase(); // the connection itself closes with the database fixture
}

void FormFixture::restart() {
    // The new window is built before assignment deletes the old one, so both briefly share the
    // context.
    m_form = std::make_unique<MainWindow>(m_context, m_boxes == Boxes::Real ? nullptr : &messages);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("the window was not exposed");
}

void FormFixture::type(QWidget* box, const QString& text) {
    box->setFocus();
    // Key events carrying the character, as a scanner or an input method
    // delivers them: QTest's key clicks type Latin-1 only.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &release);
    }
}

void FormFixture::typeAndEnter(QLineEdit* box, const QString& text) {
    type(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void FormFixture::click(const QString& controlName) {
    clickAt(find<QWidget>(controlName));
}

QRect FormFixture::shownRect(QWidget* control) const {
    if (!control->isVisible())
        return {};
    // Each container cuts the rectangle: a 100×20 control at (10,10) inside a 50×50 box at (0,0)
    // is shown as 40×20 at (10,10).
    QRect shown(control->mapTo(m_form.get(), QPoint(0, 0)), control->size());
    for (QWidget* box = control->parentWidget(); box && box != m_form.get(); box = box->parentWidget())
        shown &= QRect(box->mapTo(m_form.get(), QPoint(0, 0)), box->size());
    return shown & m_form->rect();
}

QWidget* FormFixture::widgetAt(QPoint windowPoint) const {
    return m_form->childAt(windowPoint);
}

void FormFixture::clickAt(QWidget* control, Qt::MouseButton button) {
    const QRect shown = shownRect(control);
    // An empty rectangle only warns; the click is still sent.
    if (shown.isEmpty())
        qWarning("clicking %s, which is not shown", qPrintable(control->objectName()));
    clickOnWindow(m_form.get(), shown.center(), button);
}

void FormFixture::trigger(const QString& actionName) {
    chooseOnMenuBar(m_form.get(), actionName);
}

void FormFixture::chooseScale(int percent) {
    // 0 chooses gensuizhuomian; otherwise suofang plus the number, so 125 gives suofang125.
    chooseInMenu(m_form.get(), QStringLiteral("jiemiansuofang"),
                 percent ? QStringLiteral("suofang%1").arg(percent) : QStringLiteral("gensuizhuomian"));
}
