#include "queries/LoanStatistics.h"

#include "circulation/Overdue.h"
#include "data/Database.h"
#include "data/DatabaseError.h"
#include "data/Dates.h"
#include "data/Dialect.h"
#include "exchange/ExportLayout.h"
#include "spreadsheet/ExportValues.h"
#include "spreadsheet/Workbook.h"

#include <QMap>
#include <QSqlError>

namespace LoanStatistics {

namespace {

// The loans lent in the range, along the index on the loans' lend day.
QString lentIn(const QString& table) {
    return Dialect::dayRange(table + QStringLiteral(".出借时间"));
}

QVariantList rangeValues(const Range& range) {
    return Dialect::dayRangeValues(range.first, range.last);
}

void checkRead(const QSqlQuery& rows) {
    if (rows.lastError().isValid())
        throw DatabaseError(rows.lastError().text());
}

qint64 number(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {}) {
    return Sql::scalar(db, statement, values).toLongLong();
}

} // namespace

Range defaultRange(QDate today) {
    const QDate month(today.year(), today.month(), 1);
    return Range{month.addMonths(-11), today};
}

QString monthName(QDate month) {
    return month.toString(QStringLiteral("yyyy-M"));
}

QList<Month> loansPerMonth(const QSqlDatabase& db, const Range& range) {
    QList<Month> months;
    if (!range.first.isValid() || !range.last.isValid() || range.first > range.last)
        return months;
    QSqlQuery rows = Sql::run(db,
                              QStringLiteral("SELECT substr(借阅记录.出借时间, 1, 7), COUNT(*) FROM 借阅记录 "
                                             "WHERE ") +
                                  lentIn(QStringLiteral("借阅记录")) +
                                  QStringLiteral(" GROUP BY substr(借阅记录.出借时间, 1, 7)"),
                              rangeValues(range));
    QMap<QString, qint64> counted;
    while (rows.next())
        counted.insert(rows.value(0).toString(), rows.value(1).toLongLong());
    checkRead(rows);
    for (QDate month(range.first.year(), range.first.month(), 1); month <= range.last;
         month = month.addMonths(1))
        months << Month{month, counted.value(month.toString(QStringLiteral("yyyy-MM")))};
    return months;
}

QList<Title> mostLentTitles(const QSqlDatabase& db, const Range& range, int limit) {
    QSqlQuery rows = Sql::run(
        db,
        QStringLiteral("SELECT 图书目录.书名, COUNT(*) FROM 借阅记录 INNER JOIN 图书目录 ON 图书目录.ID = "
                       "借阅记录.书藉ID WHERE ") +
            lentIn(QStringLiteral("借阅记录")) +
            QStringLiteral(" GROUP BY 图书目录.书名 ORDER BY COUNT(*) DESC, ") +
            Dialect::ascNullsFirst(QStringLiteral("图书目录.书名")) + QStringLiteral(" LIMIT %1").arg(limit),
        rangeValues(range));
    QList<Title> titles;
    while (rows.next())
        titles << Title{Sql::textOf(rows.value(0)), rows.value(1).toLongLong()};
    checkRead(rows);
    return titles;
}

QList<Reader> mostActiveReaders(const QSqlDatabase& db, const Range& range, int limit) {
    // The cards counted first, from the loans' index alone; the names of the
    // few found then.
    QSqlQuery rows = Sql::run(
        db,
        QStringLiteral(
            "SELECT 最多.阅览证, 用户数据.姓名, 最多.次数 FROM (SELECT MIN(借阅记录.阅览证) AS 阅览证, "
            "COUNT(*) AS 次数 FROM 借阅记录 WHERE ") +
            lentIn(QStringLiteral("借阅记录")) + QStringLiteral(" GROUP BY ") +
            Dialect::codeKey(QStringLiteral("借阅记录.阅览证")) +
            QStringLiteral(" ORDER BY 次数 DESC, 阅览证 LIMIT %1) 最多 LEFT JOIN 用户数据 ON ").arg(limit) +
            Dialect::codeKey(QStringLiteral("用户数据.阅览证")) + QStringLiteral(" = ") +
            Dialect::codeKey(QStringLiteral("最多.阅览证")) +
            QStringLiteral(" ORDER BY 最多.次数 DESC, 最多.阅览证"),
        rangeValues(range));
    QList<Reader> readers;
    while (rows.next())
        readers << Reader{Sql::textOf(rows.value(0)), Sql::textOf(rows.value(1)), rows.value(2).toLongLong()};
    checkRead(rows);
    return readers;
}

Counts counts(const QSqlDatabase& db, const Range& range, int periodDays, QDate today) {
    Counts c;
    c.copies = number(db, QStringLiteral("SELECT COUNT(*) FROM 图书目录"));
    c.titles = number(db, QStringLiteral("SELECT COUNT(DISTINCT 书名) FROM 图书目录"));
    c.onLoan = number(db, QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE 出借时间 > ''"));
    c.overdue = Overdue::count(db, periodDays, today);
    c.readers = number(db, QStringLiteral("SELECT COUNT(*) FROM 用户数据"));
    c.activeReaders =
        number(db,
               QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM 借阅记录 WHERE ") +
                   lentIn(QStringLiteral("借阅记录")) + QStringLiteral(" GROUP BY ") +
                   Dialect::codeKey(QStringLiteral("借阅记录.阅览证")) + QStringLiteral(") 读者"),
               rangeValues(range));
    c.loans = number(
        db, QStringLiteral("SELECT COUNT(*) FROM 借阅记录 WHERE ") + lentIn(QStringLiteral("借阅记录")),
        rangeValues(range));
    return c;
}

QList<CountLine> countLines(const Counts& c) {
    return {{QStringLiteral("藏书册数"), c.copies},   {QStringLiteral("图书种数"), c.titles},
            {QStringLiteral("在借册数"), c.onLoan},   {QStringLiteral("超期册数"), c.overdue},
            {QStringLiteral("读者人数"), c.readers},  {QStringLiteral("期间借书读者"), c.activeReaders},
            {QStringLiteral("期间借阅次数"), c.loans}};
}

Figures gather(const QSqlDatabase& db, const Range& range, int periodDays, QDate today) {
    Figures f;
    f.range = range;
    f.periodDays = periodDays;
    f.today = today;
    f.months = loansPerMonth(db, range);
    f.titles = mostLentTitles(db, range);
    f.readers = mostActiveReaders(db, range);
    f.counts = counts(db, range, periodDays, today);
    return f;
}

void write(spreadsheet::ExportWorkbook& workbook, const Figures& f) {
    using spreadsheet::Alignment;
    // A table below the counts: its title in column A, its headings under it,
    // its rows centred; one row left free before it.
    int row = 0;
    const auto table = [&](const QString& title, const QStringList& headings) {
        row += 1;
        workbook.setText(row, 1, title);
        workbook.setHorizontalAlignment(row, 1, Alignment::Left);
        ++row;
        for (int column = 1; column <= headings.size(); ++column) {
            workbook.setText(row, column, headings[column - 1]);
            workbook.setHorizontalAlignment(row, column, Alignment::Center);
        }
        ++row;
    };
    // Every row of the tables: centred, its count as a plain number whatever an
    // earlier export left in the cell's format.
    const auto centred = [&](int columns) {
        for (int column = 1; column <= columns; ++column)
            workbook.setHorizontalAlignment(row, column, Alignment::Center);
        workbook.setNumberFormat(row, 2, QStringLiteral("General"));
    };
    const ExportLayout layout{
        {QStringLiteral("借阅统计"), QString(),
         QStringLiteral("起始日期(") + Dates::toDisplay(f.range.first) + QLatin1Char(')'),
         QStringLiteral("终止日期(") + Dates::toDisplay(f.range.last) + QLatin1Char(')'),
         QStringLiteral("借期(%1天)").arg(f.periodDays),
         QStringLiteral("统计日期(") + Dates::toDisplay(f.today) + QLatin1Char(')')},
        {QStringLiteral("项目"), QStringLiteral("数量")},
        {25, 10, 10}};
    layout.write(workbook, [&](int first) {
        row = first;
        for (const CountLine& line : countLines(f.counts)) {
            centred(2);
            workbook.setText(row, 1, line.caption);
            workbook.setNumber(row, 2, double(line.value));
            ++row;
        }
        table(QStringLiteral("每月借阅次数"), {QStringLiteral("月份"), QStringLiteral("借阅次数")});
        for (const Month& month : f.months) {
            centred(2);
            workbook.setText(row, 1, monthName(month.first));
            workbook.setNumber(row, 2, double(month.loans));
            ++row;
        }
        table(QStringLiteral("借阅最多的图书"), {QStringLiteral("书名"), QStringLiteral("借阅次数")});
        for (const Title& title : f.titles) {
            centred(2);
            ExportValues::writeText(workbook, row, 1, title.title);
            workbook.setNumber(row, 2, double(title.loans));
            ++row;
        }
        table(QStringLiteral("借阅最多的读者"),
              {QStringLiteral("阅览证"), QStringLiteral("借阅次数"), QStringLiteral("姓名")});
        for (const Reader& reader : f.readers) {
            centred(3);
            ExportValues::writeText(workbook, row, 1, reader.card);
            workbook.setNumber(row, 2, double(reader.loans));
            ExportValues::writeText(workbook, row, 3, reader.name);
            ++row;
        }
    });
}

} // namespace LoanStatistics
