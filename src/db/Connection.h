#pragma once

#include <QSqlDatabase>
#include <QString>

// Owns one named connection of Qt's list of connections: when the owner goes
// (or release() is called), the connection is closed and removed, and with it
// its driver, the statements kept on it (Sql::kept) and the database lock
// handed to it. Movable, not copyable: one owner per name.
//
// Qt says "connection is still in use" when a QSqlDatabase handle of the
// connection outlives its removal: every handle taken from db() or from
// Database::open has to be gone before the owner goes, so declare the owner
// before the handles it outlives.
class Connection {
public:
    Connection() = default;
    // Owns the connection of that name, made now or later (Database::open
    // makes it under the name given); no connection of the name is no fault.
    explicit Connection(const QString& name) : m_name(name) {}
    // Adds a connection of the driver under the name, and owns it.
    Connection(const QString& driver, const QString& name);
    ~Connection() { release(); }

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return m_name; }
    // A handle of the connection; not valid when there is none.
    QSqlDatabase db() const;
    // Closes and removes the connection now; the owner then owns nothing.
    void release();

private:
    QString m_name;
};
