/*
 * Copies an embedded database file into a server database in one target transaction. copyToServer
 * opens the file and connects to the server. It creates the schema there when none of the three
 * first tables exist, empties the rules tables and checks that every keyed table is empty. Then it
 * runs copyTable for each entry of tables(); copyTable reads the rows in ID order, converts each
 * value with serverValue and inserts the rows in batches. Row counts on both sides are compared
 * before the key counters are moved, the copy is logged and the transaction is committed; a
 * DatabaseError on the way skips the commit and becomes a refusal.
 */
#include "db/ServerCopy.h"

#include "common/Messages.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Dialect.h"
#include "db/Engines.h"
#include "db/Schema.h"
#include "db/Sql.h"
#include "log/OperationLog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ServerCopy {

namespace {

// The columns of each table in their order, and which hold whole numbers.
struct Table {
    QString name;
    QStringList columns;
    // One flag per entry of columns, in the same order: true where the server column takes a whole
    // number.
    QList<bool> whole;
};

// Both the SELECT and the INSERT name the columns in these lists' order and bind by position, so
// each list must name every column the copy carries, in the order wanted on both sides.
QList<Table> tables() {
    // For each name, whether wholeNames lists it; for 用户数据 that is true for ID, 序号 and 类别ID and
    // false for the rest.
    const auto text = [](const QStringList& names, const QStringList& wholeNames) {
        QList<bool> whole;
        for (const QString& name : names)
            whole << wholeNames.contains(name);
        return whole;
    };
    const QStringList catalogue = {
        QStringLiteral("ID"),       QStringLiteral("序号"),     QStringLiteral("条形码"),
        QStringLiteral("书名"),     QStringLiteral("金额"),     QStringLiteral("所有者"),
        QStringLiteral("录入日期"), QStringLiteral("出借时间"), QStringLiteral("阅览证"),
        QStringLiteral("入库时间"), QStringLiteral("应还日期"), QStringLiteral("标记"),
        QStringLiteral("标记日期")};
    const QStringList readers = {QStringLiteral("ID"),   QStringLiteral("序号"),  QStringLiteral("阅览证"),
                                 QStringLiteral("姓名"), QStringLiteral("性别"),  QStringLiteral("联系电话"),
                                 QStringLiteral("地址"), QStringLiteral("类别ID")};
    const QStringList loans = {
        QStringLiteral("ID"),       QStringLiteral("阅览证"),   QStringLiteral("书藉ID"),
        QStringLiteral("条形码"),   QStringLiteral("出借时间"), QStringLiteral("入库时间"),
        QStringLiteral("应还日期"), QStringLiteral("续借次数"), QStringLiteral("结果")};
    const QStringList stocktakes = {QStringLiteral("ID"), QStringLiteral("开始时间"),
                                    QStringLiteral("结束时间"), QStringLiteral("进行中")};
    const QStringList scans = {QStringLiteral("ID"),     QStringLiteral("盘点ID"),
                               QStringLiteral("条形码"), QStringLiteral("扫描时间"),
                               QStringLiteral("已识别"), QStringLiteral("应在架")};
    const QStringList categories = {QStringLiteral("ID"),       QStringLiteral("名称"),
                                    QStringLiteral("借期"),     QStringLiteral("最多册数"),
                                    QStringLiteral("最多续借"), QStringLiteral("续借天数"),
                                    QStringLiteral("超期停借"), QStringLiteral("默认")};
    const QStringList closedDays = {QStringLiteral("ID"), QStringLiteral("星期"), QStringLiteral("开始日"),
                                    QStringLiteral("结束日")};
    const QStringList library = {QStringLiteral("ID"), QStringLiteral("项"), QStringLiteral("值")};
    const QStringList log = {QStringLiteral("ID"),     QStringLiteral("日志号"), QStringLiteral("服务台"),
                             QStringLiteral("序号"),   QStringLiteral("台名"),   QStringLiteral("操作人"),
                             QStringLiteral("时间"),   QStringLiteral("操作"),   QStringLiteral("条形码"),
                             QStringLiteral("阅览证"), QStringLiteral("图书ID"), QStringLiteral("借阅ID"),
                             QStringLiteral("读者ID"), QStringLiteral("内容")};
    // Matched by name across all tables: a name listed here is whole in every table that has it,
    // so 序号 is whole in 图书目录, 用户数据 and the log alike.
    const QStringList whole = {
        QStringLiteral("ID"),       QStringLiteral("序号"),     QStringLiteral("书藉ID"),
        QStringLiteral("进行中"),   QStringLiteral("盘点ID"),   QStringLiteral("已识别"),
        QStringLiteral("应在架"),   QStringLiteral("类别ID"),   QStringLiteral("续借次数"),
        QStringLiteral("借期"),     QStringLiteral("最多册数"), QStringLiteral("最多续借"),
        QStringLiteral("续借天数"), QStringLiteral("超期停借"), QStringLiteral("默认"),
        QStringLiteral("星期"),     QStringLiteral("图书ID"),   QStringLiteral("借阅ID"),
        QStringLiteral("读者ID")};
    return {{QStringLiteral("图书目录"), catalogue, text(catalogue, whole)},
            {QStringLiteral("用户数据"), readers, text(readers, whole)},
            {QStringLiteral("借阅记录"), loans, text(loans, whole)},
            {QStringLiteral("盘点"), stocktakes, text(stocktakes, whole)},
            {QStringLiteral("盘点扫描"), scans, text(scans, whole)},
            {QStringLiteral("读者类别"), categories, text(categories, whole)},
            {QStringLiteral("闭馆日"), closedDays, text(closedDays, whole)},
            {QStringLiteral("馆务设置"), library, text(library, whole)},
            {OperationLog::table(), log, text(log, whole)}};
}

// Rows per INSERT statement: fewer round trips to the server.
constexpr int rowsPerStatement = 200;

// A value as the server column takes it: text stays text (an empty text is
// not Null), a whole number must be one.
QVariant serverValue(const QVariant& value, bool whole, const Table& table, const QString& column,
                     qint64 id) {
    // A Null stays Null but typed as the column is (LongLong or QString), so the driver binds it
    // with the server column's type.
    if (value.isNull())
        return QVariant(QMetaType(whole ? QMetaType::LongLong : QMetaType::QString));
    if (whole) {
        bool ok = false;
        // Whole numbers go through their text: a stored 42 or "42" both give 42, while "4.5" or ""
        // throws, naming the table, the row's ID and the column.
        const qint64 number = value.toString().toLongLong(&ok);
        if (!ok)
            throw DatabaseError(Messages::notAWholeNumber(table.name, id, column, value.toString()));
        return number;
    }
    // Bytes are read as UTF-8. A null QString that comes from a value that is not Null becomes an
    // empty text, so it is stored as empty text rather than Null.
    QString text =
        value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

qint64 copyTable(const QSqlDatabase& source, const QSqlDatabase& target, const Table& table,
                 Progress* progress) {
    // Forward-only: every row is read once, in ID order, without the query keeping the rows
    // already read.
    QSqlQuery rows(source);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID")
                       .arg(table.columns.join(QStringLiteral(", ")), table.name)))
        throw DatabaseError(rows.lastError().text());
    const int columns = int(table.columns.size());
    // One row's placeholders: for three columns, "(?, ?, ?)".
    const QString group = QStringLiteral("(") +
                          QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", ")) +
                          QStringLiteral(")");
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                             .arg(table.name, table.columns.join(QStringLiteral(", ")));
    // Prepared once for full batches. With 9 columns that is 200 groups and 1800 placeholders,
    // reused for every batch of 200 rows.
    QSqlQuery full =
        Sql::prepare(target, head + QStringList(rowsPerStatement, group).join(QStringLiteral(", ")));
    QVariantList pending;
    qint64 copied = 0;
    // flush(false) sends only a full batch; since it runs after each row, it fires exactly at 200
    // waiting rows. flush(true) also sends a short remainder through a statement built for its
    // size. For example, 450 rows give two full batches, then one statement of 50 rows.
    const auto flush = [&](bool all) {
        const int waiting = int(pending.size()) / columns;
        if (waiting == 0 || (!all && waiting < rowsPerStatement))
            return;
        if (waiting == rowsPerStatement) {
            // pending holds the values row after row, so value i belongs to row i / columns and
            // column i % columns, matching the placeholders' order.
            for (int i = 0; i < pending.size(); ++i)
                full.bindValue(i, pending[i]);
            Sql::exec(full);
        } else {
            Sql::run(target, head + QStringList(waiting, group).join(QStringLiteral(", ")), pending);
        }
        // copied is the running row total, which is what progress is advanced to.
        copied += waiting;
        pending.clear();
        if (progress)
            progress->advance(copied);
    };
    while (rows.next()) {
        // ID is the first column of every list; it is read here only to name the row when a value
        // is refused.
        const qint64 id = rows.value(0).toLongLong();
        for (int column = 0; column < columns; ++column)
            pending << serverValue(rows.value(column), table.whole[column], table, table.columns[column], id);
        flush(false);
    }
    // Without this check, a read error that ends next() would look like the end of the table, and
    // a partial table would be counted as copied.
    if (rows.lastError().isValid())
        throw DatabaseError(rows.lastError().text());
    flush(true);
    return copied;
}

} // namespace

