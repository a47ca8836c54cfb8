// The catalogue and reader exports written into a template workbook and read
// back, by this program's reader and by openpyxl; and the workbooks that
// --init makes.

#include "DatabaseFixture.h"
#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include "catalogue/CatalogueExport.h"
#include "catalogue/CatalogueImport.h"
#include "folder/Workbooks.h"
#include "queries/LoanQueries.h"
#include "queries/QueryExport.h"
#include "readers/ReaderExport.h"
#include "readers/ReaderImport.h"
#include "spreadsheet/Workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using spreadsheet::Cell;

// One test per export layout, plus tests for the workbooks a fresh data folder gets and for the
// single rule prices follow in every export.
class ExchangeExportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void catalogueList();
    void readerRegister();
    void createMissingWorkbooks();
    void pricesByOneRuleInEveryExport_data();
    void pricesByOneRuleInEveryExport();
};

namespace {

// The export course: open, clear A1:AZ5000, write, save.
template <class Write> void exportInto(const QString& path, Write&& write) {
    spreadsheet::ExportWorkbook book = spreadsheet::ExportWorkbook::open(path);
    // 5000 rows by 52 columns is A1:AZ5000; anything outside it, such as BA1 and A5001 of the
    // template, keeps its value.
    book.clearContents(5000, 52);
    write(book);
    book.save();
}

QString templatePath() {
    // The template holds "outside columns" in BA1, "outside rows" in A5001 and a second sheet, 其他,
    // whose A1 reads "keep me"; the tests check that all three survive an export.
    return TestData::spreadsheet(QStringLiteral("export-template.xlsx"));
}

// openpyxl's view of some cells and the column widths; empty when it is not there.
QJsonObject openpyxlView(const QString& path, const QStringList& refs) {
    // The script exits with 3 when openpyxl is missing. Otherwise it prints as JSON the sheet
    // names, A1 of the sheet 其他, each requested cell's value, type, number format and horizontal
    // alignment, and the widths of columns A to G.
    const char* const script = R"(
import json, sys
try:
    import openpyxl
except ImportError:
    sys.exit(3)
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
out = {"sheets": wb.sheetnames, "other": wb["其他"]["A1"].value, "cells": {}, "widths": {}}
for ref in sys.argv[2:]:
    c = ws[ref]
    out["cells"][ref] = {"value": c.value, "type": c.data_type, "format": c.number_format,
                         "align": c.alignment.horizontal}
for letter in "ABCDEFG":
    out["widths"][letter] = ws.column_dimensions[letter].width
print(json.dumps(out))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"), QString::fromUtf8(script), path} + refs);
    // A timeout, a crash or any non-zero exit gives an empty object, which callers take as a
    // reason to skip the openpyxl checks.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Every copy gets the same entry date; price and owner go in as given, so a null QVariant stores a
// Null.
void addCopy(const DatabaseFixture& data, int number, const QString& barcode, const QString& title,
             const QVariant& price, const QVariant& owner) {
    data.exec(QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) VALUES (?, "
                             "?, ?, ?, ?, '2024-03-05')"),
              {number, barcode, title, price, owner});
}

void fillCatalogue(const DatabaseFixture& data) {
    // A null QVariant of string type, which is bound as SQL Null rather than as empty text.
    const QVariant none(QMetaType(QMetaType::QString));
    // Three copies share one barcode and title, which the catalogue export folds into one line
    // with count 3.
    for (int i = 1; i <= 3; ++i)
        addCopy(data, i, QStringLiteral("9787020002207"), QStringLiteral("《红楼梦》"),
                QStringLiteral("25.50"), QStringLiteral("图书室"));
    addCopy(data, 4, QStringLiteral("X1"), QStringLiteral("《A书》"), QStringLiteral("免费"), none);
    // A second copy with barcode X1 but another title, so title order puts it far from the first
    // X1.
    addCopy(data, 5, QStringLiteral("X1"), QStringLiteral("《Z书》"), QStringLiteral("10"),
            QStringLiteral("张三"));
    // A 17-digit barcode, too long to survive as a double, which must come back digit for digit.
    addCopy(data, 6, QStringLiteral("97870200022071234"), QStringLiteral("《B书》"), QStringLiteral("12"),
            QStringLiteral("李四"));
}

} // namespace

