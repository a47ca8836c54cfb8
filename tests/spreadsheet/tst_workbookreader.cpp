// Reading the active sheet of workbooks made by different programs, and the texts of values.

#include "TestData.h"
#include "WorkbookFiles.h"
#include "spreadsheet/Formats.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using spreadsheet::Cell;

// Qt Test runs each slot whose name ends in _data first, and then runs the slot of the same name
// once for every row that table adds.
class WorkbookReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void displayText_data();
    void displayText();
    void formatKinds_data();
    void formatKinds();
    void fixtureCells_data();
    void fixtureCells();
    void activeSheetAndExtent();
    void errors_data();
    void errors();
};

// Texts of numbers in General format, as the rows pin them: 0.1 + 0.2 shows as "0.3",
// 123456789012345678 keeps 15 significant digits and shows as "123456789012346000", negative zero
// shows as "0", and 1.5e21 and 1e-12 take the exponent form.
void WorkbookReaderTest::displayText_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 12345.0 << "12345";
    QTest::newRow("small integer") << 3.0 << "3";
    QTest::newRow("fraction") << 2.5 << "2.5";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative") << -1234567.891 << "-1234567.891";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("isbn-sized") << 9787020024759.0 << "9787020024759";
    QTest::newRow("beyond 15 digits") << 123456789012345678.0 << "123456789012346000";
    QTest::newRow("small") << 0.000125 << "0.000125";
    QTest::newRow("huge") << 1.5e21 << "1.5E+21";
    QTest::newRow("tiny") << 1e-12 << "1E-12";
}

void WorkbookReaderTest::displayText() {
    QFETCH(double, number);
    QFETCH(QString, text);
    QCOMPARE(spreadsheet::formatGeneralNumber(number), text);
    // The free function and the display text of a Number cell holding the same value must agree,
    // so both paths are held to one table.
    QCOMPARE((Cell{Cell::Kind::Number, {}, number, {}}.displayText()), text);
}

// The one rule by which the readers and the export tell date, text and other cells: a code the
// file defines for an id wins over the built-in format of that id.
void WorkbookReaderTest::formatKinds_data() {
    using spreadsheet::detail::FormatKind;
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("defined");
    QTest::addColumn<QString>("code");
    QTest::addColumn<FormatKind>("kind");
    QTest::newRow("built-in date") << 14 << false << QString() << FormatKind::Date;
    QTest::newRow("built-in date and time") << 22 << false << QString() << FormatKind::Date;
    // Id 20 is a built-in time format with no date part, and it counts as Other, not Date.
    QTest::newRow("built-in time only") << 20 << false << QString() << FormatKind::Other;
    QTest::newRow("built-in text") << 49 << false << QString() << FormatKind::Text;
    QTest::newRow("built-in number") << 2 << false << QString() << FormatKind::Other;
    QTest::newRow("unknown id") << 164 << false << QString() << FormatKind::Other;
    QTest::newRow("defined date") << 164 << true << "yyyy\"年\"m\"月\"d\"日\"" << FormatKind::Date;
    QTest::newRow("defined text") << 165 << true << "@" << FormatKind::Text;
    // Here a code the file defines overrides the built-in date id 14; "0.00" has no date part, so
    // the kind is Other.
    QTest::newRow("id 14 redefined as a number") << 14 << true << "0.00" << FormatKind::Other;
    QTest::newRow("id 49 redefined as a date") << 49 << true << "yyyy-m-d" << FormatKind::Date;
}

void WorkbookReaderTest::formatKinds() {
    QFETCH(int, id);
    QFETCH(bool, defined);
    QFETCH(QString, code);
    QFETCH(spreadsheet::detail::FormatKind, kind);
    // A null pointer stands for "the file defines no code for this id", so only the built-in table
    // decides.
    QCOMPARE(spreadsheet::detail::formatKind(id, defined ? &code : nullptr), kind);
}

// Cells of the fixtures; every fixture's values live on its second, active sheet.
void WorkbookReaderTest::fixtureCells_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int text = int(Cell::Kind::Text), number = int(Cell::Kind::Number), date = int(Cell::Kind::Date),
              boolean = int(Cell::Kind::Boolean), empty = int(Cell::Kind::Empty);
    // Each of the three files adds the same eleven rows, named after the file and the case, for
    // example "openpyxl.xlsx date", so that every row name stays distinct.
    for (const QString file : {"openpyxl.xlsx", "libreoffice.xlsx", "libreoffice.xls"}) {
        // The lambda returns the QTestData reference, so row, column, kind and text can be
        // streamed after the file.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(file + ' ' + name)) << file;
        };
        row("shared string") << 1 << 1 << text << "书名";
        row("12345") << 1 << 2 << number << "12345";
        row("3") << 1 << 3 << number << "3";
        row("2.5") << 1 << 4 << number << "2.5";
        row("leading zero text") << 1 << 5 << text << "007";
        row("date") << 1 << 6 << date << "2024-3-5";
        row("boolean") << 1 << 8 << boolean << "TRUE";
        row("15 digits") << 2 << 2 << number << "0.3";
        row("negative") << 2 << 3 << number << "-1234567.891";
        row("gap row") << 3 << 1 << empty << "";
        // Row 100, column 100 lies outside every fixture's data, and it must read as empty, not
        // throw.
        row("outside data") << 100 << 100 << empty << "";
    }
    // openpyxl stores no formula results; LibreOffice does, in both formats.
    QTest::newRow("openpyxl formula") << "openpyxl.xlsx" << 1 << 7 << empty << "";
    QTest::newRow("libreoffice.xlsx formula") << "libreoffice.xlsx" << 1 << 7 << number << "12348";
    QTest::newRow("libreoffice.xls formula") << "libreoffice.xls" << 1 << 7 << number << "12348";

    auto hand = [](const char* name) -> QTestData& {
        return QTest::newRow(name) << QStringLiteral("handmade.xlsx");
    };
    hand("shared rich text without phonetic run") << 1 << 1 << text << "Rich text";
    hand("inline string") << 1 << 2 << text << "inline";
    hand("formula string") << 1 << 3 << text << "formula";
    hand("escaped control character") << 1 << 4 << text << "tab\there";
    // The handmade workbook uses the 1904 date system, so these two rows check that its serials
    // are turned into the expected calendar dates.
    hand("escaped date format, 1904 system") << 2 << 1 << date << "2024-3-5";
    hand("built-in date id, 1904 system") << 2 << 2 << date << "1904-1-1";
    hand("General as custom format") << 2 << 3 << number << "42";
    hand("false") << 2 << 4 << boolean << "FALSE";
    hand("error value") << 2 << 5 << text << "#N/A";
    hand("empty formula string") << 2 << 6 << empty << "";
    // The reader is expected to place a cell without a reference, in a row without a number, at
    // row 3, column 2.
    hand("cell without reference, row without number") << 3 << 2 << number << "2";
    hand("spaces only") << 3 << 3 << text << "  ";
}

