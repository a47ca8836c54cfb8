#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

// A panel's layout as a table: one row for each control, in the order the
// controls are made (which is their order for Tab and, among siblings, their
// stacking, a later one above an earlier one), read by build(). Places and
// sizes are in twips (see Layout), so that the window's scale can lay them
// out anew.
namespace FormTable {

enum class Kind {
    Panel,        // the panel itself (the root given to build()): hidden until a command shows it
    Frame,        // a group box, the container of the rows that name it
    Label,        // text drawn on its container, wrapped, from the top left
    Caption,      // a Label that names the box on the next row: its buddy, and the box's accessible name
    TextLine,     // one line of text drawn on its container, in the middle of its height
    Picture,      // a picture (the caption is its resource) filling its box
    Button,       // a command button
    ColourButton, // a command button in the panels' button colour
    Box,          // a text box; the caption is its first text
    ScannerBox,   // a text box that takes a scanner's keys (see Controls::scannerInput)
    CodeBox,      // a ScannerBox whose job is a card or a barcode: it takes a scan (see ScanGuard)
    TextArea,     // a text box of several lines
    Radio,        // a radio button
    CheckBox,     // a check box; its action is a click that changes it
    ComboBox,     // a list to choose one entry from, filled by its panel
    SpinBox,      // a box of whole numbers
    DateBox,      // a day, with a month calendar to pick it from
    Calendar,     // a month calendar
    Grid,         // a DataGrid
    Chart,        // a MonthChart
};
// The kinds by their names alone in a table, after `using namespace FormTable`.
using enum Kind;

// The font a row gives its control, at the window's scale; a control given
// none takes its container's. Red text is the layout's red.
struct Font {
    enum class Face { Inherited, Songti, Heiti };
    Face face = Face::Inherited;
    double points = 0;
    bool bold = false;
    bool red = false;

    constexpr Font inRed() const { return {face, points, bold, true}; }
};
constexpr Font songti(double points, bool bold = false) {
    return {Font::Face::Songti, points, bold};
}
constexpr Font heiti(double points, bool bold = false) {
    return {Font::Face::Heiti, points, bold};
}
constexpr Font redText() {
    return Font{}.inRed();
}

// What the owner of the table (the panel) does with a control: keeps it in
// a member, runs one of its functions on the control's action, or both. The
// action of a button or a grid is a click (on a row of the grid); that of a
// box is Enter, which then never reaches the box (a spin box takes the number
// typed first).
class Use {
public:
    Use() = default;

    template <class Owner, class Widget> Use(Widget* Owner::*member) {
        m_apply = [member](QObject* owner, QWidget* control) {
            ownerOf<Owner>(owner)->*member = as<Widget>(control);
        };
    }

    template <class Owner> Use(void (Owner::*handler)()) {
        m_apply = [handler](QObject* owner, QWidget* control) {
            Owner* o = ownerOf<Owner>(owner);
            onAction(control, o, [o, handler] { (o->*handler)(); });
        };
    }

    template <class Owner, class Argument, class Value> Use(void (Owner::*handler)(Argument), Value value) {
        m_apply = [handler, value](QObject* owner, QWidget* control) {
            Owner* o = ownerOf<Owner>(owner);
            onAction(control, o, [o, handler, value] { (o->*handler)(value); });
        };
    }

    template <class Owner, class Widget> Use(Widget* Owner::*member, void (Owner::*handler)()) {
        const Use keep(member);
        const Use act(handler);
        m_apply = [keep, act](QObject* owner, QWidget* control) {
            keep.apply(owner, control);
            act.apply(owner, control);
        };
    }

    void apply(QObject* owner, QWidget* control) const {
        if (m_apply)
            m_apply(owner, control);
    }

private:
    template <class Owner> static Owner* ownerOf(QObject* owner) {
        auto* o = qobject_cast<Owner*>(owner);
        if (!o)
            fail("the table's owner is no", Owner::staticMetaObject.className());
        return o;
    }
    template <class Widget> static Widget* as(QWidget* control) {
        auto* widget = qobject_cast<Widget*>(control);
        if (!widget)
            fail("a control of the table is no", Widget::staticMetaObject.className());
        return widget;
    }
    // Runs `run` on the control's action, while `receiver` lives.
    static void onAction(QWidget* control, QObject* receiver, std::function<void()> run);
    [[noreturn]] static void fail(const char* what, const char* type);

    std::function<void(QObject*, QWidget*)> m_apply;
};

struct Row {
    QString name; // the control's objectName, the form's name
    Kind kind;
    QString in; // the Frame it lies in; empty for the root given to build()
    int left;
    int top;
    int width;
    int height;
    QString caption = {}; // its text or title; a Box's first text, a Picture's resource
    Font font = {};
    Use use = {};
};
using Table = std::vector<Row>;

// Makes the table's controls on `root`, each in its container, places them
// and applies each row's use to `owner` (the root when none is given).
void build(QWidget* root, const Table& table, QObject* owner = nullptr);

// The row of the control named, which the table must hold.
const Row& rowNamed(const Table& table, const QString& name);

} // namespace FormTable