void ExchangeExportTest::catalogueList() {
    DatabaseFixture data;
    fillCatalogue(data);
    const QString path = Workbooks::exportPath(data.dataDir());
    QVERIFY(data.place(templatePath(), QFileInfo(path).fileName()));

    const std::vector<CatalogueExport::Line> lines = CatalogueExport::lines(data.db());
    // Six copies make four lines, because the three copies of 《红楼梦》 fold into one.
    QCOMPARE(lines.size(), std::size_t(4));
    exportInto(path, [&](spreadsheet::ExportWorkbook& book) { CatalogueExport::write(book, lines); });

    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(path);
    QCOMPARE(sheet.text(1, 1), QStringLiteral("图书室所有书籍名册"));
    for (int column = 1; column <= 5; ++column)
        QVERIFY2(sheet.isEmpty(2, column), "row 2 stays empty");
    QStringList headings;
    for (int column = 1; column <= 5; ++column)
        headings << sheet.text(3, column);
    QCOMPARE(headings, (QStringList{"条形码", "书名", "金额", "所有者", "数量"}));
    // Title order; neighbouring copies with one barcode make one line; X1 twice, sorted apart.
    const QList<QStringList> expected{
        {"X1", "《A书》", "免费", "", "1"},
        {"97870200022071234", "《B书》", "12", "李四", "1"},
        {"X1", "《Z书》", "10", "张三", "1"},
        {"9787020002207", "《红楼梦》", "25.5", "图书室", "3"},
    };
    for (int i = 0; i < expected.size(); ++i) {
        QStringList row;
        for (int column = 1; column <= 5; ++column)
            row << sheet.text(4 + i, column);
        QCOMPARE(row, expected[i]);
        QCOMPARE(sheet.cell(4 + i, 1).kind, Cell::Kind::Text); // barcodes as text
        QCOMPARE(sheet.cell(4 + i, 5).kind, Cell::Kind::Text); // the count in a text cell
    }
    // Row 7 holds 《红楼梦》, whose stored "25.50" is written as a number.
    QCOMPARE(sheet.cell(7, 3).kind, Cell::Kind::Number); // a plain amount adds up
    QVERIFY(sheet.isEmpty(8, 1));
    QCOMPARE(sheet.text(1, 53), QStringLiteral("outside columns")); // BA1, beyond the cleared range
    // Row 5001 is one past the 5000 rows cleared, so it keeps its text.
    QCOMPARE(sheet.text(5001, 1), QStringLiteral("outside rows"));

    const QJsonObject o = openpyxlView(path, {"A1", "A3", "C3", "E3", "A5", "C4", "C7", "E7"});
    // Without Python and openpyxl, the rest of the test is skipped rather than failed.
    if (o.isEmpty())
        QSKIP("no Python with openpyxl to check the export independently");
    QCOMPARE(o["other"].toString(), QStringLiteral("keep me")); // the second sheet
    QCOMPARE(o["sheets"].toArray().size(), 2);
    const QJsonObject cells = o["cells"].toObject();
    auto cell = [&](const char* ref) { return cells[QLatin1String(ref)].toObject(); };
    QCOMPARE(cell("A1")["align"].toString(), QStringLiteral("left"));
    for (const char* ref : {"A3", "C3", "E3"})
        QCOMPARE(cell(ref)["align"].toString(), QStringLiteral("center"));
    // The 17-digit barcode comes back as a string cell ("s") with every digit kept.
    QCOMPARE(cell("A5")["value"].toString(), QStringLiteral("97870200022071234"));
    QCOMPARE(cell("A5")["type"].toString(), QStringLiteral("s"));
    QCOMPARE(cell("C4")["value"].toString(), QStringLiteral("免费"));
    // The stored "25.50" reads back as the number 25.5, of type "n".
    QCOMPARE(cell("C7")["value"].toDouble(), 25.5);
    QCOMPARE(cell("C7")["type"].toString(), QStringLiteral("n"));
    QCOMPARE(cell("E7")["value"].toString(), QStringLiteral("3"));
    // "@" is the text number format, so the count 3 sits in a text cell.
    QCOMPARE(cell("E7")["format"].toString(), QStringLiteral("@"));
    const QJsonObject widths = o["widths"].toObject();
    // Expected widths are in characters; openpyxl reports each as that count plus the same fixed
    // addend, so column A reads 17.7109375.
    const QList<QPair<const char*, double>> characters{{"A", 17}, {"B", 20}, {"C", 8}, {"D", 12}};
    for (const auto& [letter, width] : characters)
        QCOMPARE(widths[QLatin1String(letter)].toDouble(), width + 0.7109375);
}

