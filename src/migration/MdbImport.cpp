#include "migration/MdbImport.h"

#include "common/Messages.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "migration/MigrationError.h"
#include "migration/OldDatabase.h"
#include "settings/Settings.h"
#include "spreadsheet/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <functional>

namespace MdbImport {

namespace {

const QString connectionName = QStringLiteral("folivant-mdb-import");

// Column positions in the rows that OldDatabase returns (the new schema's order).
constexpr int copyId = 0, copyLentOn = 7, copyCard = 8;
constexpr int readerId = 0, readerCard = 2;
constexpr int loanId = 0, loanCopy = 2;

QString text(const QVariant& value) {
    return value.isNull() ? QStringLiteral("Null") : value.toString();
}

// The rows as they go into the new database, with what the import found.
struct Prepared {
    QList<QVariantList> copies;
    QList<QVariantList> readers;
    QList<QVariantList> loans;
};

Prepared prepare(const OldDatabase::Contents& old, Summary& summary) {
    Prepared out;

    // Copies that loan records point at.
    QSet<qint64> copyIds;
    for (const QVariantList& row : old.catalogue.rows)
        copyIds.insert(row.at(copyId).toLongLong());
    QSet<qint64> lentCopies;
    for (const QVariantList& row : old.loans.rows) {
        const QVariant copy = row.at(loanCopy);
        if (!copy.isNull() && copyIds.contains(copy.toLongLong()))
            lentCopies.insert(copy.toLongLong());
        else
            summary.loansWithoutCopy << row;
    }
    out.loans = old.loans.rows;

    // 阅览证 of a copy that is in: "" once returned, Null when never lent.
    out.copies = old.catalogue.rows;
    for (QVariantList& row : out.copies) {
        if (!row.at(copyCard).isNull() || !row.at(copyLentOn).isNull())
            continue;
        if (lentCopies.contains(row.at(copyId).toLongLong())) {
            row[copyCard] = QStringLiteral("");
            ++summary.returnedCopies;
        } else {
            ++summary.neverLentCopies;
        }
    }

    // One reader per card: the one with the lowest ID.
    QHash<QString, qint64> holder;
    for (const QVariantList& row : old.readers.rows) {
        if (row.at(readerCard).isNull())
            continue;
        const QString key = Dialect::foldedCode(row.at(readerCard).toString());
        const qint64 id = row.at(readerId).toLongLong();
        auto it = holder.find(key);
        if (it == holder.end() || id < *it)
            holder.insert(key, id);
    }
    for (const QVariantList& row : old.readers.rows) {
        if (!row.at(readerCard).isNull()) {
            const qint64 kept = holder.value(Dialect::foldedCode(row.at(readerCard).toString()));
            if (kept != row.at(readerId).toLongLong()) {
                summary.readersLeftOut << row;
                summary.keptReaderFor << kept;
                continue;
            }
        }
        out.readers << row;
    }
    for (const OldDatabase::Table* table : {&old.catalogue, &old.readers, &old.loans})
        for (const QVariantList& row : table->rows)
            for (int c = 0; c < row.size(); ++c)
                if (row.at(c).typeId() == QMetaType::QString &&
                    row.at(c).toString().contains(QStringLiteral("??")))
                    summary.doubtfulTexts.append(
                        {table->name, row.at(0), table->columns.at(c), row.at(c).toString()});
    summary.ignoredColumns = old.ignoredColumns;
    return out;
}

void insertRows(const QSqlDatabase& db, const OldDatabase::Table& table, const QList<QVariantList>& rows) {
    QStringList marks;
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery insert = Sql::prepare(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table.name, table.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row.at(i));
        Sql::exec(insert);
    }
}

qint64 rowsIn(const QSqlDatabase& db) {
    qint64 rows = 0;
    for (const QString& table : Schema::tables())
        rows += Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    return rows;
}

void writeReport(const QString& path, const QString& mdbPath, const Summary& summary,
                 const OldDatabase::Contents& old) {
    spreadsheet::createWorkbook(path);
    spreadsheet::ExportWorkbook book = spreadsheet::ExportWorkbook::open(path);
    int row = 1;
    book.setText(row, 1, QStringLiteral("从旧数据库 %1 导入的报告").arg(mdbPath));
    auto section = [&](const QString& title, const QStringList& headings) {
        row += 2;
        book.setText(row, 1, title);
        ++row;
        for (int c = 0; c < headings.size(); ++c)
            book.setText(row, c + 1, headings.at(c));
    };
    auto values = [&](const QVariantList& cells) {
        ++row;
        for (int c = 0; c < cells.size(); ++c) {
            const QVariant& v = cells.at(c);
            if (v.typeId() == QMetaType::LongLong)
                book.setNumber(row, c + 1, double(v.toLongLong()));
            else if (!v.isNull())
                book.setText(row, c + 1, v.toString());
        }
    };
    if (!summary.readersLeftOut.isEmpty()) {
        section(QStringLiteral("未导入的读者：阅览证已属于 ID 更小的读者（借阅记录只记阅览证，全部保留）"),
                old.readers.columns + QStringList{QStringLiteral("导入的同证读者 ID")});
        for (qsizetype i = 0; i < summary.readersLeftOut.size(); ++i)
            values(summary.readersLeftOut.at(i) + QVariantList{summary.keptReaderFor.at(i)});
    }
    if (!summary.loansWithoutCopy.isEmpty()) {
        section(QStringLiteral("书藉ID 找不到对应图书的借阅记录（已照原样导入）"), old.loans.columns);
        for (const QVariantList& loan : summary.loansWithoutCopy)
            values(loan);
    }
    if (!summary.doubtfulTexts.isEmpty()) {
        section(
            QStringLiteral("可能有字未能读出的文本（mdbtools 把基本平面以外的字写成 ??，已照读出的导入）"),
            {QStringLiteral("数据表"), QStringLiteral("ID"), QStringLiteral("字段"),
             QStringLiteral("导入的值")});
        for (const Summary::Text& t : summary.doubtfulTexts)
            values({t.table, t.id, t.column, t.value});
    }
    if (!summary.violations.isEmpty()) {
        section(QStringLiteral("导入后检查发现的问题（未作修改，请馆员处理）"),
                {QStringLiteral("问题"), QStringLiteral("说明"), QStringLiteral("涉及的 ID")});
        for (const Invariants::Violation& v : summary.violations) {
            QStringList keys;
            for (const QVariant& key : v.keys)
                keys << key.toString();
            values({Invariants::describe(v.rule), v.text, keys.join(QStringLiteral(", "))});
        }
    }
    for (int c = 1; c <= 8; ++c)
        book.setColumnWidth(c, c == 1 ? 14 : 18);
    book.save();
}

// Undoes what run() made when it fails: the connection, the database file it
// created, the report it wrote.
struct Cleanup {
    QString createdFile;
    QString createdFolder;
    QString report;
    bool keep = false;
    ~Cleanup() {
        Connection(connectionName).release();
        if (keep)
            return;
        if (!createdFile.isEmpty())
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(createdFile + suffix);
        if (!report.isEmpty())
            QFile::remove(report);
        if (!createdFolder.isEmpty())
            QDir().rmdir(createdFolder);
    }
};

} // namespace

