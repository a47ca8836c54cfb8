#pragma once

#include <QString>
#include <stdexcept>

// An error of the database layer. Handlers let it end the operation at the
// failing step; the panel shows message() and the open transaction is rolled
// back, so nothing of the operation stays half written.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
