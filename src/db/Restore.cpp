#include "db/Restore.h"

#include "common/Messages.h"
#include "db/Backups.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Engines.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "log/OperationLog.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <filesystem>

namespace {

// Refused, saying why, when the file can't be a database of this program.
Verdict problemOf(const QString& path, Engine engine) {
    const Connection connection(driverOf(engine), QStringLiteral("folivant-restore-check"));
    QSqlDatabase db = connection.db();
    db.setDatabaseName(path);
    if (!db.open())
        return Verdict::refuse(db.lastError().text());
    try {
        QSqlQuery q(db);
        if (!q.exec(EngineAbilities::of(engine).checkCopy) || !q.next())
            return Verdict::refuse(q.lastError().text());
        if (q.value(0).toString() != QStringLiteral("ok"))
            return Verdict::refuse(Messages::fileDamaged(q.value(0).toString()));
        const QStringList present = db.tables();
        for (const QString& table : Schema::tables()) {
            if (!present.contains(table))
                return Verdict::refuse(Messages::tableMissing(table));
        }
        const int version = Schema::version(db);
        if (version > Schema::current())
            return Verdict::refuse(Messages::backupFromNewerProgram(version, Schema::current()));
    } catch (const DatabaseError& failure) {
        return Verdict::refuse(failure.message());
    }
    return Verdict::ok();
}

// Keeps the database about to be replaced in the backups folder: a
// consistent copy when it can be read as a database, else the file as it is.
Restore::Put keepReplaced(const QString& dataDir, Engine engine) {
    const QString current = Database::filePath(dataDir);
    const QString target = Backups::newPath(dataDir, QStringLiteral("before-restore"));
    {
        const Connection connection(driverOf(engine), QStringLiteral("folivant-restore-current"));
        QSqlDatabase db = connection.db();
        db.setDatabaseName(current);
        if (db.open()) {
            try {
                Backups::copyTo(db, target);
                return {Verdict::ok(), target};
            } catch (const DatabaseError&) {
                // Damaged: copied below as it is.
            }
        }
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFile::copy(current, target))
        return {Verdict::refuse(Messages::cannotKeepReplacedDatabase(current, target)), {}};
    return {Verdict::ok(), target};
}

// Appends the row 恢复, naming the backup `source`, to the log of the
// database at `path`, the restored copy, which keeps the log it holds. A
// copy from before the log has none: it gets it when the program upgrades
// it, and no row here.
Verdict logRestore(const QString& path, Engine engine, const QString& source) {
    const Connection connection(driverOf(engine), QStringLiteral("folivant-restore-log"));
    QSqlDatabase db = connection.db();
    db.setDatabaseName(path);
    if (!db.open())
        return Verdict::refuse(db.lastError().text());
    try {
        Sql::configure(db);
        if (!db.tables().contains(OperationLog::table()))
            return Verdict::ok();
        Transaction transaction(db);
        OperationLog::write(
            db, OperationLog::Entry(OperationLog::Kind::Restored).says(Messages::logRestored(source)));
        transaction.commit();
    } catch (const DatabaseError& failure) {
        return Verdict::refuse(failure.message());
    }
    return Verdict::ok();
}

} // namespace

Restore::Restore(const QString& dataDir, const QString& file)
    : m_dataDir(dataDir), m_source(QFileInfo(file).absoluteFilePath()),
      m_database(Database::filePath(dataDir)), m_engine(Settings::load(dataDir).engine) {
    m_checked = check();
}

Verdict Restore::check() {
    if (!EngineAbilities::of(m_engine).backsUpByCopyingFile)
        return Verdict::refuse(Messages::restoreOnlyEmbedded());
    if (!QFileInfo(m_source).isFile())
        return Verdict::refuse(Messages::backupNotFound(m_source));
    if (QFileInfo(m_source) == QFileInfo(m_database))
        return Verdict::refuse(Messages::backupIsTheDatabase(m_source));
    if (!QDir().mkpath(m_dataDir))
        return Verdict::refuse(Messages::cannotMakeDataFolder(m_dataDir));
    // Held to the end: no program has the database open meanwhile, nor opens it half restored.
    m_lock = DatabaseLock::take(m_dataDir, DatabaseLock::Mode::Exclusive);
    if (m_lock.outcome() != DatabaseLock::Outcome::Held)
        return Verdict::refuse(
            m_lock.outcome() == DatabaseLock::Outcome::Busy
                ? Messages::databaseInUse(m_database)
                : Messages::cannotLockDatabase(DatabaseLock::filePath(m_dataDir), m_lock.error()));
    // The backup is copied into the data folder and checked there, so that
    // neither its checking nor the pruning of old backups touches the file.
    const QString incoming = m_database + QStringLiteral(".restoring");
    QFile::remove(incoming);
    if (!QFile::copy(m_source, incoming))
        return Verdict::refuse(Messages::cannotCopyBackup(m_source, incoming));
    m_incoming = incoming;
    if (const Verdict usable = problemOf(m_incoming, m_engine); !usable.done()) {
        discard();
        return Verdict::refuse(Messages::backupNotUsable(m_source, usable.message));
    }
    return Verdict::ok();
}

Restore::~Restore() {
    discard();
}

bool Restore::replacing() const {
    return QFileInfo::exists(m_database);
}

void Restore::discard() {
    if (m_incoming.isEmpty())
        return;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(m_incoming + suffix);
    m_incoming.clear();
}

Restore::Put Restore::put() {
    if (!m_checked.done())
        return {m_checked, {}};
    // Written into the copy about to be put in place: a restore that does
    // not go through leaves no row.
    if (const Verdict logged = logRestore(m_incoming, m_engine, m_source); !logged.done()) {
        discard();
        return {
            Verdict::refuse(Messages::restoreNotLogged(m_source, logged.message) + Messages::notRestored()),
            {}};
    }
    QString keptCopy;
    if (replacing()) {
        const Put copy = keepReplaced(m_dataDir, m_engine);
        if (!copy.done()) {
            discard();
            return {Verdict::refuse(copy.message + Messages::notRestored()), {}};
        }
        keptCopy = copy.kept;
    }
    // A journal left beside the old file would be read into the new one.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(m_incoming + suffix);
        QFile::remove(m_database + suffix);
    }
    std::error_code failure;
    std::filesystem::rename(std::filesystem::path(m_incoming.toStdU16String()),
                            std::filesystem::path(m_database.toStdU16String()), failure);
    if (failure) {
        discard();
        return {Verdict::refuse(Messages::cannotReplaceDatabase(
                    m_database, QString::fromLocal8Bit(failure.message().c_str()))),
                {}};
    }
    m_incoming.clear();
    Backups::prune(m_dataDir);
    return {Verdict::ok(), keptCopy};
}
