#include "log/OperationLog.h"

#include "db/Sql.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QRandomGenerator>
#include <QSettings>
#include <QSysInfo>
#include <optional>

namespace OperationLog {

namespace {

// A row's id and a desk's id: 128 bits, the first 48 the time in
// milliseconds and the rest random (the layout of a version 7 UUID), so
// that ids made one after another sort together and the unique index on
// them grows at its end.
QString newId() {
    const quint64 ms = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    QRandomGenerator* random = QRandomGenerator::global();
    const quint64 high = (ms << 16) | 0x7000u | (random->generate() & 0x0fffu);
    const quint64 low = (random->generate64() & 0x3fffffffffffffffull) | 0x8000000000000000ull;
    const QString hex =
        QStringLiteral("%1%2").arg(high, 16, 16, QLatin1Char('0')).arg(low, 16, 16, QLatin1Char('0'));
    return hex.left(8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
           QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20);
}

// The data folder whose folivant.ini holds the desk's identity, and the
// identity once read from it (on the first write: a command that writes
// nothing leaves the file alone).
struct Process {
    QString dataDir;
    std::optional<Identity> identity;
};

Process& process() {
    static Process state;
    return state;
}

Identity read(const QString& dataDir) {
    Identity identity;
    if (!dataDir.isEmpty()) {
        const QSettings ini(QDir(dataDir).filePath(Settings::fileName()), QSettings::IniFormat);
        identity.deskId = ini.value(QStringLiteral("desk/id")).toString().trimmed();
        identity.deskName = ini.value(QStringLiteral("desk/name")).toString().trimmed();
        identity.librarian = ini.value(QStringLiteral("desk/librarian")).toString().trimmed();
    }
    if (identity.deskId.isEmpty()) {
        identity.deskId = newId();
        // A folder that can't keep it writes under this id while the program runs.
        if (!dataDir.isEmpty() && QDir(dataDir).exists())
            (void)Settings::setValue(dataDir, QStringLiteral("desk"), QStringLiteral("id"), identity.deskId);
    }
    if (identity.deskName.isEmpty())
        identity.deskName = computerName();
    if (identity.librarian.isEmpty())
        identity.librarian = systemUser();
    return identity;
}

Identity& processIdentity() {
    Process& state = process();
    if (!state.identity)
        state.identity = read(state.dataDir);
    return *state.identity;
}

QHash<QString, Identity>& connectionIdentities() {
    static QHash<QString, Identity> identities;
    return identities;
}

// The database's clock, to the second, as "yyyy-MM-dd HH:mm:ss".
QString now(const Dialect& dialect) {
    return dialect.engine() == Engine::PostgreSQL
               ? QStringLiteral("to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')")
               : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
}

const QString columns = QStringLiteral(
    "(日志号, 服务台, 序号, 台名, 操作人, 时间, 操作, 条形码, 阅览证, 图书ID, 借阅ID, 读者ID, 内容)");

// The row's values as bound, or taken from the change's columns.
// The keys are cast: a value bound in a SELECT list is text to the server
// unless told otherwise.
QString rowValues(const Dialect& dialect, const Taken& taken) {
    const QString key = QStringLiteral("CAST(? AS %1)").arg(dialect.abilities().numberColumn);
    const auto boundOr = [](const QString& column, const QString& bound) {
        return column.isEmpty() ? bound : column;
    };
    return QStringLiteral("?, ?, (SELECT COALESCE(MAX(序号), 0) + 1 FROM 操作日志 WHERE 服务台 = ?), ?, ?, "
                          "%1, ?, %2, %3, %4, %5, %6, ?")
        .arg(now(dialect), boundOr(taken.barcode, QStringLiteral("?")),
             boundOr(taken.card, QStringLiteral("?")), boundOr(taken.bookKey, key),
             boundOr(taken.loanKey, key), key);
}

struct Statements {
    explicit Statements(const Dialect& dialect)
        : insert(QStringLiteral("INSERT INTO 操作日志 ") + columns + QStringLiteral(" VALUES (") +
                 rowValues(dialect, Taken()) + QLatin1Char(')')) {}
    QString insert;
};

const Statements& statements(const Dialect& dialect) {
    static const PerEngine<Statements> all([](const Dialect& each) { return Statements(each); });
    return all[dialect];
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

QString computerName() {
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

QString systemUser() {
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(variable);
        if (!user.isEmpty())
            return user;
    }
    return QDir::home().dirName();
}

void useDataFolder(const QString& dataDir) {
    process() = {dataDir, std::nullopt};
}

const Identity& identity() {
    return processIdentity();
}

void setIdentity(const Identity& identity) {
    processIdentity() = identity;
}

void setIdentityOf(const QString& connectionName, const Identity& identity) {
    connectionIdentities().insert(connectionName, identity);
}

const Identity& identityOf(const QSqlDatabase& db) {
    const QHash<QString, Identity>& own = connectionIdentities();
    const auto found = own.constFind(db.connectionName());
    return found != own.constEnd() ? *found : processIdentity();
}

QString setLibrarian(const QString& dataDir, const QString& name) {
    processIdentity().librarian = name.trimmed().isEmpty() ? systemUser() : name.trimmed();
    const Verdict kept =
        Settings::setValue(dataDir, QStringLiteral("desk"), QStringLiteral("librarian"), name.trimmed());
    return kept.done() ? QString() : kept.message;
}

QString wordOf(Kind kind) {
    return words().value(static_cast<int>(kind));
}

QStringList words() {
    static const QStringList all{
        QStringLiteral("出借"),         QStringLiteral("归还"),     QStringLiteral("续借"),
        QStringLiteral("撤销"),         QStringLiteral("遗失"),     QStringLiteral("损坏"),
        QStringLiteral("找回"),         QStringLiteral("标记"),     QStringLiteral("新增图书"),
        QStringLiteral("修改图书"),     QStringLiteral("删除图书"), QStringLiteral("新增读者"),
        QStringLiteral("修改读者"),     QStringLiteral("删除读者"), QStringLiteral("导入图书"),
        QStringLiteral("导入读者"),     QStringLiteral("清空图书"), QStringLiteral("清空读者"),
        QStringLiteral("删除借阅历史"), QStringLiteral("恢复"),     QStringLiteral("盘点开始"),
        QStringLiteral("盘点结束"),     QStringLiteral("修改规则"), QStringLiteral("导入旧库"),
        QStringLiteral("复制到服务器"),
    };
    return all;
}

void write(const QSqlDatabase& db, const Entry& entry) {
    Sql::kept(db, statements(Dialect::of(db)).insert, valuesOf(db, entry));
}

bool foldsIntoChange(const Dialect& dialect) {
    return dialect.engine() == Engine::PostgreSQL;
}

QString insertFrom(const Dialect& dialect, const QString& from, const Taken& taken) {
    return QStringLiteral("INSERT INTO 操作日志 ") + columns + QStringLiteral(" SELECT ") +
           rowValues(dialect, taken) + QStringLiteral(" FROM ") + from;
}

QVariantList valuesOf(const QSqlDatabase& db, const Entry& entry, const Taken& taken) {
    const Identity& by = identityOf(db);
    const QVariant noKey(QMetaType(QMetaType::LongLong));
    QVariantList values{newId(), by.deskId, by.deskId, by.deskName, by.librarian, wordOf(entry.kind)};
    if (taken.barcode.isEmpty())
        values << textOrNull(entry.barcode);
    if (taken.card.isEmpty())
        values << textOrNull(entry.card);
    if (taken.bookKey.isEmpty())
        values << (entry.bookId.isValid() ? entry.bookId : noKey);
    if (taken.loanKey.isEmpty())
        values << (entry.loanId.isValid() ? entry.loanId : noKey);
    values << (entry.readerId.isValid() ? entry.readerId : noKey) << textOrNull(entry.detail);
    return values;
}

QString changesText(const QList<Change>& changes) {
    QStringList parts;
    for (const Change& change : changes)
        if (change.before != change.after)
            parts << QStringLiteral("%1：%2 → %3").arg(change.field, change.before, change.after);
    return parts.join(QStringLiteral("；"));
}

QString seldomKinds() {
    return QStringLiteral("操作 NOT IN ('%1', '%2')").arg(wordOf(Kind::Lend), wordOf(Kind::Return));
}

bool isSeldom(const QString& kind) {
    return kind != wordOf(Kind::Lend) && kind != wordOf(Kind::Return);
}

QString table() {
    return QStringLiteral("操作日志");
}

QStringList schemaStatements(const Dialect& dialect) {
    const EngineAbilities& engine = dialect.abilities();
    // No row of the log is ever deleted, so SQLite never gives a key twice
    // without the extra write of AUTOINCREMENT's counter, which every lend
    // and return would pay.
    const QString key =
        dialect.engine() == Engine::SQLite ? QStringLiteral("INTEGER PRIMARY KEY") : engine.keyColumn;
    return {
        QStringLiteral(
            "CREATE TABLE 操作日志 (ID %1, 日志号 %2 NOT NULL, 服务台 %2 NOT NULL, 序号 %3 NOT NULL, "
            "台名 %2, 操作人 %2, 时间 %2 NOT NULL, 操作 %2 NOT NULL, 条形码 %2, 阅览证 %2, "
            "图书ID %3, 借阅ID %3, 读者ID %3, 内容 %2)")
            .arg(key, engine.textColumn, engine.numberColumn),
        // The desk's next number is read from its end.
        QStringLiteral("CREATE UNIQUE INDEX 操作日志_服务台 ON 操作日志 (服务台, 序号)"),
        // Newest first, and the rows of a range of days, along one index.
        QStringLiteral("CREATE INDEX 操作日志_时间 ON 操作日志 (时间, ID)"),
        // The rows of a kind done now and then (a deletion, a clear) newest
        // first, without reading the whole log; the lends and returns, half
        // the log and found at once along the time, stay out of it, so that
        // they pay for no index of the kinds. A desk and a librarian have no
        // index, which every write would pay for: a room has a few of each,
        // and the walk newest first along the time meets their rows soon.
        QStringLiteral("CREATE INDEX 操作日志_操作 ON 操作日志 (操作, 时间, ID) WHERE ") + seldomKinds(),
        QStringLiteral("CREATE INDEX 操作日志_条形码 ON 操作日志 (%1)")
            .arg(dialect.codeKey(QStringLiteral("条形码"))),
        QStringLiteral("CREATE INDEX 操作日志_阅览证 ON 操作日志 (%1)")
            .arg(dialect.codeKey(QStringLiteral("阅览证"))),
    };
}

} // namespace OperationLog
