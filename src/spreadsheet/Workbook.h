#pragma once

// Reading and writing spreadsheet workbooks (.xlsx, and .xls for reading) without any
// spreadsheet program: the import reads the active sheet, the export fills a copy of a template.

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace spreadsheet {

// A workbook could not be read or written. message() is a complete sentence for the user that
// names the file and says what is wrong.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct Cell {
    enum class Kind { Empty, Text, Number, Boolean, Date };
    Kind kind = Kind::Empty;
    QString text;      // Text
    double number = 0; // Number; Boolean as 1/0; Date as its serial number
    QDate date;        // Date

    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.isEmpty()); }
    // The text a spreadsheet program shows for the value in a general-format cell; dates as yyyy-M-d.
    QString displayText() const;
};

// The general-format text of a number: at most 15 significant digits, no exponent for ordinary
// magnitudes, no trailing zeros ("12345", "2.5", "0.3").
QString formatGeneralNumber(double value);

// The active sheet of a workbook, read fully into memory.
class Sheet {
public:
    Sheet();
    ~Sheet();
    Sheet(Sheet&&) noexcept;
    Sheet& operator=(Sheet&&) noexcept;
    Sheet(const Sheet&);
    Sheet& operator=(const Sheet&);

    // 1-based, as in the spreadsheet (A1 = 1,1). Empty outside the data.
    Cell cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).displayText(); }
    bool isEmpty(int row, int column) const { return cell(row, column).isEmpty(); }
    // The last row holding a non-empty cell; 0 for an empty sheet.
    int lastRow() const;
    // The last column holding a non-empty cell; 0 for an empty sheet.
    int lastColumn() const;
    // The sheet's tab name.
    QString name() const;

    // Used by the readers.
    void setName(const QString& name);
    void setCell(int row, int column, Cell cell);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Reads the active sheet of an .xlsx or .xls workbook, recognised by its content (zip or OLE
// compound file), not by its name. Throws WorkbookError.
Sheet readActiveSheet(const QString& path);

enum class Alignment { Left, Center };

// An existing .xlsx opened for an export into its active sheet. Cells are kept in memory and the
// sheet is written once by save(); every part of the package that is not changed is copied as is.
class ExportWorkbook {
public:
    // Throws WorkbookError.
    static ExportWorkbook open(const QString& path);

    ExportWorkbook(ExportWorkbook&&) noexcept;
    ExportWorkbook& operator=(ExportWorkbook&&) noexcept;
    ~ExportWorkbook();

    // Removes the values (and formulas) of the cells in A1:(lastColumn)(lastRow), and what an
    // export sets of their format: the number format becomes General, the horizontal alignment
    // goes. Fonts, fills and borders stay. Cells outside the range are untouched.
    void clearContents(int lastRow = 5000, int lastColumn = 52);
    // Clears, as clearContents() does, the cells that the last export recorded (recordExport) in
    // the active sheet, however far they reach.
    void clearLastExport();
    // Makes save() record the cells written since the workbook was opened as what this export
    // wrote into the active sheet, for the next export's clearLastExport(). The record is a hidden
    // name of the sheet in the workbook.
    void recordExport();
    // A text or a number in a cell whose number format shows dates gets the General format, unless
    // the export set the cell's number format.
    void setText(int row, int column, const QString& text);
    // A number in a cell whose number format is text ("@") is written as its text.
    void setNumber(int row, int column, double value);
    // Stored as the date's serial number. A cell without a date format gets "yyyy-m-d"; a cell
    // formatted as text ("@") gets the date as text.
    void setDate(int row, int column, QDate date);
    void setHorizontalAlignment(int row, int column, Alignment alignment);
    // "@", "yyyy-m-d", "General" or any format code.
    void setNumberFormat(int row, int column, const QString& format);
    void setColumnWidth(int column, double characters);
    // Writes the workbook in place: a new file beside it, renamed over it. Throws WorkbookError;
    // on failure the file on disk is unchanged.
    void save();

private:
    struct Impl;
    explicit ExportWorkbook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// Creates a new .xlsx with one sheet; the given texts fill row 1 as headings. An existing file is
// replaced atomically. Throws WorkbookError.
void createWorkbook(const QString& path, const QStringList& headingRow = {});

// Removes the temporary files that saves of the workbook at path left beside it when they were
// interrupted (the program killed, the machine off), and that no save is writing now: files of
// this program's own temporary names only, never a file whose name a person could have given it.
// Saving a workbook does this first; the program does it for its workbooks at start. Returns how
// many files were removed.
int removeSaveLeftovers(const QString& path);

} // namespace spreadsheet