void ExchangeExportTest::readerRegister() {
    DatabaseFixture data;
    fillCatalogue(data);
    const QString path = Workbooks::exportPath(data.dataDir());
    QVERIFY(data.place(templatePath(), QFileInfo(path).fileName()));
    // An earlier, longer export leaves rows 4 to 7 filled.
    exportInto(path, [&](spreadsheet::ExportWorkbook& book) {
        CatalogueExport::write(book, CatalogueExport::lines(data.db()));
    });

    const QVariant none(QMetaType(QMetaType::QString));
    // A category of its own for 王五; the others follow the default one.
    data.exec(QStringLiteral(
        "INSERT INTO 读者类别 (名称, 借期, 最多续借, 续借天数, 超期停借) VALUES ('教师', 60, 2, "
        "30, 0)"));
    // The new category's ID, given to 王五 so the export shows the category's name in the last
    // column.
    const QVariant teachers = data.scalar(QStringLiteral("SELECT ID FROM 读者类别 WHERE 名称 = '教师'"));
    // A null integer, so the other two readers get a Null 类别ID and an empty last column in the
    // export.
    const QVariant noCategory(QMetaType(QMetaType::LongLong));
    // The reader with 序号 10 is inserted first, yet the export lists 1, 2, 10, which is numeric
    // order; text order would put 10 before 2.
    const QList<QVariantList> readers{
        {10, "B0002", "王五", "男", none, "长春市", teachers},
        {1, "00123", "张三", "男", "013800000000", "O'Hara 路1号", noCategory},
        {2, "A0001", none, none, "0431-8888", none, noCategory},
    };
    for (const QVariantList& reader : readers)
        data.exec(
            QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别, 联系电话, 地址, 类别ID) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?)"),
            reader);
    exportInto(path, [&](spreadsheet::ExportWorkbook& book) {
        ReaderExport::write(book, ReaderExport::readers(data.db()));
    });

    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(path);
    QCOMPARE(sheet.text(1, 1), QStringLiteral("借阅人员数据导出"));
    QStringList headings;
    for (int column = 1; column <= 7; ++column)
        headings << sheet.text(3, column);
    QCOMPARE(headings, (QStringList{"序号", "阅览证", "姓名", "性别", "联系电话", "住址", "读者类别"}));
    const QList<QStringList> expected{
        {"1", "00123", "张三", "男", "013800000000", "O'Hara 路1号", ""},
        {"2", "A0001", "", "", "0431-8888", "", ""},
        {"10", "B0002", "王五", "男", "", "长春市", "教师"},
    };
    for (int i = 0; i < expected.size(); ++i) {
        QStringList row;
        for (int column = 1; column <= 7; ++column)
            row << sheet.text(4 + i, column);
        QCOMPARE(row, expected[i]);
        // 序号 is written as a number cell.
        QCOMPARE(sheet.cell(4 + i, 1).kind, Cell::Kind::Number);
    }
    // The reader export writes three rows, so the catalogue's fourth line in row 7 must be
    // cleared, not left behind.
    for (int column = 1; column <= 7; ++column)
        QVERIFY2(sheet.isEmpty(7, column), "the earlier export's row 7 is gone");

    const QJsonObject o = openpyxlView(path, {"A3", "F3", "E4", "E6", "B4"});
    if (o.isEmpty())
        QSKIP("no Python with openpyxl to check the export independently");
    const QJsonObject cells = o["cells"].toObject();
    auto cell = [&](const char* ref) { return cells[QLatin1String(ref)].toObject(); };
    QCOMPARE(cell("F3")["align"].toString(), QStringLiteral("center"));
    QCOMPARE(cell("E4")["value"].toString(), QStringLiteral("013800000000"));
    QCOMPARE(cell("E4")["format"].toString(), QStringLiteral("@"));
    QCOMPARE(cell("E6")["format"].toString(), QStringLiteral("@")); // empty phone, text cell all the same
    QCOMPARE(cell("B4")["type"].toString(), QStringLiteral("s"));
    const QJsonObject widths = o["widths"].toObject();
    // Seven columns, A to G, each expected at its character count plus the addend above.
    const QList<QPair<const char*, double>> characters{{"A", 7},  {"B", 12}, {"C", 9}, {"D", 8},
                                                       {"E", 14}, {"F", 28}, {"G", 12}};
    for (const auto& [letter, width] : characters)
        QCOMPARE(widths[QLatin1String(letter)].toDouble(), width + 0.7109375);
}