Result copyToServer(const QString& dataDir, const Settings& server, Progress* progress) {
    Result result;
    // Refused before anything is opened when the settings name an engine that keeps a file, or a
    // driver the program does not know.
    if (EngineAbilities::of(server.engine).embeddedFile || !server.unknownDriver.isEmpty()) {
        return {Verdict::refuse(Messages::noServerInSettings(Settings::fileName())), {}, {}};
    }
    // Removed when this returns, the target first.
    const Connection sourceConnection(QStringLiteral("copy-source"));
    const Connection targetConnection(QStringLiteral("copy-target"));
    const QString& sourceName = sourceConnection.name();
    const QString& targetName = targetConnection.name();
    {
        const Database::Opened openedSource = Database::open(dataDir, Settings(), sourceName);
        if (!openedSource.done()) {
            return {openedSource, {}, {}};
        }
        QSqlDatabase source = openedSource.db;
        const Database::Opened openedTarget = Database::connectToServer(server, targetName);
        QSqlDatabase target = openedTarget.db;
        if (!openedTarget.done()) {
            result = {openedTarget, {}, {}};
        } else {
            try {
                // One view of the file for the whole copy.
                Sql::run(source, QStringLiteral("BEGIN"));
                Transaction transaction(target);
                const QStringList present = target.tables();
                int missing = 0;
                for (const QString& name : Schema::tables())
                    missing += !present.contains(name);
                // All three first tables are missing: a new schema is made with the default seed.
                // Only some are missing: the server is refused and left as it is.
                if (missing == Schema::tables().size()) {
                    Schema::create(target);
                } else if (missing > 0) {
                    throw DatabaseError(Messages::serverHasSomeTables(Database::serverName(server)));
                }
                // The library's rules come from the file: what a new server
                // database starts with (its default category) makes way.
                for (const QString& name : Schema::rulesTables()) {
                    // The new schema has seeded a default category and settings rows; they are
                    // deleted so that the file's rows, with their own IDs and their one default,
                    // take their place without clashing with the unique indexes.
                    transaction.holdTables({name});
                    Sql::run(target, QStringLiteral("DELETE FROM %1").arg(name));
                }
                for (const QString& name : Schema::keyedTables()) {
                    transaction.holdTables({name});
                    // SELECT 1 … LIMIT 1 yields a valid value only when the table has a row, so
                    // any row already there refuses the copy.
                    if (Sql::scalar(target, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(name)).isValid())
                        throw DatabaseError(Messages::serverTableHasRows(Database::serverName(server), name));
                }
                QStringList counts;
                for (const Table& table : tables()) {
                    // The file's count is taken inside the read transaction, in the same view that
                    // copyTable reads.
                    const qint64 stored =
                        Sql::scalar(source, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name))
                            .toLongLong();
                    if (progress)
                        progress->begin(Messages::progressCopying(table.name), stored);
                    const qint64 copied = copyTable(source, target, table, progress);
                    if (progress)
                        progress->end(copied);
                    const qint64 there =
                        Sql::scalar(target, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name))
                            .toLongLong();
                    // Both the rows sent and the rows the server then holds must equal the file's
                    // count.
                    if (copied != stored || there != stored)
                        throw DatabaseError(Messages::rowsNotAllCopied(table.name, stored, there));
                    counts << Messages::rowsCopied(table.name, there);
                }
                Database::moveKeysPastRows(target);
                // The per-table counts are joined with a full-width semicolon; the entry is
                // written in the same transaction, so it is committed only with the copy.
                OperationLog::write(target, OperationLog::Entry(OperationLog::Kind::CopiedToServer)
                                                .says(counts.join(QStringLiteral("；"))));
                transaction.commit();
                result.counts = counts;
                result.report =
                    Messages::copiedToServer(Database::filePath(dataDir), Database::serverName(server));
            } catch (const DatabaseError& failure) {
                // The refusal replaces the whole result, so counts and report stay empty.
                result = {Verdict::refuse(Messages::nothingCopied(failure.message())), {}, {}};
            }
            target.close();
        }
        // Ends the read transaction on the file on every path that reached the target step; its
        // outcome is ignored.
        QSqlQuery(source).exec(QStringLiteral("ROLLBACK"));
        source.close();
    }
    return result;
}

} // namespace ServerCopy