QString reportFileName() {
    return QStringLiteral("旧数据库导入报告.xlsx");
}

Summary run(const QString& mdbPath, const QString& dataDir) {
    const OldDatabase::Contents old = OldDatabase::read(mdbPath);
    const QString source = QFileInfo(mdbPath).absoluteFilePath();
    Summary summary;
    const Prepared rows = prepare(old, summary);

    const Settings settings = Settings::load(dataDir);
    const bool embedded = settings.engine == Engine::SQLite;
    Cleanup cleanup;
    try {
        if (embedded) {
            summary.database = Database::filePath(dataDir);
            if (!QFileInfo::exists(summary.database)) {
                if (!QFileInfo::exists(dataDir))
                    cleanup.createdFolder = dataDir;
                if (const Verdict made = Database::create(dataDir); !made.done())
                    throw MigrationError(made.message);
                cleanup.createdFile = summary.database;
            }
        } else {
            summary.database = Database::serverName(settings);
            // An empty server database gets its tables first; one that has
            // them already is checked for rows below.
            const Verdict made = Database::create(dataDir, settings);
            if (!made.done() && made.message != Messages::serverHasTables(summary.database))
                throw MigrationError(made.message);
        }
        const Database::Opened opened = Database::open(dataDir, settings, connectionName);
        if (!opened.done())
            throw MigrationError(opened.message);
        QSqlDatabase db = opened.db;
        try {
            // Checked inside the transaction that writes, so no other desk adds rows in between.
            Transaction transaction(db);
            const qint64 present = rowsIn(db);
            if (present > 0)
                throw MigrationError(
                    QStringLiteral("数据库 %1 中已有 %2 行数据，导入不会覆盖它。请换一个数据文件夹，"
                                   "或使用空的数据库。")
                        .arg(summary.database)
                        .arg(present));
            insertRows(db, old.catalogue, rows.copies);
            insertRows(db, old.readers, rows.readers);
            insertRows(db, old.loans, rows.loans);
            // The rows keep their keys: the server's next keys follow them.
            Database::moveKeysPastRows(db);
            summary.copies = rows.copies.size();
            summary.readers = rows.readers.size();
            summary.loans = rows.loans.size();
            summary.violations = Invariants::check(db);
            if (!summary.readersLeftOut.isEmpty() || !summary.loansWithoutCopy.isEmpty() ||
                !summary.doubtfulTexts.isEmpty() || !summary.violations.isEmpty()) {
                summary.reportWorkbook = QDir(dataDir).absoluteFilePath(reportFileName());
                cleanup.report = summary.reportWorkbook;
                writeReport(summary.reportWorkbook, source, summary, old);
            }
            transaction.commit();
        } catch (...) {
            db.close();
            throw;
        }
        db.close();
    } catch (const DatabaseError& failure) {
        throw MigrationError(
            QStringLiteral("导入 %1 时数据库出错，没有写入任何数据：%2").arg(source, failure.message()));
    } catch (const spreadsheet::WorkbookError& failure) {
        throw MigrationError(QStringLiteral("无法写入导入报告 %1，没有写入任何数据：%2")
                                 .arg(summary.reportWorkbook, failure.message()));
    }
    cleanup.keep = true;
    return summary;
}

