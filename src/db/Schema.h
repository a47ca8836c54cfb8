#pragma once

#include "common/Verdict.h"
#include "db/Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The versions of the database's schema and the steps between them.
//
// Version 1 is the schema that Database::create writes first (the three
// tables and their indexes); a database without the table 数据库版本 is at
// version 1. Each later version is one step in the list in Schema.cpp: a new
// database goes through every step as it is created, and an older one goes
// through the steps it lacks when it is opened, in one transaction, after a
// copy of its file has been put beside it. A schema change is one more entry
// in that list, its statements written once from the engine's pieces
// (Dialect, EngineAbilities), so that each engine gets them in its own words.
namespace Schema {

// The tables 图书目录 (one row per copy), 用户数据 (readers) and 借阅记录
// (loans), in the order they are created.
QStringList tables();

// Every table that holds rows with a key (ID): tables(), then the
// stocktake's 盘点 and 盘点扫描 (version 4), then rulesTables(), then the
// operations log (操作日志, version 8).
QStringList keyedTables();

// What a new or upgraded database's lending rules start from: the loan
// period and the library's name that the desk's settings held before the
// rules moved into the database.
struct Seed {
    int loanPeriodDays = 30;
    QString libraryName = QStringLiteral("图书室");
    static constexpr int defaultRenewals = 2;
    // The name of the category that holds every reader who has none.
    static QString defaultCategoryName();
};

// The tables of the library's rules (version 7): 读者类别, 闭馆日, 馆务设置.
QStringList rulesTables();

// Makes the current schema in an empty database, inside the caller's
// transaction: the tables and indexes of version 1, then every step.
// Throws DatabaseError.
void create(const QSqlDatabase& db, const Seed& seed = {});

// The version this program writes and reads.
int current();

// The version the database records; 1 when it records none. Throws DatabaseError.
int version(const QSqlDatabase& db);

// Brings a database made by Database::create's first statements up to the
// current version, inside the caller's transaction. Throws DatabaseError.
void applyNewSteps(const QSqlDatabase& db, const Seed& seed = {});

// Refused with the reason when the database can't be brought up to date.
struct [[nodiscard]] Upgrade : Verdict {
    int from = 0;
    int to = 0;
    QString backup;        // the copy made before the upgrade (embedded engine only)
    QString notice;        // after an upgrade: the notice to show once; empty when it was up to date
    bool tookSeed = false; // the lending rules were made from the seed (an upgrade from before them)
};

// Upgrades the database at `file` (Database::filePath, for the copy and the
// messages) to the current version: copies it to a dated file beside it,
// then runs the missing steps and records the version in one transaction.
// Refuses, changing nothing, a database of a newer version and one whose
// upgrade fails.
Upgrade upgrade(const QSqlDatabase& db, const QString& file, const Seed& seed = {});

} // namespace Schema
