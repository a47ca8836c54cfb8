/*
 * Gives one owner the life of a named entry in Qt's connection list. Construction adds or adopts
 * the name, and a move hands the name over and empties the source. release() closes and removes
 * the connection, so an owner that was emptied or moved from removes nothing.
 */
#include "db/Connection.h"

#include <utility>

Connection::Connection(const QString& driver, const QString& name) : m_name(name) {
    QSqlDatabase::addDatabase(driver, name);
}

// The moved-from owner keeps an empty name, so its destructor does nothing.
Connection::Connection(Connection&& other) noexcept : m_name(std::exchange(other.m_name, QString())) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        release();
        m_name = std::exchange(other.m_name, QString());
    }
    return *this;
}

QSqlDatabase Connection::db() const {
    return m_name.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_name, false);
}

void Connection::release() {
    if (m_name.isEmpty())
        return;
    if (QSqlDatabase::contains(m_name)) {
        {
            // This handle goes before the removal, so that the removal finds none.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_name.clear();
}
