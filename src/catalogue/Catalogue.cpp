#include "catalogue/Catalogue.h"

#include "common/Messages.h"
#include "data/Clearing.h"
#include "data/Database.h"
#include "data/Dates.h"
#include "data/Dialect.h"

#include <QSqlQuery>

namespace {

using Sql::textOf;

// An empty box is stored as empty text, never as Null.
QString stored(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

QString table() {
    return QStringLiteral("图书目录");
}

const QChar openMark(0x300A);  // 《
const QChar closeMark(0x300B); // 》

} // namespace

Catalogue::Catalogue(QSqlDatabase db) : m_db(std::move(db)) {}

QString Catalogue::gridStatement() {
    return QStringLiteral(
        "SELECT 图书目录.序号, 图书目录.条形码, 图书目录.书名, 图书目录.金额, 图书目录.所有者,"
        "图书目录.录入日期 FROM 图书目录 ORDER BY 图书目录.序号 DESC");
}

QString Catalogue::withTitleMarks(const QString& title) {
    return openMark + title + closeMark;
}

QString Catalogue::withoutTitleMarks(const QString& title) {
    QString bare = title;
    bare.remove(openMark);
    bare.remove(closeMark);
    return bare;
}

QString Catalogue::gridCountStatement() {
    return QStringLiteral("SELECT COUNT(*) FROM 图书目录");
}

int Catalogue::count() const {
    return Sql::scalar(m_db, gridCountStatement()).toInt();
}

Catalogue::AddResult Catalogue::add(const Entry& entry) {
    if (isReaderCard(entry.barcode))
        return {Verdict::refuse(Messages::barcodeLikeReaderCard())};
    for (const QString* box : {&entry.barcode, &entry.title, &entry.price, &entry.owner}) {
        if (box->isEmpty())
            return {Verdict::refuse(Messages::incompleteEntry())};
    }
    AddResult result;
    Transaction transaction(m_db);
    transaction.serialiseNumbering(table());
    const int before = count();
    result.number = before + 1;
    Sql::run(
        m_db,
        QStringLiteral(
            "INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) VALUES (?, ?, ?, ?, ?, ?)"),
        {result.number, stored(entry.barcode), withTitleMarks(entry.title), stored(entry.price),
         stored(entry.owner), Dates::toStored(Dates::today())});
    transaction.commit();
    result.count = before + 1;
    return result;
}

std::optional<Catalogue::Record> Catalogue::findBarcode(const QString& barcode) const {
    QSqlQuery q = Sql::run(m_db,
                           QStringLiteral("SELECT ID, 序号, 条形码, 书名, 金额, 所有者 FROM 图书目录 "
                                          "WHERE %1 ORDER BY ID LIMIT 1")
                               .arg(Dialect::of(m_db).sameCode(QStringLiteral("条形码"))),
                           {barcode});
    if (!q.next())
        return std::nullopt;
    Record record;
    record.id = q.value(0).toLongLong();
    record.number = q.value(1).toInt();
    record.barcode = textOf(q.value(2));
    record.title = textOf(q.value(3));
    record.price = textOf(q.value(4));
    record.owner = textOf(q.value(5));
    return record;
}

Catalogue::ChangeResult Catalogue::change(int number, const Entry& entry) {
    if (isReaderCard(entry.barcode))
        return Verdict::refuse(Messages::barcodeLikeReaderCard());
    Transaction transaction(m_db);
    transaction.serialiseNumbering(table()); // the number names the same record throughout
    // Of records that share a number (never, while the numbering holds) the oldest.
    QSqlQuery q = Sql::run(
        m_db,
        QStringLiteral("UPDATE 图书目录 SET 条形码 = ?, 书名 = ?, 金额 = ?, 所有者 = ?, 录入日期 = ? "
                       "WHERE ID = (SELECT ID FROM 图书目录 WHERE 序号 = ? ORDER BY ID LIMIT 1)"),
        {stored(entry.barcode), withTitleMarks(entry.title), stored(entry.price), stored(entry.owner),
         Dates::toStored(Dates::today()), number});
    const bool changed = q.numRowsAffected() > 0;
    transaction.commit();
    return changed ? Verdict::ok() : Verdict::refuse();
}

Catalogue::DeleteResult Catalogue::remove(int number) {
    DeleteResult result;
    Transaction transaction(m_db);
    transaction.serialiseNumbering(table());
    QSqlQuery deleted = Sql::run(
        m_db,
        QStringLiteral(
            "DELETE FROM 图书目录 WHERE ID = (SELECT ID FROM 图书目录 WHERE 序号 = ? ORDER BY ID LIMIT 1)"),
        {number});
    result.refused = deleted.numRowsAffected() == 0;
    if (result.done())
        Sql::run(m_db, QStringLiteral("UPDATE 图书目录 SET 序号 = 序号 - 1 WHERE 序号 > ?"), {number});
    result.remaining = count();
    transaction.commit();
    return result;
}

bool Catalogue::clear() {
    return clearWithLoans(m_db, table(), QStringLiteral("clear-catalogue"));
}
