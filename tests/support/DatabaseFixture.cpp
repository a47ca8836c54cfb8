/*
 * Gives each test a database in a temporary directory on its own connection named fixture-N, with
 * helpers that run SQL on it and seed books and readers. The constructor opens the connection
 * through the scratch database. The destructor closes the handle and drops it, and only then
 * releases the name. undoLendingRules drops a fixed set of tables, indexes and columns and
 * rebuilds the loan card index.
 */
#include "DatabaseFixture.h"

#include "db/Dialect.h"
#include "db/Engines.h"

#include "db/Connection.h"
#include "db/Sql.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Each fixture gets a distinct connection name within the process.
int fixtureCounter = 0;
}

// m_scratch uses m_dir's path and m_db uses m_connection, so each of them has to be declared after
// the member it uses.
DatabaseFixture::DatabaseFixture()
    : m_scratch(m_dir.path()), m_connection(QStringLiteral("fixture-%1").arg(++fixtureCounter)),
      m_db(m_scratch.open(m_connection)) {}

// The handle is closed and dropped before the release, so no QSqlDatabase still refers to the
// connection.
DatabaseFixture::~DatabaseFixture() {
    m_db.close();
    m_db = QSqlDatabase();
    Connection(m_connection).release();
}

// Replaces any file of that name with a copy of source and makes it read-write for its owner. It
// returns false if either the copy or the permission change fails.
bool DatabaseFixture::place(const QString& source, const QString& name) const {
    QFile::remove(path(name));
    if (!QFile::copy(source, path(name)))
        return false;
    return QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
}

void DatabaseFixture::exec(const QString& statement, const QVariantList& values) const {
    Sql::run(m_db, statement, values);
}

QVariant DatabaseFixture::scalar(const QString& statement, const QVariantList& values) const {
    return Sql::scalar(m_db, statement, values);
}

// Each row holds one value per column. SQL NULL becomes an invalid QVariant, so it compares equal
// to QVariant().
QList<QVariantList> DatabaseFixture::rows(const QString& statement, const QVariantList& values) const {
    QSqlQuery q = Sql::run(m_db, statement, values);
    QList<QVariantList> result;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QVariant() : q.value(i));
        result << row;
    }
    return result;
}

qint64 DatabaseFixture::addBook(const QString& barcode, const QString& title, const QString& price,
                                int number) const {
    // A number of 0 means one past the current row count, so a third book gets 3.
    if (number == 0)
        number = scalar(QStringLiteral("SELECT COUNT(*) FROM 图书目录")).toInt() + 1;
    return Sql::insert(m_db,
                       QStringLiteral("INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) "
                                      "VALUES (?, ?, ?, ?, '图书室', '2026-01-05')"),
                       {number, barcode, title, price});
}

void DatabaseFixture::addReader(const QString& card, const QVariant& name, const QVariant& sex) const {
    // Readers are numbered the same way, one past the current count.
    const int number = scalar(QStringLiteral("SELECT COUNT(*) FROM 用户数据")).toInt() + 1;
    exec(QStringLiteral(
             "INSERT INTO 用户数据 (序号, 阅览证, 姓名, 性别, 联系电话, 地址) VALUES (?, ?, ?, ?, '', '')"),
         {number, card, name, sex});
}

// The statements run in the order listed, so each index is dropped before the column it covers.
void DatabaseFixture::undoLendingRules() const {
    for (const char* statement :
         {"DROP TABLE 操作日志", "DROP INDEX 借阅记录_阅览证", "DROP INDEX 图书目录_标记",
          "DROP INDEX 用户数据_类别ID", "ALTER TABLE 图书目录 DROP COLUMN 应还日期",
          "ALTER TABLE 图书目录 DROP COLUMN 标记", "ALTER TABLE 图书目录 DROP COLUMN 标记日期",
          "ALTER TABLE 用户数据 DROP COLUMN 类别ID", "ALTER TABLE 借阅记录 DROP COLUMN 应还日期",
          "ALTER TABLE 借阅记录 DROP COLUMN 续借次数", "ALTER TABLE 借阅记录 DROP COLUMN 结果",
          "DROP TABLE 读者类别", "DROP TABLE 闭馆日", "DROP TABLE 馆务设置"})
        exec(QString::fromUtf8(statement));
    // The card index of the loans as version 5 made it.
    const Dialect dialect = Dialect::of(m_db);
    const QString card = dialect.codeKey(QStringLiteral("阅览证"));
    // Engines whose indexes carry the row key get the four columns only; the others also include
    // 阅览证 and ID.
    exec(dialect.abilities().indexesHoldRowKey
             ? QStringLiteral("CREATE INDEX 借阅记录_阅览证 ON 借阅记录 (%1, 入库时间, 出借时间, 书藉ID)")
                   .arg(card)
             : QStringLiteral("CREATE INDEX 借阅记录_阅览证 ON 借阅记录 (%1, 入库时间, 出借时间, 书藉ID) "
                              "INCLUDE (阅览证, ID)")
                   .arg(card));
}
