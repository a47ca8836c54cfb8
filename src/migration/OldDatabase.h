#pragma once

#include "common/Progress.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The three tables of an old Access (Jet 4) database Folivant.mdb, read
// through mdbtools (MdbTools.h) and checked: the file is an Access database
// of the right version, whole, and holds 图书目录, 用户数据 and 借阅记录 with
// their fields. Values come in the order of the new schema's columns:
//  - whole numbers as qint64, taken as stored (书藉ID too);
//  - text exactly as stored, but an empty text reads as Null: mdbtools 1.0
//    writes "" and Null alike, so only the import can tell them apart where
//    the data allows (图书目录.阅览证, see MdbImport.h);
//  - dates and times as days, "yyyy-MM-dd" (the time of day is dropped);
//  - 金额 as text: a TEXT column as stored, a Currency column with its four
//    decimals cut to two where the rest are zeros ("59.7000" -> "59.70"), a
//    Double as mdbtools writes it ("59.7").
namespace OldDatabase {

struct Table {
    QString name;
    QStringList columns; // the new schema's columns, in its order
    QList<QVariantList> rows;
};

struct Contents {
    Table catalogue; // 图书目录
    Table readers;   // 用户数据
    Table loans;     // 借阅记录
    // Columns of the old tables that the new schema has no place for.
    QStringList ignoredColumns;
};

// The header of an Access file, as far as the import needs it.
struct Header {
    enum class Format { NotAccess, Jet3, Jet4, Ace, Unknown };
    Format format = Format::NotAccess;
    int versionByte = -1;
    // Jet's database key: non-zero when the pages are encoded (encrypted)
    // beyond the database password.
    quint32 databaseKey = 0;
};
Header readHeader(const QByteArray& firstPage);

// Jet 4 masks part of page 0 (bytes 0x18..0x97) with a fixed RC4 key
// stream; applying the mask again takes it off.
void toggleHeaderMask(QByteArray& firstPage);

// Reads the whole file. Throws MigrationError naming the file and what is
// wrong with it. `progress`, when given, is told each table as it is read.
Contents read(const QString& path, Progress* progress = nullptr);

} // namespace OldDatabase
