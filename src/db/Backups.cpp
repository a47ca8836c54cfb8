/*
 * Takes consistent copies of a file database into a backups folder in its data folder, named by
 * time and action, and keeps only the newest `kept` of them. beforeDeleting joins the steps in
 * order: it checks that the engine backs up by copying its file, picks a free dated path, copies
 * through the engine's copy statement, then prunes. The data folder is the folder of the
 * connection's database file.
 */
#include "db/Backups.h"

#include "common/Messages.h"
#include "db/DatabaseError.h"
#include "db/Engines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString prefix = QStringLiteral("Folivant-");

QString dataDirOf(const QSqlDatabase& db) {
    return QFileInfo(db.databaseName()).absolutePath();
}

QString folderOf(const QString& dataDir) {
    return QDir(dataDir).filePath(QStringLiteral("backups"));
}

} // namespace

namespace Backups {

QString folder(const QSqlDatabase& db) {
    return folderOf(dataDirOf(db));
}

bool applies(const QSqlDatabase& db) {
    const QString name = db.databaseName();
    // An unnamed or in-memory database has no file to copy.
    return EngineAbilities::of(db).backsUpByCopyingFile && !name.isEmpty() &&
           name != QStringLiteral(":memory:");
}

void copyTo(const QSqlDatabase& db, const QString& target) {
    // An existing file is never overwritten: each copy goes to a new path.
    if (QFileInfo::exists(target))
        throw DatabaseError(Messages::backupFileExists(target));
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw DatabaseError(Messages::cannotMakeFolder(QFileInfo(target).absolutePath()));
    // One consistent state of the database written as a new file; writers
    // on other connections may go on.
    QSqlQuery q(db);
    // The copy statement comes from EngineAbilities and takes the target path as its one bound
    // value.
    if (!q.prepare(EngineAbilities::of(db).copyInto)) {
        throw DatabaseError(Messages::cannotBackUp(target, q.lastError().text()));
    }
    q.addBindValue(QDir::toNativeSeparators(target));
    if (!q.exec()) {
        const QString text = q.lastError().text();
        // A failed copy may leave a partial file. It is removed, so no broken copy shows up in
        // list().
        QFile::remove(target);
        throw DatabaseError(Messages::cannotBackUp(target, text));
    }
}

QString newPath(const QString& dataDir, const QString& action) {
    const QDir dir(folderOf(dataDir));
    // The name sorts by the time it was taken.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = dir.filePath(prefix + stamp + QLatin1Char('-') + action + QStringLiteral(".db"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(prefix + stamp + QLatin1Char('-') + action + QLatin1Char('-') +
                            QString::number(n) + QStringLiteral(".db"));
    return path;
}

QStringList list(const QString& dataDir) {
    const QDir dir(folderOf(dataDir));
    QStringList paths;
    // Sorting by name gives oldest first, because every name is the common prefix followed by the
    // stamp.
    for (const QString& name : dir.entryList({prefix + QStringLiteral("*.db")}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

void prune(const QString& dataDir) {
    const QStringList paths = list(dataDir);
    // Removes from the front until `kept` remain. With 23 copies and kept at 20 it removes the
    // first 3; with 20 or fewer it removes none.
    for (qsizetype i = 0; i + kept < paths.size(); ++i)
        QFile::remove(paths.at(i));
}

QString beforeDeleting(const QSqlDatabase& db, const QString& action) {
    if (!applies(db))
        return {};
    const QString dataDir = dataDirOf(db);
    const QString path = newPath(dataDir, action);
    try {
        copyTo(db, path);
    } catch (const DatabaseError& failure) {
        // Rethrown with a message that nothing was deleted, so the deleting action stops before it
        // runs.
        throw DatabaseError(Messages::nothingDeletedWithoutBackup(failure.message()));
    }
    // Pruning runs after the new copy exists, so the new copy counts among those kept.
    prune(dataDir);
    return path;
}

} // namespace Backups
