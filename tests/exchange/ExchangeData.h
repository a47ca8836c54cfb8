#pragma once

// A fresh data folder with a new database, for the import and export tests,
// and the fixture workbooks committed beside the tests.

#include "ScratchDatabase.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariantList>
#include <QtTest>

inline QString exchangeFixture(const QString& name) {
    return QDir(qEnvironmentVariable("FOLIVANT_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/exchange/fixtures/") + name);
}

class ExchangeData {
public:
    ExchangeData() : m_scratch(m_dir.path()) {
        m_connection = QStringLiteral("exchange-%1").arg(++counter());
        m_db = m_scratch.open(m_connection);
    }
    ~ExchangeData() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }

    QString dataDir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QSqlDatabase db() const { return m_db; }

    // Copies a committed fixture into the data folder under the given name.
    bool place(const QString& fixture, const QString& name) const {
        QFile::remove(path(name));
        if (!QFile::copy(fixture, path(name)))
            return false;
        return QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
    }

    void exec(const QString& statement, const QVariantList& values = {}) const {
        Sql::run(m_db, statement, values);
    }
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const {
        return Sql::scalar(m_db, statement, values);
    }
    // Every row of a statement; Null values as invalid QVariants.
    QList<QVariantList> rows(const QString& statement) const {
        QSqlQuery q = Sql::run(m_db, statement);
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QVariant() : q.value(i));
            out << row;
        }
        return out;
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    QTemporaryDir m_dir;
    ScratchDatabase m_scratch;
    QSqlDatabase m_db;
    QString m_connection;
};
