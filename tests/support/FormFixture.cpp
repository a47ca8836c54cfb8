#include "FormFixture.h"

#include "data/Database.h"
#include "data/DatabaseError.h"
#include "ui/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {
int fixtureCounter = 0;
}

FormFixture::FormFixture() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Appearance::apply(*app); // the style, fonts and translation of the program
    m_scratch = std::make_unique<ScratchDatabase>(m_dir.path());
    m_connection = QStringLiteral("fixture-%1").arg(++fixtureCounter);
    m_context.dataDir = m_dir.path();
    m_context.settings = m_scratch->settings();
    m_context.settings.pauseMilliseconds = 0;
    m_context.settings.openExportedWorkbook = false;
    m_context.db = m_scratch->open(m_connection);
    m_form = std::make_unique<Form1>(m_context, &messages);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qWarning("window not exposed");
}

FormFixture::~FormFixture() {
    m_form.reset();
    m_context.db.close();
    m_context.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    m_scratch.reset();
}

void FormFixture::restart() {
    m_form = std::make_unique<Form1>(m_context, &messages);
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
    if (shown.isEmpty())
        qWarning("clicking %s, which is not shown", qPrintable(control->objectName()));
    const QPoint point = shown.center();
    QTest::mouseClick(m_form->windowHandle(), button, Qt::NoModifier, point);
}

void FormFixture::trigger(const QString& actionName) {
    find<QAction>(actionName)->trigger();
}

void FormFixture::exec(const QString& statement, const QVariantList& values) {
    Sql::run(db(), statement, values);
}

QVariant FormFixture::scalar(const QString& statement, const QVariantList& values) {
    return Sql::scalar(db(), statement, values);
}

QList<QVariantList> FormFixture::rows(const QString& statement, const QVariantList& values) {
    QSqlQuery q = Sql::run(db(), statement, values);
    QList<QVariantList> result;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QVariant() : q.value(i));
        result << row;
    }
    return result;
}

qint64 FormFixture::addBook(const QString& barcode, const QString& title, const QString& price, int number) {
    if (number == 0)
        number = scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt() + 1;
    return Sql::insert(db(),
                       QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) "
                                      "VALUES (?, ?, ?, ?, '图书室', '2026-01-05')"),
                       {number, barcode, title, price});
}

void FormFixture::addReader(const QString& card, const QVariant& name, const QVariant& sex) {
    const int number = scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt() + 1;
    exec(QStringLiteral(
             "INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别, 联系电话, 地址) VALUES (?, ?, ?, ?, '', '')"),
         {number, card, name, sex});
}
