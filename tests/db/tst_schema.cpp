// Schema versions: a database of the first schema (made by --init before the
// version was recorded) is upgraded on opening after a copy is put beside it,
// keeping every row; a database of a newer schema is refused untouched.
#include "TestData.h"
#include "common/Dates.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "rules/Invariants.h"
#include "rules/LendingRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Hashes the whole file with SHA-256, so a test can tell whether even one byte changed; a file
// that cannot be opened gives an empty array.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every row of the three tables, all fields, in key order.
// The rows of the three tables, in the columns of the first schema.
QStringList rowsOf(const QSqlDatabase& db) {
    QStringList rows;
    // Columns are named rather than selected with *, so the columns an upgrade adds stay out of
    // the rows, and a first-schema file and its upgraded form compare equal.
    const std::pair<const char*, const char*> tables[] = {
        {"图书目录", "ID, 序号, 条形码, 书名, 金额, 所有者, 录入日期, 出借时间, 阅览证, 入库时间"},
        {"用户数据", "ID, 序号, 阅览证, 姓名, 性别, 联系电话, 地址"},
        {"借阅记录", "ID, 阅览证, 书藉ID, 条形码, 出借时间, 入库时间"}};
    for (const auto& [table, columns] : tables) {
        QSqlQuery q = Sql::run(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY ID")
                                       .arg(QString::fromUtf8(columns), QString::fromUtf8(table)));
        while (q.next()) {
            QStringList fields{QString::fromUtf8(table)};
            for (int i = 0; i < q.record().count(); ++i)
                fields << (q.value(i).isNull() ? QStringLiteral("<Null>") : q.value(i).toString());
            // Each row starts with its table's name, so two tables holding equal fields still give
            // two different strings.
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return rows;
}

} // namespace

class SchemaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newDatabaseIsAtCurrentVersion();
    void firstSchemaIsUpgradedWithEveryRow();
    void newerSchemaIsRefusedUntouched();

private:
    QString fixture() const { return TestData::database(QStringLiteral("Folivant-v1.db")); }
    // Opens the data folder through Database::open under the connection name "schema", the name
    // cleanup closes. The error text is always copied out; the notice is copied only when a place
    // for it is given.
    QSqlDatabase open(QString* error, QString* notice = nullptr, const Settings& settings = {}) {
        const Database::Opened opened = Database::open(m_dir->path(), settings, QStringLiteral("schema"));
        *error = opened.message;
        if (notice)
            *notice = opened.notice;
        return opened.db;
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SchemaTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void SchemaTest::cleanup() {
    // Closes the named connection without opening one, then releases the name, so a later open or
    // a plain QSQLITE connection under "schema" can take it.
    QSqlDatabase::database(QStringLiteral("schema"), false).close();
    Connection(QStringLiteral("schema")).release();
}

void SchemaTest::newDatabaseIsAtCurrentVersion() {
    const Verdict made = Database::create(m_dir->path());
    QVERIFY2(made.done(), qPrintable(made.message));
    QString error;
    QString notice;
    QSqlDatabase db = open(&error, &notice);
    QVERIFY2(db.isValid(), qPrintable(error));
    // A new database carries the current version, which must be past 1, so it is never taken for a
    // first-schema file.
    QCOMPARE(Schema::version(db), Schema::current());
    QVERIFY(Schema::current() >= 2);
    QVERIFY2(notice.isEmpty(), qPrintable(notice));
    // Nothing was upgraded, so no copy sits beside the new file.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.db")}, QDir::Files),
             QStringList{QStringLiteral("Folivant.db")});
}

void SchemaTest::firstSchemaIsUpgradedWithEveryRow() {
    const QString file = Database::filePath(m_dir->path());
    QVERIFY(QFile::copy(fixture(), file));
    // The copied fixture gets owner read and write, so the upgrade can write into it whatever
    // permissions the source had.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = digest(file);
    QStringList before;
    {
        // A plain QSQLITE connection reads the fixture as it is, without the upgrade that
        // Database::open would run.
        QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        plain.setDatabaseName(file);
        QVERIFY(plain.open());
        QCOMPARE(Schema::version(plain), 1);
        before = rowsOf(plain);
        plain.close();
    }
    Connection(QStringLiteral("schema")).release();
    // Three catalogue copies, four readers and three loan records make ten rows.
    QCOMPARE(before.size(), 3 + 4 + 3);

    QString error;
    QString notice;
    {
        // These settings matter only during the upgrade, which writes the 21-day period and the
        // library name into the database.
        Settings upgrading;
        upgrading.loanPeriodDays = 21;
        upgrading.libraryName = QStringLiteral("第一小学图书室");
        QSqlDatabase db = open(&error, &notice, upgrading);
        QVERIFY2(db.isValid(), qPrintable(error));
        QCOMPARE(Schema::version(db), Schema::current());
        QCOMPARE(rowsOf(db), before);
        QVERIFY(Invariants::check(db).isEmpty());
        // The rules moved into the database from this desk's settings (a
        // period of 21 days): each loan falls due 21 days after its lend
        // day, and so does each copy out.
        QCOMPARE(LendingRules::defaultCategory(db).loanDays, 21);
        QCOMPARE(LendingRules::libraryName(db), QStringLiteral("第一小学图书室"));
        // Loan records and lent copies (a non-empty 阅览证) are read together; for each one, 应还日期
        // must equal its 出借时间 plus 21 days.
        QSqlQuery due =
            Sql::run(db, QStringLiteral("SELECT 出借时间, 应还日期 FROM 借阅记录 UNION ALL "
                                        "SELECT 出借时间, 应还日期 FROM 图书目录 WHERE 阅览证 > ''"));
        int dated = 0;
        while (due.next()) {
            QCOMPARE(Dates::fromStored(due.value(1)), Dates::fromStored(due.value(0)).addDays(21));
            ++dated;
        }
        // At least three dated rows are required, so the loop cannot pass by finding nothing.
        QVERIFY(dated >= 3);
        QVERIFY2(notice.contains(QStringLiteral("21")) && notice.contains(QStringLiteral("第一小学图书室")),
                 qPrintable(notice));
        // The upgrade says so once, naming both versions and the copy.
        QVERIFY2(notice.contains(QStringLiteral("版本 1")) &&
                     notice.contains(QStringLiteral("版本 %1").arg(Schema::current())),
                 qPrintable(notice));
    }
    // The upgraded database is closed before the copy is opened under the same connection name.
    cleanup();
    const QStringList copies =
        QDir(m_dir->path()).entryList({QStringLiteral("Folivant-v1-*.db")}, QDir::Files);
    // There must be exactly one copy, named after the first schema, and the notice must name it.
    QCOMPARE(copies.size(), 1);
    QVERIFY2(notice.contains(copies.first()), qPrintable(notice));
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        copy.setDatabaseName(QDir(m_dir->path()).filePath(copies.first()));
        QVERIFY(copy.open());
        QCOMPARE(Schema::version(copy), 1);
        QCOMPARE(rowsOf(copy), before);
        copy.close();
    }
    cleanup();
    // The upgrade wrote into the database file itself, while the copy kept the first schema and
    // every row.
    QVERIFY(digest(file) != original);

    // Opened again: nothing more to do, nothing said.
    notice.clear();
    QVERIFY2(open(&error, &notice).isValid(), qPrintable(error));
    QVERIFY2(notice.isEmpty(), qPrintable(notice));
    // A second open finds the current version, so no second copy is made.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("Folivant-v1-*.db")}, QDir::Files).size(), 1);
}

