#pragma once

#include "common/Progress.h"
#include "rules/Invariants.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Moves a library from the old desk program: every copy, reader and loan of
// its Access database Folivant.mdb into the database of a data folder.
//
// The embedded engine gets a new Folivant.db (or fills an empty one, as left
// by --init); a server engine configured in folivant.ini gets its empty
// database filled. A database that holds rows is never touched. The rows go
// in through plain statements with bound values and their keys (ID) kept, so
// every loan still points at its copy; all of them in one transaction.
//
// What the old data can't say or can't keep:
//  - 图书目录.阅览证: the desk tells a returned copy ("") from one never lent
//    (Null), but mdbtools writes both alike. A copy that is in (阅览证 and
//    出借时间 empty) gets "" when loan records point at it, Null when none do.
//    In every other text field an empty value is imported as Null.
//  - A reader card held by several readers (the old program allowed it, the
//    new register does not): the reader with the lowest ID is imported and
//    every later one is left out and written, whole, to the report workbook.
//    Loans name only the card and are all kept.
//  - A loan whose 书藉ID points at no copy is kept as it is and counted.
//  - A text that mdbtools may have garbled ("??") is imported as read and listed.
//  - The old program kept no due days: every loan and every copy out gets
//    its lend day plus the default reader category's period (past closed
//    days), as a loan made on that day would.
// Afterwards the lending and numbering rules are checked; what the old data
// breaks is reported with its rows, not repaired. The counts, the readers
// left out, the loans without a copy, the doubtful texts and those findings
// are printed and, when there is any of them, written to the report workbook
// beside the database.
namespace MdbImport {

struct Summary {
    QString database;                   // what was filled: the file, or the server database
    qint64 copies = 0;                  // rows written to 图书目录
    qint64 readers = 0;                 // rows written to 用户数据
    qint64 loans = 0;                   // rows written to 借阅记录
    qint64 returnedCopies = 0;          // copies given 阅览证 "" by their loans
    qint64 neverLentCopies = 0;         // copies given 阅览证 Null
    QString defaultCategory;            // the reader category whose period gave the loans their due days
    int loanDays = 0;                   // its loan period
    QList<QVariantList> readersLeftOut; // whole rows, in the columns of 用户数据
    QList<qint64> keptReaderFor;        // for each one left out: the ID of the reader imported with the card
    QList<QVariantList> loansWithoutCopy; // whole rows, in the columns of 借阅记录
    // Text values that hold "??": mdbtools 1.0 writes a character beyond
    // the Basic Multilingual Plane (a rare CJK character such as 𠮷) as "??",
    // so such a value may have lost characters. Imported as read.
    struct Text {
        QString table;
        QVariant id;
        QString column;
        QString value;
    };
    QList<Text> doubtfulTexts;
    QList<Invariants::Violation> violations;
    QStringList ignoredColumns;
    QString reportWorkbook; // the report's path; empty when there was nothing to report
};

// The report workbook's name in the data folder.
QString reportFileName();

// Imports mdbPath into the database of dataDir. Throws MigrationError with a
// message naming what is wrong; then nothing has been created or changed.
// `progress`, when given, is told each table as it is read and as it is written.
Summary run(const QString& mdbPath, const QString& dataDir, Progress* progress = nullptr);

// The lines printed after an import: the count per table and each finding.
QStringList describe(const Summary& summary);

} // namespace MdbImport
