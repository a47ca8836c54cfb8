/*
 * Builds a panel from a table of rows: build goes through the rows in order, translates their
 * captions, finds each row's container among the rows made before it, makes the control through
 * make, colours it, records it by name, applies its Use and ties a waiting Caption to the box that
 * follows it. make chooses for each Kind between a Controls helper and plain(). Use::onAction
 * gives a control its action, either a clicked connection or an EnterKey filter. A table that
 * breaks these rules (an unknown container, a caption with no box, the wrong owner or control
 * type) ends the program through qFatal.
 */
#include "ui/FormTable.h"

#include "ui/Controls.h"
#include "ui/DataGrid.h"
#include "ui/Layout.h"
#include "ui/MonthChart.h"
#include "ui/ScanGuard.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace FormTable {

namespace {

QFont fontOf(const Font& font) {
    switch (font.face) {
    case Font::Face::Songti:
        return Layout::songti(font.points, font.bold);
    case Font::Face::Heiti:
        return Layout::heiti(font.points, font.bold);
    case Font::Face::Inherited:
        break;
    }
    // A default QFont means "none": plain() and the Frame case then leave the control with its
    // container's font.
    return QFont();
}

// A control that no helper of Controls makes: named, with its font, at its place.
template <class W> W* plain(W* widget, const Row& row, const QFont& font) {
    // A default font is not set, so the widget keeps inheriting from its parent.
    widget->setObjectName(row.name);
    if (font != QFont())
        widget->setFont(font);
    Layout::place(widget, row.left, row.top, row.width, row.height);
    return widget;
}

void setUpPanel(QWidget* root, const Row& row) {
    // The root is set up in place rather than made; automatic fill paints the panel's own
    // background instead of showing what lies under it.
    root->setObjectName(row.name);
    if (auto* box = qobject_cast<QGroupBox*>(root); box && !row.caption.isEmpty())
        box->setTitle(row.caption);
    Layout::place(root, row.left, row.top, row.width, row.height);
    root->setAutoFillBackground(true);
    root->hide();
}

QWidget* make(const Row& row, QWidget* root, QWidget* parent) {
    using namespace Controls;
    const QFont font = fontOf(row.font);
    const int l = row.left;
    const int t = row.top;
    const int w = row.width;
    const int h = row.height;
    switch (row.kind) {
    case Kind::Panel:
        setUpPanel(root, row);
        return root;
    case Kind::Frame: {
        // frame() takes no font, so a given font is set afterwards.
        QGroupBox* box = frame(parent, row.name, row.caption, l, t, w, h);
        if (font != QFont())
            box->setFont(font);
        return box;
    }
    case Kind::Label:
    case Kind::Caption:
        return label(parent, row.name, row.caption, l, t, w, h, font);
    case Kind::TextLine: {
        auto* line = plain(new QLabel(row.caption, parent), row, font);
        drawnOnContainer(line);
        return line;
    }
    case Kind::Picture: {
        auto* picture = plain(new QLabel(parent), row, font);
        // A Picture's caption is its resource path, which build leaves untranslated.
        picture->setPixmap(QPixmap(row.caption));
        picture->setScaledContents(true);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        return picture;
    }
    case Kind::Button:
    case Kind::ColourButton: {
        QPushButton* b = button(parent, row.name, row.caption, l, t, w, h, font);
        if (row.kind == Kind::ColourButton)
            colourButton(b);
        return b;
    }
    case Kind::Box:
    case Kind::ScannerBox:
    case Kind::CodeBox: {
        // A CodeBox gets the scanner input and ScanGuard, a ScannerBox only the scanner input, a
        // plain Box neither.
        QLineEdit* box = lineEdit(parent, row.name, l, t, w, h, font);
        if (!row.caption.isEmpty())
            box->setText(row.caption);
        if (row.kind != Kind::Box)
            scannerInput(box);
        if (row.kind == Kind::CodeBox)
            ScanGuard::takeCodes(box);
        return box;
    }
    case Kind::TextArea:
        return multiLineEdit(parent, row.name, l, t, w, h, font);
    case Kind::Radio:
        return plain(new QRadioButton(row.caption, parent), row, font);
    case Kind::CheckBox:
        return plain(new QCheckBox(row.caption, parent), row, font);
    case Kind::ComboBox:
        return plain(new QComboBox(parent), row, font);
    case Kind::SpinBox:
        return plain(new QSpinBox(parent), row, font);
    case Kind::DateBox:
        return dateBox(parent, row.name, l, t, w, h, font);
    case Kind::Calendar:
        return monthCalendar(parent, row.name, l, t, w, h);
    case Kind::Grid: {
        auto* grid = new DataGrid(row.name, parent);
        Layout::place(grid, l, t, w, h);
        return grid;
    }
    case Kind::Chart:
        return plain(new MonthChart(parent), row, font);
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

// Enter in a box runs the box's action and never reaches the box.
class EnterKey : public QObject {
public:
    // The box is the parent, so the filter is deleted with the box. The QPointer drops to null
    // once the receiver is deleted, and from then on every key passes through.
    EnterKey(QWidget* box, QObject* receiver, std::function<void()> run)
        : QObject(box), m_receiver(receiver), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !m_receiver)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(watched))
            spinBox->interpretText();
        m_run();
        return true;
    }

private:
    QPointer<QObject> m_receiver;
    std::function<void()> m_run;
};

