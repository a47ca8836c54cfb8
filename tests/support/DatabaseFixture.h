#pragma once

#include "ScratchDatabase.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantList>

// A fresh data folder with a new database on the engine under test and an
// open connection to it, for tests of the rules without a window. Qt Core
// and Qt SQL only.
class DatabaseFixture {
public:
    DatabaseFixture();
    ~DatabaseFixture();
    DatabaseFixture(const DatabaseFixture&) = delete;
    DatabaseFixture& operator=(const DatabaseFixture&) = delete;

    QString dataDir() const { return m_dir.path(); }
    // A file of the data folder.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QSqlDatabase db() const { return m_db; }
    // The database under the connection, for a second one as another desk.
    const ScratchDatabase& scratch() const { return m_scratch; }

    // Copies a file into the data folder under the given name, writable by its owner.
    bool place(const QString& source, const QString& name) const;

    // Straight to the database, for setting up and checking.
    void exec(const QString& statement, const QVariantList& values = {}) const;
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const;
    // Takes out what the lending rules added (version 7), for a test that
    // makes a database of an older version.
    void undoLendingRules() const;
    // Every row of a statement; Null values as invalid QVariants.
    QList<QVariantList> rows(const QString& statement, const QVariantList& values = {}) const;
    // A copy with the next running number unless one is given; its key.
    qint64 addBook(const QString& barcode, const QString& title, const QString& price = QStringLiteral("10"),
                   int number = 0) const;
    // A reader with the next running number.
    void addReader(const QString& card, const QVariant& name,
                   const QVariant& sex = QStringLiteral("男")) const;

private:
    QTemporaryDir m_dir;
    ScratchDatabase m_scratch;
    QString m_connection;
    QSqlDatabase m_db;
};
