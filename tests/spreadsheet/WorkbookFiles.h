#pragma once

// Workbook files in the workbook tests: reading with the error in the log,
// copies, their zip entries, and the check that an export leaves the parts it
// does not touch as they were.

#include "spreadsheet/Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

// The active sheet; a refusal's message goes to the test's log first.
inline spreadsheet::Sheet readLogged(const QString& path) {
    try {
        return spreadsheet::readActiveSheet(path);
    } catch (const spreadsheet::WorkbookError& e) {
        qWarning("%s", qPrintable(e.message()));
        throw;
    }
}

inline QString copyTo(const QString& source, const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(source, path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

// The uncompressed content of every entry of a zip file.
inline QMap<QString, QByteArray> entries(const QString& path) {
    QMap<QString, QByteArray> out;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            continue;
        QByteArray data(qsizetype(st.size), '\0');
        if (zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0)) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        out.insert(QString::fromUtf8(st.name), data);
    }
    zip_discard(z);
    return out;
}

// Exports into a copy and checks that only the sheet, the styles and (for a calculation chain)
// the package lists changed; every other part is byte for byte the same.
inline void checkUntouchedParts(const QString& source, const QTemporaryDir& dir) {
    const QString path = copyTo(source, dir, "copy-" + QFileInfo(source).fileName());
    QVERIFY(!path.isEmpty());
    const QMap<QString, QByteArray> before = entries(path);
    const spreadsheet::Sheet original = spreadsheet::readActiveSheet(path);
    {
        spreadsheet::ExportWorkbook book = spreadsheet::ExportWorkbook::open(path);
        book.clearContents(2, 2);
        book.setText(1, 1, "导出");
        book.setNumberFormat(1, 2, "@");
        book.setNumber(1, 2, 7);
        book.setColumnWidth(3, 15);
        book.save();
    }
    const QMap<QString, QByteArray> after = entries(path);
    const bool hadCalcChain = before.contains("xl/calcChain.xml");
    QVERIFY(!after.contains("xl/calcChain.xml"));
    int sheetsChanged = 0;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == "xl/calcChain.xml")
            continue;
        QVERIFY2(after.contains(it.key()), qPrintable(it.key()));
        if (after.value(it.key()) == it.value())
            continue;
        if (it.key().startsWith("xl/worksheets/") && it.key().endsWith(".xml"))
            ++sheetsChanged;
        else
            QVERIFY2(it.key().endsWith("styles.xml") ||
                         (hadCalcChain &&
                          (it.key() == "[Content_Types].xml" || it.key().endsWith("workbook.xml.rels"))),
                     qPrintable(it.key() + " changed"));
    }
    QCOMPARE(sheetsChanged, 1);
    QCOMPARE(after.size(), before.size() - (hadCalcChain ? 1 : 0));

    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(path);
    QCOMPARE(sheet.text(1, 1), QStringLiteral("导出"));
    QCOMPARE(sheet.text(1, 2), QStringLiteral("7"));
    QVERIFY(sheet.isEmpty(2, 1));
    // Everything outside the cleared range reads as before.
    for (int r = 1; r <= original.lastRow(); ++r)
        for (int c = 1; c <= original.lastColumn(); ++c)
            if (r > 2 || c > 2)
                QCOMPARE(sheet.text(r, c), original.text(r, c));
}
