#include "catalogue/CatalogueImport.h"

#include "catalogue/Catalogue.h"
#include "data/Database.h"
#include "data/Dates.h"
#include "data/Workbooks.h"
#include "spreadsheet/Workbook.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <cmath>

namespace {

QVariant valueOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

} // namespace

CatalogueImport::CatalogueImport(QString dataDir) : m_dataDir(std::move(dataDir)) {}

qint64 CatalogueImport::copiesOf(const QString& text) {
    // The leading number of the text, as a spreadsheet macro's Val() reads it:
    // blanks, a sign, digits, a fraction and an exponent; anything after is ignored.
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto blank = [&] { return i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')); };
    while (blank())
        ++i;
    QString number;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        number += text[i++];
    bool digits = false;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        number += text[i++];
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        number += text[i++];
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i + 1 < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            exponent += text[j++];
        bool expDigits = false;
        while (j < n && text[j] >= QLatin1Char('0') && text[j] <= QLatin1Char('9')) {
            exponent += text[j++];
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    const double value = number.toDouble();
    if (!(value >= 1))
        return 0;
    if (value >= 1e15)
        return qint64(1e15);
    return qint64(std::floor(value));
}

QString CatalogueImport::read() {
    const QString path = Workbooks::catalogueImportPath(m_dataDir);
    m_fileName = QFileInfo(path).fileName();
    m_rows.clear();
    m_records = 0;
    const spreadsheet::Sheet sheet = spreadsheet::readActiveSheet(path);

    if (sheet.isEmpty(2, 1))
        return m_fileName + QStringLiteral("文件中没有实存的数据，此次导入结束！");

    for (int row = 2; !sheet.isEmpty(row, 1); ++row) {
        Row r;
        r.sheetRow = row;
        r.barcode = sheet.text(row, 1);
        if (r.barcode.size() == 5) {
            m_rows.clear();
            m_records = 0;
            return QStringLiteral("在“") + m_fileName + QStringLiteral("”文件的第") + QString::number(row) +
                   QStringLiteral("行中发现条形码号为5位的数据，5位数据为阅览证号的专用数位，请改成非5位。");
        }
        const qint64 copies = sheet.isEmpty(row, 5) ? 1 : copiesOf(sheet.text(row, 5));
        if (copies > maxCopiesPerRow) {
            m_rows.clear();
            m_records = 0;
            return QStringLiteral("在“") + m_fileName + QStringLiteral("”文件的第") + QString::number(row) +
                   QStringLiteral("行中发现数量为") + sheet.text(row, 5) +
                   QStringLiteral("的数据，每行最多") + QString::number(maxCopiesPerRow) +
                   QStringLiteral("本，请改正。");
        }
        r.copies = int(copies);
        r.title = Catalogue::withoutTitleMarks(sheet.text(row, 2));
        r.price = sheet.text(row, 3);
        r.owner = sheet.text(row, 4);
        m_records += r.copies;
        m_rows.push_back(std::move(r));
    }
    return {};
}

QString CatalogueImport::confirmation() const {
    return m_fileName + QStringLiteral("文件中检索到共有") + QString::number(m_records) +
           QStringLiteral("条记录，是否确定导入？（是/否）");
}

void CatalogueImport::append(QSqlDatabase db) const {
    Transaction transaction(db);
    transaction.serialiseNumbering(QStringLiteral("图书目录"));
    qint64 number = Sql::scalar(db, QStringLiteral("SELECT MAX(序号) FROM 图书目录")).toLongLong() + 1;
    const QString today = Dates::toStored(Dates::today());
    QSqlQuery insert = Sql::prepare(
        db,
        QStringLiteral(
            "INSERT INTO 图书目录 (序号, 条形码, 书名, 金额, 所有者, 录入日期) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const Row& row : m_rows) {
        const QString title = QStringLiteral("《") + row.title + QStringLiteral("》");
        const QVariant price = valueOrNull(row.price);
        const QVariant owner = valueOrNull(row.owner);
        for (int copy = 0; copy < row.copies; ++copy) {
            insert.bindValue(0, number++);
            insert.bindValue(1, row.barcode);
            insert.bindValue(2, title);
            insert.bindValue(3, price);
            insert.bindValue(4, owner);
            insert.bindValue(5, today);
            Sql::exec(insert);
        }
    }
    transaction.commit();
}
