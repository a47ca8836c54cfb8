#pragma once

#include <QString>
#include <stdexcept>

// Why an old database could not be imported: a sentence that names the file
// and what is wrong with it. Nothing has been created when it is thrown.
class MigrationError : public std::runtime_error {
public:
    explicit MigrationError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