void WorkbookReaderTest::fixtureCells() {
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const spreadsheet::Sheet sheet = readLogged(TestData::spreadsheet(file));
    const Cell cell = sheet.cell(row, column);
    QCOMPARE(sheet.text(row, column), text);
    // Empty cells are checked only by isEmpty and their text, and their kind is not compared.
    if (kind == int(Cell::Kind::Empty)) {
        QVERIFY(sheet.isEmpty(row, column));
    } else {
        QCOMPARE(int(cell.kind), kind);
        QVERIFY(!sheet.isEmpty(row, column));
    }
    // For date cells the stored QDate must match the text; "yyyy-M-d" accepts the one-digit month
    // and day, as in "2024-3-5".
    if (cell.kind == Cell::Kind::Date)
        QCOMPARE(cell.date, QDate::fromString(text, "yyyy-M-d"));
}

void WorkbookReaderTest::activeSheetAndExtent() {
    for (const char* file : {"openpyxl.xlsx", "libreoffice.xlsx", "libreoffice.xls"}) {
        const spreadsheet::Sheet sheet = readLogged(TestData::spreadsheet(file));
        QCOMPARE(sheet.name(), QStringLiteral("书目"));
        // Row 3 is the gap row, so a last row of 4 shows that the extent counts rows after a gap.
        QCOMPARE(sheet.lastRow(), 4);
        QCOMPARE(sheet.text(4, 1), QStringLiteral("last"));
    }
    // The tab is found by its position in the workbook, not by its id or part name.
    const spreadsheet::Sheet hand = readLogged(TestData::spreadsheet("handmade.xlsx"));
    QCOMPARE(hand.name(), QStringLiteral("Active"));
    QCOMPARE(hand.lastRow(), 3);
}

void WorkbookReaderTest::errors_data() {
    QTest::addColumn<QString>("name");
    // Every file is written under its own name in a fresh temporary directory, so the message can
    // be checked for that name.
    QTest::addColumn<QByteArray>("content"); // "-" for no file at all
    QTest::addColumn<QString>("reason");
    const QString corrupt = "文件已损坏或不是有效的工作簿";
    QFile good(TestData::spreadsheet("libreoffice.xlsx"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray xlsx = good.readAll();
    QFile legacy(TestData::spreadsheet("libreoffice.xls"));
    QVERIFY(legacy.open(QIODevice::ReadOnly));
    const QByteArray xls = legacy.readAll();

    QTest::newRow("missing") << "书籍批量录入.xlsx" << QByteArray("-") << "文件不存在";
    QTest::newRow("empty file") << "空.xlsx" << QByteArray() << corrupt;
    QTest::newRow("text file") << "notes.xlsx" << QByteArray("title,author\nA,B\n") << corrupt;
    // Keeping only the first half of the xlsx drops the tail of the zip archive.
    QTest::newRow("truncated zip") << "cut.xlsx" << xlsx.left(xlsx.size() / 2) << corrupt;
    QByteArray flipped = xlsx;
    // Each of the 400 bytes from offset 200 to 599 is XORed with 0x5a, and the file keeps its
    // length.
    for (int i = 200; i < 600; ++i) // inside the first entry's compressed data
        flipped[i] = char(flipped[i] ^ 0x5a);
    QTest::newRow("damaged zip data") << "flipped.xlsx" << flipped << corrupt;
    QTest::newRow("truncated xls") << "cut.xls" << xls.left(1500) << corrupt;
    // 512 bytes is the size of a compound file header, so this file has a header and no sectors
    // after it.
    QTest::newRow("compound file header only") << "head.xls" << xls.left(512) << corrupt;
}

void WorkbookReaderTest::errors() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // With "-" no file is created, so the "file does not exist" reason is expected; an empty
    // QByteArray still writes a zero-length file.
    if (content != "-") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    try {
        spreadsheet::readActiveSheet(path);
        // QFAIL is reached only when the read throws nothing, and it ends the test as a failure.
        QFAIL("no error");
    } catch (const spreadsheet::WorkbookError& e) {
        // The file name must appear inside the Chinese quotation marks “ and ”, and the reason
        // text must appear as well.
        QVERIFY2(e.message().contains("“" + name + "”"), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(WorkbookReaderTest)
#include "tst_workbookreader.moc"