QStringList describe(const Summary& summary) {
    QStringList lines;
    lines << QStringLiteral("已导入 %1：").arg(summary.database);
    lines << QStringLiteral(
                 "图书目录 %1 行（在库的书中 %2 本有借阅记录，阅览证记为空文本；%3 本没有，记为 Null）")
                 .arg(summary.copies)
                 .arg(summary.returnedCopies)
                 .arg(summary.neverLentCopies);
    lines << QStringLiteral("用户数据 %1 行").arg(summary.readers) +
                 (summary.readersLeftOut.isEmpty() ? QString()
                                                   : QStringLiteral("（另有 %1 位读者因阅览证重复未导入）")
                                                         .arg(summary.readersLeftOut.size()));
    lines << QStringLiteral("借阅记录 %1 行").arg(summary.loans) +
                 (summary.loansWithoutCopy.isEmpty()
                      ? QString()
                      : QStringLiteral("（其中 %1 条的书藉ID 找不到对应的图书，已照原样保留）")
                            .arg(summary.loansWithoutCopy.size()));
    constexpr int shown = 20;
    for (qsizetype i = 0; i < summary.readersLeftOut.size() && i < shown; ++i) {
        const QVariantList& r = summary.readersLeftOut.at(i);
        lines << QStringLiteral("未导入的读者：ID %1 阅览证 %2 姓名 %3（该阅览证已导入为 ID %4 的读者）")
                     .arg(text(r.at(0)), text(r.at(2)), text(r.at(3)))
                     .arg(summary.keptReaderFor.at(i));
    }
    for (qsizetype i = 0; i < summary.loansWithoutCopy.size() && i < shown; ++i) {
        const QVariantList& l = summary.loansWithoutCopy.at(i);
        lines << QStringLiteral("找不到图书的借阅记录：ID %1 书藉ID %2 条形码 %3 阅览证 %4")
                     .arg(text(l.at(0)), text(l.at(2)), text(l.at(3)), text(l.at(1)));
    }
    for (qsizetype i = 0; i < summary.doubtfulTexts.size() && i < shown; ++i) {
        const Summary::Text& t = summary.doubtfulTexts.at(i);
        lines << QStringLiteral("可能有字未能读出：%1 ID %2 %3 = %4")
                     .arg(t.table, text(t.id), t.column, t.value);
    }
    if (summary.violations.isEmpty())
        lines << QStringLiteral("导入后检查：借阅与序号的规则都成立。");
    else
        lines << QStringLiteral("导入后检查发现 %1 个问题（旧数据原样导入，未作修改）：")
                     .arg(summary.violations.size());
    for (qsizetype i = 0; i < summary.violations.size() && i < shown; ++i)
        lines << QStringLiteral("  %1：%2")
                     .arg(Invariants::describe(summary.violations.at(i).rule), summary.violations.at(i).text);
    const qsizetype longest = std::max({summary.readersLeftOut.size(), summary.loansWithoutCopy.size(),
                                        summary.doubtfulTexts.size(), summary.violations.size()});
    if (longest > shown)
        lines << QStringLiteral("（以上每类最多列出 %1 条，全部见报告。）").arg(shown);
    if (!summary.ignoredColumns.isEmpty())
        lines << QStringLiteral("新数据库没有的字段，未导入：%1")
                     .arg(summary.ignoredColumns.join(QStringLiteral("、")));
    if (!summary.reportWorkbook.isEmpty())
        lines << QStringLiteral("报告：%1").arg(summary.reportWorkbook);
    return lines;
}

} // namespace MdbImport
