#include "exchange/SheetImport.h"

#include "common/Messages.h"
#include "rules/Numbering.h"
#include "spreadsheet/Workbook.h"

#include <QFileInfo>

Verdict SheetImport::read(const QString& path, const TakeRow& takeRow) {
    m_fileName = QFileInfo(path).fileName();
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(path);
    if (sheet.isEmpty(2, 1))
        return Verdict::refuse(Messages::importNoData(m_fileName));
    for (int row = 2; !sheet.isEmpty(row, 1); ++row)
        if (Verdict taken = takeRow(sheet, row); !taken.done())
            return taken;
    return Verdict::ok();
}

QString SheetImport::confirmation(qint64 records) const {
    return Messages::importConfirmation(m_fileName, records);
}

QVariant SheetImport::valueOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

namespace {

qint64 firstNumber(Transaction& transaction, const QSqlDatabase& db, const QString& table) {
    transaction.serialiseNumbering(table);
    return Numbering::next(db, table);
}

QString insertStatement(const QString& table, const QStringList& columns) {
    QStringList marks(columns.size() + 1, QStringLiteral("?"));
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (序号, ") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

NumberedAppend::NumberedAppend(QSqlDatabase db, const QString& table, const QStringList& columns)
    : m_transaction(db), m_next(firstNumber(m_transaction, db, table)),
      m_insert(Sql::prepare(db, insertStatement(table, columns))) {}

void NumberedAppend::add(const QVariantList& values) {
    m_insert.bindValue(0, m_next++);
    for (int i = 0; i < values.size(); ++i)
        m_insert.bindValue(i + 1, values[i]);
    Sql::exec(m_insert);
}
