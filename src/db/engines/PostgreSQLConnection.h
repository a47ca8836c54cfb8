#pragma once

class QSqlDriver;

// The server connection under Qt's PostgreSQL driver, looked at through the
// client library itself: the one unit that includes it.
namespace PostgreSQLConnection {

// Whether the server has gone from the connection since its last statement
// (it restarted, or ended the session): what it sent as it went is read, and
// the connection found closed. False for a connection the program closed and
// while a transaction or a statement is under way on it.
bool sessionGone(const QSqlDriver* driver);

} // namespace PostgreSQLConnection
