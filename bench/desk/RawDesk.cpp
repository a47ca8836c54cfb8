/*
 * Times the raw floor of a lend directly through the SQLite library or libpq. `Lends` picks the
 * engine from the data folder's settings and prepares the claim, loan and undo statements once.
 * Each `lend` then times one claim-and-loan transaction and runs the undo transaction untimed, so
 * the filled database is left as it was. `RoundTrips` attaches libpq's protocol trace to every
 * open Qt PostgreSQL connection when it is built. `count` stops those traces and counts the
 * ReadyForQuery answers they recorded.
 */
#include "RawDesk.h"

#include "common/Dates.h"
#include "db/Database.h"
#include "settings/Settings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace RawDesk {

namespace {

double since(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

[[noreturn]] void fail(const char* what, const char* why) {
    std::fprintf(stderr, "raw floor: %s: %s\n", what, why);
    std::exit(1);
}

// A copy never lent in the filled database (keys ending in 3 are out, in 5 returned).
int freeCopy(int copy) {
    // Moves one key forward: 13 becomes 14, 25 becomes 26, and 27 stays. A single step suffices
    // because the result ends in 4 or 6, never in 3 or 5.
    return copy % 10 == 3 || copy % 10 == 5 ? copy + 1 : copy;
}

// The condition lets the update change only a copy that no reader holds.
const char* const claim = "UPDATE 图书目录 SET 阅览证 = ?1, 出借时间 = ?2 WHERE ID = ?3 "
                          "AND (阅览证 IS NULL OR 阅览证 = '')";
const char* const newLoan = "INSERT INTO 借阅记录 (阅览证, 条形码, 出借时间, 书藉ID) "
                            "SELECT ?1, 条形码, ?2, ID FROM 图书目录 WHERE ID = ?3";
// Both undo steps match on card, day and ID, so they remove only the rows the lend wrote with
// those same values.
const char* const undo[] = {
    "UPDATE 图书目录 SET 阅览证 = NULL, 出借时间 = NULL WHERE ID = ?3 AND 阅览证 = ?1 "
    "AND 出借时间 = ?2",
    "DELETE FROM 借阅记录 WHERE 书藉ID = ?3 AND 阅览证 = ?1 AND 出借时间 = ?2"};
const char* const card = "ZZZZZ"; // no reader's: the undo finds its own loan only

// "?1" as libpq numbers its parameters.
QByteArray numbered(const char* statement) {
    // Every '?' becomes '$', so "?1" turns into "$1". The statements here contain no other
    // question marks.
    return QByteArray(statement).replace('?', '$');
}

} // namespace

struct Lends::Backend {
    // SQLite
    sqlite3* file = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* lendSteps[2] = {};
    sqlite3_stmt* undoSteps[2] = {};
    // PostgreSQL
    PGconn* server = nullptr;

    // Computed once, so every lend and its undo bind the same 出借时间 and the undo finds the lend's
    // rows.
    QByteArray day = Dates::toStored(Dates::today()).toUtf8();

    sqlite3_stmt* prepared(const char* statement) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(file, statement, -1, &stmt, nullptr) != SQLITE_OK)
            fail(statement, sqlite3_errmsg(file));
        return stmt;
    }
    // BEGIN and COMMIT take no parameters, so binding is skipped for them. SQLITE_STATIC requires
    // `card` and `day` to outlive the statement: one is a literal and the other a member.
    void run(sqlite3_stmt* stmt, int copy) {
        if (sqlite3_bind_parameter_count(stmt) > 0) {
            sqlite3_bind_text(stmt, 1, card, -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, day.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 3, copy);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail(sqlite3_sql(stmt), sqlite3_errmsg(file));
        // Resetting lets the same prepared statement run again on the next call.
        sqlite3_reset(stmt);
    }
    void transaction(sqlite3_stmt* const (&steps)[2], int copy) {
        // BEGIN IMMEDIATE takes the write lock before the first step.
        run(begin, copy);
        for (sqlite3_stmt* stmt : steps)
            run(stmt, copy);
        run(commit, copy);
    }

    void exec(const char* statement) {
        PGresult* result = PQexec(server, statement);
        const ExecStatusType status = PQresultStatus(result);
        // The result is cleared first, so the error text is read from the connection, not from the
        // result.
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(statement, PQerrorMessage(server));
    }
    void runPrepared(const char* name, int copy) {
        // All three values go as text, because no types or formats are passed; a copy key of 42 is
        // sent as "42".
        const QByteArray key = QByteArray::number(copy);
        const char* values[] = {card, day.constData(), key.constData()};
        PGresult* result = PQexecPrepared(server, name, 3, values, nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(name, PQerrorMessage(server));
    }
    void prepare(const char* name, const char* statement, int parameters) {
        PGresult* result = PQprepare(server, name, numbered(statement).constData(), parameters, nullptr);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK)
            fail(statement, PQerrorMessage(server));
    }
    void serverTransaction(const char* first, const char* second, int copy) {
        exec("BEGIN");
        runPrepared(first, copy);
        runPrepared(second, copy);
        exec("COMMIT");
    }
};