bool isBox(Kind kind) {
    // These are the kinds a Caption may name; labels, buttons, grids and charts are not among
    // them.
    switch (kind) {
    case Kind::Box:
    case Kind::ScannerBox:
    case Kind::CodeBox:
    case Kind::TextArea:
    case Kind::SpinBox:
    case Kind::DateBox:
    case Kind::ComboBox:
        return true;
    default:
        return false;
    }
}

} // namespace

void Use::onAction(QWidget* control, QObject* receiver, std::function<void()> run) {
    // A clicked connection with the receiver as context ends when the receiver is destroyed, and
    // the lambda discards the signal's arguments. A row with an action on a ComboBox or Calendar
    // reaches fail.
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QObject::connect(button, &QAbstractButton::clicked, receiver, [run] { run(); });
    else if (auto* view = qobject_cast<QAbstractItemView*>(control))
        QObject::connect(view, &QAbstractItemView::clicked, receiver, [run] { run(); });
    else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control))
        control->installEventFilter(new EnterKey(control, receiver, std::move(run)));
    else
        fail("a control of the table with an action is no", "button, grid or box");
}

void Use::fail(const char* what, const char* type) {
    // qFatal ends the process, which is what [[noreturn]] relies on.
    qFatal("FormTable: %s %s", what, type);
}

void build(QWidget* root, const Table& table, QObject* owner) {
    // The tables write their captions as QT_TRANSLATE_NOOP with the owner's class as the context.
    const char* context = (owner ? owner : root)->metaObject()->className();
    QHash<QString, QWidget*> built;
    QLabel* caption = nullptr; // a Caption waiting for its box, on the next row
    for (const Row& tableRow : table) {
        Row row = tableRow;
        if (row.kind != Kind::Picture && !row.caption.isEmpty())
            row.caption = QCoreApplication::translate(context, row.caption.toUtf8().constData());
        // Only rows made earlier can be containers, so a Frame has to come before the rows that
        // lie in it.
        QWidget* parent = row.in.isEmpty() ? root : built.value(row.in);
        if (!parent)
            qFatal("FormTable: %s lies in %s, which no row before it makes", qPrintable(row.name),
                   qPrintable(row.in));
        QWidget* control = make(row, root, parent);
        if (row.font.red)
            Layout::setTextColor(control, Layout::fromWindowsColor(Layout::redText));
        built.insert(row.name, control);
        row.use.apply(owner ? owner : root, control);
        if (caption) {
            // A Caption must be followed straight away by a box: a Caption and then a Button is
            // fatal, and so is a Caption on the last row.
            if (!isBox(row.kind))
                qFatal("FormTable: the caption %s names %s, which is no box",
                       qPrintable(caption->objectName()), qPrintable(row.name));
            Controls::labelFor(caption, control);
        }
        caption = row.kind == Kind::Caption ? static_cast<QLabel*>(control) : nullptr;
    }
    if (caption)
        qFatal("FormTable: the caption %s names no box", qPrintable(caption->objectName()));
}

const Row& rowNamed(const Table& table, const QString& name) {
    // Returns the first row with that name, as a reference into the table, so the table must
    // outlive its use. A name not found is fatal.
    for (const Row& r : table)
        if (r.name == name)
            return r;
    qFatal("FormTable: no row %s", qPrintable(name));
}

} // namespace FormTable
