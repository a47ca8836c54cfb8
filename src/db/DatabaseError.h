#pragma once

#include "db/DatabaseProblem.h"

#include <QString>
#include <stdexcept>

class QSqlDatabase;
class QSqlError;

// An error of the database layer. Handlers let it end the operation at the
// failing step; the panel shows message() and the open transaction is rolled
// back, so nothing of the operation stays half written.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(message) {}
    // An error of the engine on the connection db: message() says its cause in
    // words a librarian understands and names the file; detail() keeps the
    // engine's own text.
    DatabaseError(const QSqlError& error, const QSqlDatabase& db);

    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    DatabaseProblem::Kind problem() const { return m_problem; }

private:
    struct Worded {
        DatabaseProblem::Kind problem;
        QString message;
    };
    DatabaseError(const Worded& worded, const QString& detail);
    static Worded word(const QSqlError& error, const QSqlDatabase& db);

    QString m_message;
    QString m_detail;
    DatabaseProblem::Kind m_problem = DatabaseProblem::Kind::Other;
};
