#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

// The reader batch import from 借阅人员批量录入.xlsx (or a legacy .xls) in the
// data folder: read the file, validate every row against the register and
// against the file's own rows, say how many readers it holds, then append
// them all in one transaction. No widgets: the reader panel shows the busy
// notices, the refusal or the question and re-queries its grid.
class ReaderImport {
public:
    struct Row {
        int sheetRow = 0;
        QString card;
        QString name;
        QString sex;
        QString phone;
        QString address;
    };

    explicit ReaderImport(QString dataDir);

    // Reads the active sheet. Returns "" when it holds data, else the
    // no-data message. Throws spreadsheet::WorkbookError when the file is
    // missing or unreadable.
    QString read();
    // Validates the rows read, in file order: the card is five characters,
    // held by no stored reader (Readers::CheckReaderDuplicate, the register's
    // one duplicate test) and by no earlier row of the file. Returns "" or the
    // message that refuses the first bad row. Throws DatabaseError.
    QString validate(QSqlDatabase db) const;

    QString confirmation() const;
    int readerCount() const { return int(m_rows.size()); }
    const std::vector<Row>& rows() const { return m_rows; }
    QString fileName() const { return m_fileName; }

    // Appends the readers numbered on from the highest stored 序号, in one
    // transaction. Another desk may have added one of the cards since the
    // validation: the rows are checked again first, and then the refusal is
    // returned and nothing is written. Returns "" when the readers are
    // written. Throws DatabaseError; then nothing is written.
    QString append(QSqlDatabase db) const;

    static QString endMessage() { return QStringLiteral("     导入结束！"); }
    static QString checkingNotice() { return QStringLiteral("系统正在进行阅览证重号检测，请稍侯……"); }
    static QString writingNotice() { return QStringLiteral("系统正为您导入到数据库，请稍侯……"); }

private:
    QString check(QSqlDatabase db) const;
    QString m_dataDir;
    QString m_fileName;
    std::vector<Row> m_rows;
};