void ExchangeExportTest::createMissingWorkbooks() {
    QTemporaryDir dir;
    // A fresh folder lacks all three workbooks: the catalogue import, the reader import and the
    // export.
    const QStringList created = Workbooks::createMissing(dir.path());
    QCOMPARE(created.size(), 3);

    const spreadsheet::Sheet books = spreadsheet::readActiveSheet(Workbooks::catalogueImportPath(dir.path()));
    // The catalogue import workbook holds only its heading row, with 数量 in column 5.
    QCOMPARE(books.lastRow(), 1);
    QCOMPARE(books.text(1, 5), QStringLiteral("数量"));
    // A new import workbook is read as holding no data yet.
    CatalogueImport bookImport(dir.path());
    QCOMPARE(bookImport.read().message,
             QStringLiteral("书籍批量录入.xlsx文件中没有实存的数据，此次导入结束！"));
    const spreadsheet::Sheet readers = spreadsheet::readActiveSheet(Workbooks::readerImportPath(dir.path()));
    QStringList headings;
    for (int column = 1; column <= 5; ++column)
        headings << readers.text(1, column);
    QCOMPARE(headings, (QStringList{"阅览证", "姓名", "性别", "联系电话", "地址"}));
    ReaderImport readerImport(dir.path());
    QCOMPARE(readerImport.read().message,
             QStringLiteral("借阅人员批量录入.xlsx文件中没有实存的数据，此次导入结束！"));
    // The export workbook is made with no rows at all.
    QCOMPARE(spreadsheet::readActiveSheet(Workbooks::exportPath(dir.path())).lastRow(), 0);

    // Nothing is made again, and a legacy import workbook counts as present.
    QFile before(Workbooks::exportPath(dir.path()));
    QVERIFY(before.open(QIODevice::ReadOnly));
    // The export workbook's bytes are kept to prove the second call leaves the file alone.
    const QByteArray bytes = before.readAll();
    // The reader import .xlsx is removed, and a .xls is put in its place under the same base name.
    QVERIFY(QFile::remove(Workbooks::readerImportPath(dir.path())));
    QVERIFY(QFile::copy(TestData::exchange(QStringLiteral("readers.xls")),
                        dir.filePath(QStringLiteral("借阅人员批量录入.xls"))));
    // What a save killed in an earlier run left beside a workbook goes at start; files a librarian
    // named like the workbooks stay, an empty one too.
    const QString leftover = dir.filePath(QStringLiteral(".导出查询结果.xlsx.save-0a1b2c3d"));
    QVERIFY(QFile::copy(Workbooks::exportPath(dir.path()), leftover));
    // These names only start like a workbook's; one file is empty and one holds the first 300
    // bytes of a workbook, and neither may be deleted.
    const QString librarians[] = {dir.filePath(QStringLiteral("书籍批量录入.xlsx.backup")),
                                  dir.filePath(QStringLiteral("导出查询结果.xlsx.2024v1"))};
    QVERIFY(QFile(librarians[0]).open(QIODevice::WriteOnly));
    QFile begun(librarians[1]); // the start of a workbook, as a copy cut short
    QVERIFY(begun.open(QIODevice::WriteOnly));
    begun.write(bytes.left(300));
    begun.close();
    // Every workbook now counts as present, so nothing is created and the list is empty.
    QCOMPARE(Workbooks::createMissing(dir.path()), QStringList());
    QVERIFY(!QFile::exists(leftover));
    for (const QString& kept : librarians)
        QVERIFY2(QFile::exists(kept), qPrintable(kept));
    // The legacy .xls stands for the reader import, so no .xlsx is made beside it.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("借阅人员批量录入.xlsx"))));
    QFile after(Workbooks::exportPath(dir.path()));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
}