void SchemaTest::newerSchemaIsRefusedUntouched() {
    const Verdict made = Database::create(m_dir->path());
    QVERIFY2(made.done(), qPrintable(made.message));
    QString error;
    {
        QSqlDatabase db = open(&error);
        QVERIFY2(db.isValid(), qPrintable(error));
        // This runs inside the block, so the handle is gone before cleanup. The version is set one
        // past the current and a row is added, which makes a file this program must refuse.
        Sql::run(db, QStringLiteral("UPDATE 数据库版本 SET 版本 = ?"), {Schema::current() + 1});
        Sql::run(db, QStringLiteral("INSERT INTO 用户数据 (序号, 阅览证, 姓名) VALUES (1, '00001', '张三')"));
    }
    cleanup();
    const QString file = Database::filePath(m_dir->path());
    // The file is hashed after the connection is closed, so the bytes compared are those on disk.
    const QByteArray before = digest(file);

    QVERIFY(!open(&error).isValid());
    // The refusal names the file, the version found and the version this program knows.
    QVERIFY2(error.contains(file) && error.contains(QString::number(Schema::current() + 1)) &&
                 error.contains(QString::number(Schema::current())),
             qPrintable(error));
    cleanup();
    QCOMPARE(digest(file), before);
    // No copy or other file is left beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("Folivant.db")});
}

QTEST_MAIN(SchemaTest)
#include "tst_schema.moc"
