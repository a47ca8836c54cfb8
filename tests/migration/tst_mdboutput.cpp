// What mdbtools prints, read without the programs or an old database: the
// CSV of mdb-export, the table definitions of mdb-schema, and the texts of
// exported dates and Currency values.
#include "migration/MdbOutput.h"

#include <QTest>

using namespace MdbOutput;

// Each slot ending in _data fills a table for the slot of the same name. QtTest runs that slot
// once per row, and QFETCH reads the row's values by the names given to addColumn.
class MdbOutputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void csvRecords_data();
    void csvRecords();
    void schemaListsColumnsAndTypes();
    void exportedDays_data();
    void exportedDays();
    void currencyKeepsTwoDecimals_data();
    void currencyKeepsTwoDecimals();
};

// A record's fields written back as text: quoted ones in [brackets].
static QStringList shown(const QList<Field>& fields) {
    QStringList out;
    for (const Field& f : fields)
        out << (f.quoted ? QLatin1Char('[') + f.text + QLatin1Char(']') : f.text);
    return out;
}

void MdbOutputTest::csvRecords_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QList<QStringList>>("records");
    // A quoted header field and quoted Chinese text both come back without their quotes, marked as
    // quoted.
    QTest::newRow("bare and quoted") << QStringLiteral("ID,\"书名\"\n1,\"红楼梦\"\n")
                                     << QList<QStringList>{{"ID", "[书名]"}, {"1", "[红楼梦]"}};
    // The trailing comma still makes a third field, so "1,,\n" gives three fields, the last two
    // empty and bare.
    QTest::newRow("empty fields, Null and \"\" alike")
        << QStringLiteral("1,,\n") << QList<QStringList>{{"1", "", ""}};
    // The doubled quote becomes one quote. The comma and the line feed inside quotes stay in the
    // field, so the first record spans two lines of the text.
    QTest::newRow("doubled quote, comma and line break inside quotes")
        << QStringLiteral("\"Charlotte\"\"s, Web\",\"a\nb\"\n2,x\n")
        << QList<QStringList>{{"[Charlotte\"s, Web]", "[a\nb]"}, {"2", "x"}};
    // The carriage return before each line feed is dropped and does not end up at the end of the
    // last field.
    QTest::newRow("carriage return before the line feed")
        << QStringLiteral("1,\"a\"\r\n2,b\r\n") << QList<QStringList>{{"1", "[a]"}, {"2", "b"}};
    // The last record is read even though no line feed follows it.
    QTest::newRow("last record without a line feed")
        << QStringLiteral("1,a\n2,b") << QList<QStringList>{{"1", "a"}, {"2", "b"}};
    // The quote is never closed, so the field runs to the end of the text and takes the comma and
    // the line feed with it.
    QTest::newRow("unterminated quote takes the rest")
        << QStringLiteral("1,\"a,b\nc") << QList<QStringList>{{"1", "[a,b\nc]"}};
    // A null text yields no record, so next returns false on its first call.
    QTest::newRow("nothing") << QString() << QList<QStringList>{};
}

void MdbOutputTest::csvRecords() {
    QFETCH(QString, csv);
    QFETCH(QList<QStringList>, records);
    CsvRecords reader(csv);
    QList<Field> fields;
    QList<QStringList> read;
    // The same list is passed on every call. The expected records hold only if next leaves just
    // the current record's fields in it.
    while (reader.next(fields))
        read << shown(fields);
    QCOMPARE(read, records);
}

void MdbOutputTest::schemaListsColumnsAndTypes() {
    // The leading comment line is skipped. Each column's type is kept as written up to "NOT NULL"
    // or the trailing comma. The bracketed line after ");" lies outside any table, and the second
    // table has no columns.
    const Schema schema = parseSchema(QStringLiteral("-- comment\n"
                                                     "CREATE TABLE [图书目录]\n"
                                                     " (\n"
                                                     "\t[ID]\t\t\tLong Integer NOT NULL, \n"
                                                     "\t[书名]\t\t\tText (100), \n"
                                                     "\t[金额]\t\t\tCurrency\n"
                                                     ");\n"
                                                     "\t[Outside]\t\tText (1)\n"
                                                     "CREATE TABLE [用户数据]\n"
                                                     " (\n"
                                                     ");\n"));
    using Columns = QList<std::pair<QString, QString>>;
    // Two tables: the stray [Outside] line adds neither a table nor a column.
    QCOMPARE(schema.size(), 2);
    QCOMPARE(schema.value(QStringLiteral("图书目录")),
             (Columns{{"ID", "Long Integer"}, {"书名", "Text (100)"}, {"金额", "Currency"}}));
    QCOMPARE(schema.value(QStringLiteral("用户数据")), Columns{});
}

// Only the full "year-month-day hour:minute:second" form gives a day. A three-digit year still
// counts, but an impossible day, hour 24, the slash form, a missing time or a letter all give a
// null QDate.
void MdbOutputTest::exportedDays_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day");
    QTest::newRow("as exported") << QStringLiteral("2024-03-05 09:05:03") << QDate(2024, 3, 5);
    QTest::newRow("time of day dropped") << QStringLiteral("1999-12-31 23:59:59") << QDate(1999, 12, 31);
    QTest::newRow("year 100") << QStringLiteral("100-01-01 00:00:00") << QDate(100, 1, 1);
    QTest::newRow("no day") << QStringLiteral("2024-02-30 00:00:00") << QDate();
    QTest::newRow("no time") << QStringLiteral("2024-03-05 24:00:00") << QDate();
    QTest::newRow("two-digit year form") << QStringLiteral("03/05/24 09:05:03") << QDate();
    QTest::newRow("date only") << QStringLiteral("2024-03-05") << QDate();
    QTest::newRow("letters") << QStringLiteral("2024-0a-05 09:05:03") << QDate();
}

void MdbOutputTest::exportedDays() {
    QFETCH(QString, text);
    QFETCH(QDate, day);
    QCOMPARE(exportedDay(text), day);
}

void MdbOutputTest::currencyKeepsTwoDecimals_data() {
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("text");
    QTest::newRow("zeros cut") << QStringLiteral("59.7000") << QStringLiteral("59.70");
    QTest::newRow("digits kept") << QStringLiteral("59.7050") << QStringLiteral("59.705");
    QTest::newRow("whole") << QStringLiteral("12.0000") << QStringLiteral("12.00");
    QTest::newRow("no point") << QStringLiteral("12") << QStringLiteral("12");
}

void MdbOutputTest::currencyKeepsTwoDecimals() {
    QFETCH(QString, printed);
    QFETCH(QString, text);
    QCOMPARE(currencyText(printed), text);
}

// The macro builds a main that needs no GUI. The .moc include after it supplies the meta-object
// code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(MdbOutputTest)
#include "tst_mdboutput.moc"
