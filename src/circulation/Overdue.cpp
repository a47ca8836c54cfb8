#include "circulation/Overdue.h"

#include "common/Dates.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "spreadsheet/ExportValues.h"
#include "spreadsheet/Workbook.h"

#include <QHash>
#include <QSqlError>

namespace Overdue {

namespace {

// Copies lent before the first day that is not yet overdue. Lend days are
// stored as "yyyy-MM-dd" text (a time of day may follow), so the range is a
// text range along the index on the copies' lend day; Null and empty text
// (a copy that is in) lie below it.
QString overdueCopies() {
    return QStringLiteral("图书目录.出借时间 > '' AND 图书目录.出借时间 < ?");
}

QVariant firstNotOverdue(int periodDays, QDate today) {
    return Dates::toStored(today.addDays(-periodDays));
}

} // namespace

int daysOverdue(QDate lentOn, QDate today, int periodDays) {
    if (!lentOn.isValid())
        return 0;
    return int(lentOn.daysTo(today)) - periodDays;
}

bool isOverdueLoan(const QVariant& lentOn, const QVariant& returnedOn, QDate today, int periodDays) {
    if (!Sql::textOf(returnedOn).isEmpty())
        return false;
    return daysOverdue(Dates::fromStored(lentOn), today, periodDays) > 0;
}

QList<Loan> list(const QSqlDatabase& db, int periodDays, QDate today) {
    QSqlQuery rows = Sql::run(
        db,
        QStringLiteral(
            "SELECT 图书目录.ID, 图书目录.阅览证, 用户数据.姓名, 用户数据.联系电话, 图书目录.条形码, "
            "图书目录.书名, 图书目录.出借时间 "
            "FROM 图书目录 LEFT JOIN 用户数据 ON ") +
            Dialect::of(db).sameCodes(QStringLiteral("用户数据.阅览证"), QStringLiteral("图书目录.阅览证")) +
            QStringLiteral(" WHERE ") + overdueCopies() +
            QStringLiteral(" ORDER BY 图书目录.出借时间, 图书目录.阅览证, 图书目录.ID"),
        {firstNotOverdue(periodDays, today)});
    QList<Loan> loans;
    while (rows.next()) {
        Loan loan;
        loan.copyId = rows.value(0).toLongLong();
        loan.card = Sql::textOf(rows.value(1));
        loan.name = Sql::textOf(rows.value(2));
        loan.phone = Sql::textOf(rows.value(3));
        loan.barcode = Sql::textOf(rows.value(4));
        loan.title = Sql::textOf(rows.value(5));
        loan.lentOn = Dates::fromStored(rows.value(6));
        loan.daysOverdue = daysOverdue(loan.lentOn, today, periodDays);
        // A lend day that is no day sorts among the days as text; it is not listed.
        if (loan.daysOverdue > 0)
            loans << loan;
    }
    if (rows.lastError().isValid())
        throw DatabaseError(rows.lastError().text());
    return loans;
}

qint64 count(const QSqlDatabase& db, int periodDays, QDate today) {
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE ") + overdueCopies(),
                       {firstNotOverdue(periodDays, today)})
        .toLongLong();
}

QList<Reader> byReader(const QList<Loan>& loans) {
    QList<Reader> readers;
    QHash<QString, qsizetype> slot;
    for (const Loan& loan : loans) {
        const QString key = Dialect::foldedCode(loan.card);
        auto found = slot.constFind(key);
        if (found == slot.constEnd()) {
            found = slot.insert(key, readers.size());
            readers << Reader{loan.card, loan.name, loan.phone, {}};
        }
        readers[*found].loans << loan;
    }
    return readers;
}

void write(spreadsheet::ExportWorkbook& workbook, const QList<Loan>& loans, int periodDays, QDate today) {
    using spreadsheet::Alignment;
    const ExportLayout layout{{QStringLiteral("超期催还记录"), QString(),
                               QStringLiteral("借期(%1天)").arg(periodDays),
                               QStringLiteral("统计日期(") + Dates::toDisplay(today) + QLatin1Char(')')},
                              {QStringLiteral("阅览证"), QStringLiteral("姓名"), QStringLiteral("联系电话"),
                               QStringLiteral("条形码"), QStringLiteral("书名"), QStringLiteral("出借时间"),
                               QStringLiteral("超期天数")},
                              {8, 8, 13, 17, 25, 12, 9}};
    layout.write(workbook, [&](int row) {
        for (const Loan& loan : loans) {
            for (int column = 1; column <= 7; ++column)
                workbook.setHorizontalAlignment(row, column, Alignment::Center);
            ExportValues::writeText(workbook, row, 1, loan.card);
            ExportValues::writeText(workbook, row, 2, loan.name);
            ExportValues::writeText(workbook, row, 3, loan.phone);
            ExportValues::writeText(workbook, row, 4, loan.barcode);
            ExportValues::writeText(workbook, row, 5, loan.title);
            workbook.setNumberFormat(row, 6, QStringLiteral("yyyy-m-d"));
            workbook.setDate(row, 6, loan.lentOn);
            workbook.setNumberFormat(row, 7, QStringLiteral("General"));
            workbook.setNumber(row, 7, loan.daysOverdue);
            ++row;
        }
    });
}

} // namespace Overdue