// The engine chosen here fixes the path taken later: `file` is set only for SQLite, and `server`
// only otherwise.
Lends::Lends(const QString& dataDir) : m_backend(new Backend) {
    const Settings settings = Settings::load(dataDir);
    Backend& b = *m_backend;
    if (settings.engine == Engine::SQLite) {
        if (sqlite3_open_v2(Database::filePath(dataDir).toUtf8().constData(), &b.file, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            fail("open", sqlite3_errmsg(b.file));
        sqlite3_exec(b.file, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=5000",
                     nullptr, nullptr, nullptr);
        b.begin = b.prepared("BEGIN IMMEDIATE");
        b.commit = b.prepared("COMMIT");
        b.lendSteps[0] = b.prepared(claim);
        b.lendSteps[1] = b.prepared(newLoan);
        b.undoSteps[0] = b.prepared(undo[0]);
        b.undoSteps[1] = b.prepared(undo[1]);
        // The SQLite setup ends here, so the PostgreSQL branch below runs only when the engine is
        // not SQLite.
        return;
    }
    const QByteArray conninfo = QStringLiteral("host='%1' port=%2 dbname='%3' user='%4'")
                                    .arg(settings.host)
                                    .arg(settings.port)
                                    .arg(settings.databaseName, settings.userName)
                                    .toUtf8();
    b.server = PQconnectdb(conninfo.constData());
    if (PQstatus(b.server) != CONNECTION_OK)
        fail("connect", PQerrorMessage(b.server));
    b.prepare("claim", claim, 3);
    b.prepare("loan", newLoan, 3);
    b.prepare("undo_copy", undo[0], 3);
    b.prepare("undo_loan", undo[1], 3);
    // The reader lookup is prepared only on a server; on SQLite, `roundTrip` returns 0 before
    // using it.
    b.prepare("reader", "SELECT 姓名 FROM 用户数据 WHERE lower(阅览证) = lower(?1)", 1);
}

Lends::~Lends() {
    Backend& b = *m_backend;
    for (sqlite3_stmt* stmt :
         {b.begin, b.commit, b.lendSteps[0], b.lendSteps[1], b.undoSteps[0], b.undoSteps[1]})
        sqlite3_finalize(stmt);
    if (b.file)
        sqlite3_close(b.file);
    if (b.server)
        PQfinish(b.server);
    delete m_backend;
}

double Lends::lend(int copy) {
    Backend& b = *m_backend;
    copy = freeCopy(copy);
    QElapsedTimer timer;
    timer.start();
    if (b.file)
        b.transaction(b.lendSteps, copy);
    else
        b.serverTransaction("claim", "loan", copy);
    // The timer is read before the undo, so the figure covers the lend transaction alone.
    const double elapsed = since(timer);
    if (b.file)
        b.transaction(b.undoSteps, copy);
    else
        b.serverTransaction("undo_copy", "undo_loan", copy);
    return elapsed;
}

double Lends::roundTrip(const QString& reader) {
    Backend& b = *m_backend;
    if (!b.server)
        return 0;
    const QByteArray value = reader.toUtf8();
    const char* values[] = {value.constData()};
    QElapsedTimer timer;
    timer.start();
    PGresult* result = PQexecPrepared(b.server, "reader", 1, values, nullptr, nullptr, 0);
    // Only the prepared lookup is timed; checking the result comes afterwards.
    const double elapsed = since(timer);
    // The lookup must find exactly one reader, or the run stops.
    if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1)
        fail("reader", PQerrorMessage(b.server));
    PQclear(result);
    return elapsed;
}

struct RoundTrips::Traced {
    PGconn* connection = nullptr;
    char* text = nullptr;
    size_t size = 0;
    FILE* trace = nullptr;
};

RoundTrips::RoundTrips() {
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || db.driver()->dbmsType() != QSqlDriver::PostgreSQL)
            continue;
        auto* traced = new Traced;
        // For the QPSQL driver, the handle holds the connection's PGconn pointer.
        traced->connection = *static_cast<PGconn* const*>(db.driver()->handle().constData());
        // `text` and `size` are filled in by the memory stream and are final once it is closed.
        traced->trace = open_memstream(&traced->text, &traced->size);
        PQsetTraceFlags(traced->connection, PQTRACE_SUPPRESS_TIMESTAMPS);
        PQtrace(traced->connection, traced->trace);
        m_traced.push_back(traced);
    }
}

int RoundTrips::count() {
    int answers = 0;
    for (Traced* traced : m_traced) {
        if (traced->trace) {
            PQuntrace(traced->connection);
            std::fclose(traced->trace);
            traced->trace = nullptr;
        }
        // Tracing stops on the first call; later calls recount the same closed buffer. Each
        // request ends in one ReadyForQuery answer.
        answers += QByteArray(traced->text, qsizetype(traced->size)).count("\tReadyForQuery");
    }
    return answers;
}

RoundTrips::~RoundTrips() {
    // Closing the trace streams first ensures that `text` is complete and no longer written before
    // it is freed.
    count();
    for (Traced* traced : m_traced) {
        std::free(traced->text);
        delete traced;
    }
}

} // namespace RawDesk
