#include "circulation/Overdue.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "exchange/ExportLayout.h"
#include "rules/CopyState.h"
#include "spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>

namespace Overdue {

namespace {

// The overdue copies: those due before today. Due and lend days are stored
// as "yyyy-MM-dd" text (a lend day may carry a time of day); Null and empty
// text (a copy that is in) lie below any day. A copy due before today was
// lent before today, so the copies are read along the index on the lend
// day; the due day has no index of its own, which every lend and return
// would have to write. A copy must also be out, so that a due day left on a
// copy that is in counts for nothing.
QString overdueCopies(const WhatIf& whatIf) {
    return QStringLiteral("图书目录.出借时间 > '' AND 图书目录.出借时间 < ? AND ") +
           (whatIf ? QString() : QStringLiteral("图书目录.应还日期 > '' AND 图书目录.应还日期 < ? AND ")) +
           CopyState::isOut(QStringLiteral("图书目录.阅览证"));
}

// The values of overdueCopies(): the first day that is not yet overdue,
// today, as lend day and due day; or, in the "what if" view, the lend day
// of a copy that falls due today.
QVariantList overdueValues(QDate today, const WhatIf& whatIf) {
    if (whatIf)
        return {Dates::toStored(today.addDays(-*whatIf))};
    return {Dates::toStored(today), Dates::toStored(today)};
}

} // namespace

int daysOverdue(QDate dueOn, QDate today) {
    if (!dueOn.isValid())
        return 0;
    return int(dueOn.daysTo(today));
}

bool isOverdueLoan(const QVariant& dueOn, const QVariant& returnedOn, QDate today) {
    if (!Sql::textOf(returnedOn).isEmpty())
        return false;
    return daysOverdue(Dates::fromStored(dueOn), today) > 0;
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
        {Phone,       QT_TRANSLATE_NOOP("Columns", "联系电话"), 1400, 13,      Cell::Text,   nullptr,    Align::Centre},
        {Barcode,     QT_TRANSLATE_NOOP("Columns", "条形码"),   1700, 17,      Cell::Text,   nullptr,    Align::Centre, 0.20},
        {Title,       QT_TRANSLATE_NOOP("Columns", "书名"),     2500, 25,      Cell::Text,   nullptr,    Align::Centre, 0.36},
        {LentOn,      QT_TRANSLATE_NOOP("Columns", "出借时间"), 1200, 12,      Cell::Day,    "yyyy-m-d", Align::Centre, 0.16},
        {DueOn,       QT_TRANSLATE_NOOP("Columns", "应还日期"), 1200, 12,      Cell::Day,    "yyyy-m-d", Align::Centre, 0.16},
        {DaysOverdue, QT_TRANSLATE_NOOP("Columns", "超期天数"), 1000,  9,      Cell::Number, "General",  Align::Centre, 0.12},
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
        case Column::DueOn:
            value = loan.dueOn;
            break;
        case Column::DaysOverdue:
            value = loan.daysOverdue;
            break;
        }
    }
    return values;
}

QList<Loan> list(const QSqlDatabase& db, QDate today, WhatIf whatIf) {
    const QString order = whatIf ? QStringLiteral("图书目录.出借时间") : QStringLiteral("图书目录.应还日期");
    QSqlQuery rows = Sql::run(
        db,
        QStringLiteral(
            "SELECT 图书目录.ID, 图书目录.阅览证, 用户数据.姓名, 用户数据.联系电话, 图书目录.条形码, "
            "图书目录.书名, 图书目录.出借时间, 图书目录.应还日期 "
            "FROM 图书目录 LEFT JOIN 用户数据 ON ") +
            Dialect::of(db).sameCodes(QStringLiteral("用户数据.阅览证"), QStringLiteral("图书目录.阅览证")) +
            QStringLiteral(" WHERE ") + overdueCopies(whatIf) +
            QStringLiteral(" ORDER BY %1, 图书目录.阅览证, 图书目录.ID").arg(order),
        overdueValues(today, whatIf));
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
        loan.dueOn = whatIf ? (loan.lentOn.isValid() ? loan.lentOn.addDays(*whatIf) : QDate())
                            : Dates::fromStored(rows.value(7));
        loan.daysOverdue = daysOverdue(loan.dueOn, today);
        // A stored day that is no day sorts among the days as text; it is not listed.
        if (loan.daysOverdue > 0)
            loans << loan;
    }
    if (rows.lastError().isValid())
        throw DatabaseError(rows.lastError().text());
    return loans;
}

qint64 count(const QSqlDatabase& db, QDate today, WhatIf whatIf) {
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM 图书目录 WHERE ") + overdueCopies(whatIf),
                       overdueValues(today, whatIf))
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

void write(spreadsheet::ExportWorkbook& workbook, const QList<Loan>& loans, QDate today, WhatIf whatIf) {
    const ExportLayout layout = ExportLayout::of(
        {QCoreApplication::translate("Overdue", "超期催还记录"), QString(),
         whatIf ? Messages::overdueWhatIfTitle(*whatIf) : Messages::overdueByDueDayTitle(),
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
