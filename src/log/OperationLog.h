#pragma once

#include "db/Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// 操作日志: one row for every write the program makes, appended inside the
// write's own transaction, so that a write and its row are kept or lost
// together. A row is never changed once written; the clears of the loans and
// the readers leave the log as it is (and are logged themselves).
//
// A row says when (to the second, by the database's clock), which desk (its
// id, made once per data folder and kept in folivant.ini, and its name at
// the time), who (the librarian on duty at that desk), what was done (Kind)
// and the keys, barcode and card it touched, with a text of what changed.
// Each row carries an id of its own (日志号: 128 bits, the time and random
// bits, unique by how it is made, wherever the row goes)
// and the desk's sequence number (序号, 1, 2, 3 … per desk id), so that rows
// written on different databases can later be merged without doubt.
namespace OperationLog {

// The desk and the librarian that rows are written by.
struct Identity {
    QString deskId;    // [desk] id: made once per data folder
    QString deskName;  // [desk] name: the computer's name by default
    QString librarian; // [desk] librarian: the system user by default
};

// The identity of this process is taken from `dataDir`'s folivant.ini when
// the first row is written; the desk id is made and kept there the first
// time. Every connection writes with it unless one of its own is set (two
// desks in one test). Without a data folder the process writes under an id
// of its own.
void useDataFolder(const QString& dataDir);
const Identity& identity();
void setIdentity(const Identity& identity);
// The identity of the connection `connectionName` alone.
void setIdentityOf(const QString& connectionName, const Identity& identity);
const Identity& identityOf(const QSqlDatabase& db);
// Keeps `name` as the librarian on duty at the desk of `dataDir`
// ([desk] librarian) and writes with it from now on. Refused with the
// file's error text when it can't be kept (it is used all the same).
QString setLibrarian(const QString& dataDir, const QString& name);
// The computer's name and the system user: the defaults of the identity.
QString computerName();
QString systemUser();

// What was done, each stored as its word in 操作.
enum class Kind {
    Lend,            // 出借
    Return,          // 归还
    Renew,           // 续借
    Undo,            // 撤销
    Lost,            // 遗失
    Damaged,         // 损坏
    Found,           // 找回
    Mark,            // 标记: a mark set or taken off outside the desk
    BookAdded,       // 新增图书
    BookChanged,     // 修改图书
    BookDeleted,     // 删除图书
    ReaderAdded,     // 新增读者
    ReaderChanged,   // 修改读者
    ReaderDeleted,   // 删除读者
    BooksImported,   // 导入图书
    ReadersImported, // 导入读者
    BooksCleared,    // 清空图书
    ReadersCleared,  // 清空读者
    HistoryDeleted,  // 删除借阅历史
    Restored,        // 恢复
    StocktakeStart,  // 盘点开始
    StocktakeEnd,    // 盘点结束
    RulesChanged,    // 修改规则
    OldDatabase,     // 导入旧库
    CopiedToServer,  // 复制到服务器
};
QString wordOf(Kind kind);
// Every kind's word, in the order of Kind: the choices of the panel's filter.
QStringList words();

// One row to write: Entry(Kind::Lend).book(id, barcode).reader(card, id).loan(id).
struct Entry {
    explicit Entry(Kind what) : kind(what) {}
    Entry& book(const QVariant& id, const QString& code) {
        bookId = id;
        barcode = code;
        return *this;
    }
    Entry& reader(const QString& code, const QVariant& id = {}) {
        card = code;
        readerId = id;
        return *this;
    }
    Entry& loan(const QVariant& id) {
        loanId = id;
        return *this;
    }
    Entry& says(const QString& text) {
        detail = text;
        return *this;
    }

    Kind kind;
    QString barcode;
    QString card;
    QVariant bookId;   // 图书目录.ID
    QVariant loanId;   // 借阅记录.ID
    QVariant readerId; // 用户数据.ID
    QString detail;    // 内容: what changed ("书名：旧 → 新"), counts
};

// Appends the row, by the connection's identity, inside the caller's
// transaction. Throws DatabaseError.
void write(const QSqlDatabase& db, const Entry& entry);

// Whether the engine writes a row in the statement that makes the change
// (insertFrom): the server engine, where each statement is a round trip.
bool foldsIntoChange(const Dialect& dialect);
// The row written by the statement that makes a change, for the server
// engine, where a statement may both change rows and append one (a
// data-modifying WITH): "INSERT INTO 操作日志 … SELECT … FROM `from`", with
// the keys, the barcode and the card that the change gives taken from the
// columns of `from` that `taken` names. Its values, valuesOf(db, entry,
// taken), follow the values of the statement it is joined to.
struct Taken {
    QString loanKey; // 借阅ID
    QString bookKey; // 图书ID, with the copy's barcode from `barcode`
    QString barcode;
    QString card; // 阅览证
};
QString insertFrom(const Dialect& dialect, const QString& from, const Taken& taken);
// The values of a row in the order the statements bind them, without those
// that the statement takes from the change (insertFrom).
QVariantList valuesOf(const QSqlDatabase& db, const Entry& entry, const Taken& taken = {});

// "名称：旧 → 新" for each field whose value changed, joined by "；".
struct Change {
    QString field;
    QString before;
    QString after;
};
QString changesText(const QList<Change>& changes);

// The kinds other than 出借 and 归还, as a condition on 操作: the index of
// the kinds holds only their rows. A search for one of them adds it, so that
// the engine sees the index serves it.
QString seldomKinds();
bool isSeldom(const QString& kind);

// The table's name and the schema's statements that make it (version 8).
QString table();
QStringList schemaStatements(const Dialect& dialect);

} // namespace OperationLog
