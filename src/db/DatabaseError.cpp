/*
 * Builds a DatabaseError from an engine error by sorting it into a DatabaseProblem kind and
 * wording it once. It keeps the worded message, the engine's raw text as detail, and the kind.
 */
#include "db/DatabaseError.h"

#include <QSqlDatabase>
#include <QSqlError>

DatabaseError::Worded DatabaseError::word(const QSqlError& error, const QSqlDatabase& db) {
    const DatabaseProblem::Kind problem = DatabaseProblem::classify(error, db);
    return {problem, DatabaseProblem::describe(problem, DatabaseProblem::fileOf(db), error.text())};
}

DatabaseError::DatabaseError(const QSqlError& error, const QSqlDatabase& db)
    : DatabaseError(word(error, db), error.text()) {}

DatabaseError::DatabaseError(const Worded& worded, const QString& detail)
    : std::runtime_error(worded.message.toStdString()), m_message(worded.message), m_detail(detail),
      m_problem(worded.problem) {}
