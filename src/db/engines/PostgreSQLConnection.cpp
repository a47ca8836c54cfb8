#include "db/engines/PostgreSQLConnection.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <poll.h>

namespace {

// The server connection under Qt's PostgreSQL driver; null for a connection
// that is closed.
PGconn* serverConnectionOf(const QSqlDriver* driver) {
    const QVariant handle = driver->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// Whether the server has gone from the connection: what it sent as it ended
// the session is read, and the connection found closed. Nothing waiting to be
// read means nothing happened.
bool hasGone(PGconn* connection) {
    for (int reads = 0; reads < 8 && PQstatus(connection) == CONNECTION_OK; ++reads) {
        pollfd socket{PQsocket(connection), POLLIN, 0};
        if (::poll(&socket, 1, 0) <= 0 || !PQconsumeInput(connection))
            break;
    }
    return PQstatus(connection) != CONNECTION_OK;
}

} // namespace

namespace PostgreSQLConnection {

bool sessionGone(const QSqlDriver* driver) {
    PGconn* connection = serverConnectionOf(driver);
    if (!connection)
        return false; // closed by the program
    if (PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) != PQTRANS_IDLE)
        return false; // a transaction begun otherwise, or a statement under way
    return hasGone(connection);
}

} // namespace PostgreSQLConnection
