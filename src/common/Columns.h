#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

// The columns of a list, written once: a table per list says, in the order
// the list shows them, each column's heading, its width in the grid and in
// the export sheet, how an export writes its cells and where a reminder slip
// shows it. The grid, the export and the slips all read the list's table,
// and a statement that fills the list selects its columns in the same order.
// Code finds a column by its id (an enum of the list), never by a number of
// its own: the position is looked up once, when the table is made.
namespace Columns {

// What a column holds, which is how the grid shows it and an export writes it.
enum class Cell {
    Text,      // stored text, as text; an empty value leaves the export cell empty
    FixedText, // a text the list composed, written as it is, also when empty
    Amount,    // a price as typed: a plain decimal number as a number, else as text
    Integer,   // a whole number as a number, else as text
    Number,    // a count, as a number
    Day,       // a stored day: shown in its short form, exported as a date (other text as text)
    LendDay,   // a copy's lend day as Day; a copy in stock exports as 在库 instead
    TitleLine, // no column of the export sheet: its title block holds heading(value)
};

// How an export aligns a column's cells: as the sheet had them, or centred.
enum class Align { Keep, Centre };

struct Column {
    int id = 0;                   // the list's enum value
    const char* heading = "";     // QT_TRANSLATE_NOOP("Columns", ...)
    int twips = 0;                // grid width; 0 keeps the grid's default width
    double exportWidth = 0;       // in characters; 0 keeps the sheet's width
    Cell cell = Cell::Text;       //
    const char* format = nullptr; // the export cell's number format, set before its value
    Align align = Align::Keep;    //
    double slipShare = 0;         // share of a reminder slip's width; 0: not on the slip

    QString title() const { return QCoreApplication::translate("Columns", heading); }
    bool inSheet() const { return cell != Cell::TitleLine; }
};

// The columns of one list, in their order.
class List {
public:
    int size() const { return int(m_columns.size()); }
    const Column& operator[](int position) const { return m_columns[std::size_t(position)]; }
    std::vector<Column>::const_iterator begin() const { return m_columns.begin(); }
    std::vector<Column>::const_iterator end() const { return m_columns.end(); }

    // The position of the column with the id; -1 when the list has none.
    int positionOf(int id) const {
        return id >= 0 && std::size_t(id) < m_positions.size() ? m_positions[std::size_t(id)] : -1;
    }
    QStringList headings() const {
        QStringList titles;
        for (const Column& column : m_columns)
            titles << column.title();
        return titles;
    }

protected:
    explicit List(std::vector<Column> columns) : m_columns(std::move(columns)) {
        for (int position = 0; position < size(); ++position) {
            const auto id = std::size_t(m_columns[std::size_t(position)].id);
            if (m_positions.size() <= id)
                m_positions.resize(id + 1, -1);
            m_positions[id] = position;
        }
    }

private:
    std::vector<Column> m_columns;
    std::vector<int> m_positions; // by id
};

// A list whose columns are named by the enum Id.
template <class Id> class Table : public List {
public:
    // One row of a table: the column's id first, then as Column.
    struct Row {
        Id id;
        const char* heading;
        int twips = 0;
        double exportWidth = 0;
        Cell cell = Cell::Text;
        const char* format = nullptr;
        Align align = Align::Keep;
        double slipShare = 0;
    };

    Table(std::initializer_list<Row> rows) : List(columns(rows)) {}

    // Where the column stands (from 0); -1 when this list does not show it.
    int at(Id id) const { return positionOf(int(id)); }

private:
    static std::vector<Column> columns(std::initializer_list<Row> rows) {
        std::vector<Column> converted;
        converted.reserve(rows.size());
        for (const Row& row : rows)
            converted.push_back(Column{int(row.id), row.heading, row.twips, row.exportWidth, row.cell,
                                       row.format, row.align, row.slipShare});
        return converted;
    }
};

} // namespace Columns