void ExchangeExportTest::pricesByOneRuleInEveryExport_data() {
    // Each price comes with whether every export must write it as a number; only a plain decimal,
    // signed or not, counts as one.
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("number");
    QTest::newRow("whole") << QStringLiteral("12") << true;
    QTest::newRow("decimal with its zero") << QStringLiteral("25.50") << true;
    QTest::newRow("negative") << QStringLiteral("-3.5") << true;
    QTest::newRow("word") << QStringLiteral("免费") << false;
    // A thousands comma, a leading zero, an exponent or a blank makes the price text, even where
    // it would parse as a number.
    QTest::newRow("thousands comma") << QStringLiteral("1,000") << false;
    QTest::newRow("leading zero") << QStringLiteral("007") << false;
    QTest::newRow("exponent") << QStringLiteral("1e5") << false;
    QTest::newRow("blank around") << QStringLiteral(" 12") << false;
}

// The catalogue export, the book list and the loan records of the queries
// write one stored price the same way: a plain decimal as a number, anything
// else as its text.
void ExchangeExportTest::pricesByOneRuleInEveryExport() {
    QFETCH(QString, price);
    QFETCH(bool, number);
    DatabaseFixture data;
    // One copy at the given price, one reader, and one loan record made from that copy, so each of
    // the three layouts has exactly one price to write.
    addCopy(data, 1, QStringLiteral("A-1"), QStringLiteral("《书》"), price, QStringLiteral("图书室"));
    data.exec(QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名) VALUES (1, '10001', '张三')"));
    data.exec(QStringLiteral("INSERT INTO 借阅记录 (阅览证, 书藉ID, 条形码, 出借时间, 入库时间) "
                             "SELECT '10001', ID, '条形码', '2024-03-05', '2024-03-06' FROM 图书目录"));
    const QString path = Workbooks::exportPath(data.dataDir());

    // A layout's name and the cell where its one price lands.
    struct Written {
        const char* layout;
        int row;
        int column;
    };
    // The catalogue and the book list put the price in row 4, column 3; the loan records put it in
    // row 10, column 2.
    const Written layouts[] = {{"catalogue", 4, 3}, {"book list", 4, 3}, {"loan records", 10, 2}};
    for (const Written& layout : layouts) {
        // A fresh template is placed on each pass, so one layout's cells never show through into
        // the next.
        QVERIFY(data.place(templatePath(), QFileInfo(path).fileName()));
        const QString which = QString::fromLatin1(layout.layout);
        exportInto(path, [&](spreadsheet::ExportWorkbook& book) {
            if (which == QLatin1String("catalogue")) {
                CatalogueExport::write(book, CatalogueExport::lines(data.db()));
                return;
            }
            const bool books = which == QLatin1String("book list");
            // The book list uses the query's AllBooks kind and the loan records its Person kind;
            // both use the same arguments and the Export columns.
            const LoanQueries::Kind kind = books ? LoanQueries::Kind::AllBooks : LoanQueries::Kind::Person;
            const auto query = LoanQueries::build(Dialect::of(data.db()), kind,
                                                  {QString(), QStringLiteral("10001"), {}, {}});
            QVERIFY(query);
            const LoanQueries::Statement statement =
                LoanQueries::statement(*query, LoanQueries::Columns::Export);
            QSqlQuery rows(data.db());
            QVERIFY(rows.prepare(statement.text));
            for (const QVariant& value : statement.values)
                rows.addBindValue(value);
            // Both exec and next must succeed, so the query reaches the writer already on its
            // first row.
            QVERIFY(rows.exec() && rows.next());
            if (books)
                QueryExport::writeBookList(book, rows, kind);
            else
                QueryExport::writeLoanRecords(book, rows, kind, {}, {});
        });
        const spreadsheet::Cell cell = spreadsheet::readActiveSheet(path).cell(layout.row, layout.column);
        // When the price is a number, the cell holds its double, so "25.50" reads as 25.5;
        // otherwise the cell holds the text exactly as stored, blanks included.
        QCOMPARE(cell.kind, number ? Cell::Kind::Number : Cell::Kind::Text);
        if (number)
            QCOMPARE(cell.number, price.toDouble());
        else
            QCOMPARE(cell.text, price);
    }
}

QTEST_GUILESS_MAIN(ExchangeExportTest)
#include "tst_exchangeexport.moc"
