#include "circulation/Overdue.h"

#include "common/Dates.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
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

const Columns::Table<Column>& columns() {
    using enum Column;
    using Columns::Align;
    using Columns::Cell;
    // clang-format off
    static const Columns::Table<Column> table{
        // id        heading                                   twips  export  cell          format      align          slip
        {Card,        QT_TRANSLATE_NOOP("Columns", "阅览证"),    900,  8,      Cell::Text,   nullptr,    Align::Centre},
        {Name,        QT_TRANSLATE_NOOP("Columns", "姓名"),     1100,  8,      Cell::Text,   nullptr,    Align::Centre},
        {Phone,       QT_TRANSLATE_NOOP("Columns", "联系电话"), 1600, 13,      Cell::Text,   nullptr,    Align::Centre},
        {Barcode,     QT_TRANSLATE_NOOP("Columns", "条形码"),   2000, 17,      Cell::Text,   nullptr,    Align::Centre, 0.22},
        {Title,       QT_TRANSLATE_NOOP("Columns", "书名"),     3000, 25,      Cell::Text,   nullptr,    Align::Centre, 0.46},
        {LentOn,      QT_TRANSLATE_NOOP("Columns", "出借时间"), 1300, 12,      Cell::Day,    "yyyy-m-d", Align::Centre, 0.18},
        {DaysOverdue, QT_TRANSLATE_NOOP("Columns", "超期天数"), 1000,  9,      Cell::Number, "General",  Align::Centre, 0.14},
    };
    // clang-format on
    return table;
}

QVariantList cells(const Loan& loan) {
    const Columns::Table<Column>& list = columns();
    QVariantList values(list.size());
    for (int position = 0; position < list.size(); ++position) {
        QVariant& value = values[position];
        switch (Column(list[position].id)) {
        case Column::Card:
            value = loan.card;
            break;
        case Column::Name:
            value = loan.name;
            break;
        case Column::Phone:
            value = loan.phone;
            break;
        case Column::Barcode:
            value = loan.barcode;
            break;
        case Column::Title:
            value = loan.title;
            break;
        case Column::LentOn:
            value = loan.lentOn;
            break;
        case Column::DaysOverdue:
            value = loan.daysOverdue;
            break;
        }
    }
    return values;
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
    const ExportLayout layout = ExportLayout::of(
        {QCoreApplication::translate("Overdue", "超期催还记录"), QString(),
         QCoreApplication::translate("Overdue", "借期(%1天)").arg(QString::number(periodDays)),
         QCoreApplication::translate("Overdue", "统计日期(%1)").arg(Dates::toDisplay(today))},
        columns());
    layout.write(workbook, [&](int row) {
        for (const Loan& loan : loans) {
            const QVariantList values = cells(loan);
            ExportColumns::writeRow(workbook, row, columns(), [&](int column) { return values[column]; });
            ++row;
        }
    });
}

} // namespace Overdue
