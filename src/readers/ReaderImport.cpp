#include "readers/ReaderImport.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Workbooks.h"
#include "readers/Readers.h"
#include "spreadsheet/Workbook.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

namespace {

QVariant valueOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

ReaderImport::ReaderImport(QString dataDir) : m_dataDir(std::move(dataDir)) {}

QString ReaderImport::read() {
    const QString path = Workbooks::readerImportPath(m_dataDir);
    m_fileName = QFileInfo(path).fileName();
    m_rows.clear();
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(path);
    if (sheet.isEmpty(2, 1))
        return m_fileName + QStringLiteral("文件中没有实存的数据，此次导入结束！");
    for (int row = 2; !sheet.isEmpty(row, 1); ++row)
        m_rows.push_back({row, sheet.text(row, 1), sheet.text(row, 2), sheet.text(row, 3), sheet.text(row, 4),
                          sheet.text(row, 5)});
    return {};
}

QString ReaderImport::validate(QSqlDatabase db) const {
    Transaction snapshot(db); // one view of the register for the whole pass; nothing is written
    return check(db);
}

QString ReaderImport::check(QSqlDatabase db) const {
    const Readers readers(db);
    QHash<QString, int> rowOfCard; // the file's own cards, for a card given twice
    const QString prefix = QStringLiteral("在“") + m_fileName + QStringLiteral("”文件中的第");
    for (const Row& row : m_rows) {
        if (row.card.size() != 5)
            return prefix + QString::number(row.sheetRow) +
                   QStringLiteral("行中发现阅览证号非5位的数据，请改成5位。");
        if (const std::optional<QString> holder = readers.CheckReaderDuplicate(row.card))
            return prefix + QString::number(row.sheetRow) + QStringLiteral("行中发现阅览证号与数据库中 ") +
                   *holder + QStringLiteral("  的阅览证号重名，新输入的阅览证号需重新输入！");
        const auto earlier = rowOfCard.constFind(Dialect::foldedCode(row.card));
        if (earlier != rowOfCard.constEnd())
            return prefix + QString::number(row.sheetRow) + QStringLiteral("行中发现阅览证号与本文件第") +
                   QString::number(earlier.value()) +
                   QStringLiteral("行的阅览证号重名，新输入的阅览证号需重新输入！");
        rowOfCard.insert(Dialect::foldedCode(row.card), row.sheetRow);
    }
    return {};
}

QString ReaderImport::confirmation() const {
    return m_fileName + QStringLiteral("文件中检索到共有") + QString::number(m_rows.size()) +
           QStringLiteral("条记录，是否确定导入？（是/否）");
}

QString ReaderImport::append(QSqlDatabase db) const {
    Transaction transaction(db);
    transaction.serialiseNumbering(QStringLiteral("用户数据"));
    if (const QString refusal = check(db); !refusal.isEmpty())
        return refusal;
    qint64 number = Sql::scalar(db, QStringLiteral("SELECT MAX(序号) FROM 用户数据")).toLongLong() + 1;
    QSqlQuery insert = Sql::prepare(
        db, QStringLiteral(
                "INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别, 联系电话, 地址) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const Row& row : m_rows) {
        insert.bindValue(0, number++);
        insert.bindValue(1, row.card);
        insert.bindValue(2, valueOrNull(row.name));
        insert.bindValue(3, valueOrNull(row.sex));
        insert.bindValue(4, valueOrNull(row.phone));
        insert.bindValue(5, valueOrNull(row.address));
        Sql::exec(insert);
    }
    transaction.commit();
    return {};
}
