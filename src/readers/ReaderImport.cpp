#include "readers/ReaderImport.h"

#include "common/Messages.h"
#include "db/Dialect.h"
#include "folder/Workbooks.h"
#include "readers/Readers.h"
#include "rules/Numbering.h"
#include "rules/ReaderCard.h"
#include "spreadsheet/Workbook.h"

#include <QHash>

ReaderImport::ReaderImport(QString dataDir) : m_dataDir(std::move(dataDir)) {}

Verdict ReaderImport::read() {
    m_rows.clear();
    return m_sheet.read(Workbooks::readerImportPath(m_dataDir),
                        [this](const spreadsheet::Sheet& sheet, int row) {
                            m_rows.push_back({row, sheet.text(row, 1), sheet.text(row, 2), sheet.text(row, 3),
                                              sheet.text(row, 4), sheet.text(row, 5)});
                            return Verdict::ok();
                        });
}

Verdict ReaderImport::validate(QSqlDatabase db) const {
    Transaction snapshot(db); // one view of the register for the whole pass; nothing is written
    return check(db);
}

Verdict ReaderImport::check(QSqlDatabase db) const {
    const Readers readers(db);
    QHash<QString, int> rowOfCard; // the file's own cards, for a card given twice
    for (const Row& row : m_rows) {
        if (!ReaderCard::isCard(row.card))
            return Verdict::refuse(Messages::importCardNotFive(fileName(), row.sheetRow));
        if (const std::optional<QString> holder = readers.holderOfCard(row.card))
            return Verdict::refuse(Messages::importCardHeld(fileName(), row.sheetRow, *holder));
        const auto earlier = rowOfCard.constFind(Dialect::foldedCode(row.card));
        if (earlier != rowOfCard.constEnd())
            return Verdict::refuse(Messages::importCardTwice(fileName(), row.sheetRow, earlier.value()));
        rowOfCard.insert(Dialect::foldedCode(row.card), row.sheetRow);
    }
    return Verdict::ok();
}

Verdict ReaderImport::append(QSqlDatabase db) const {
    NumberedAppend append(db, QStringLiteral("用户数据"),
                          {QStringLiteral("阅览证"), QStringLiteral("姓名"), QStringLiteral("性别"),
                           QStringLiteral("联系电话"), QStringLiteral("地址")});
    if (Verdict checked = check(db); !checked.done())
        return checked;
    for (const Row& row : m_rows)
        append.add({row.card, SheetImport::valueOrNull(row.name), SheetImport::valueOrNull(row.sex),
                    SheetImport::valueOrNull(row.phone), SheetImport::valueOrNull(row.address)});
    append.commit();
    return Verdict::ok();
}
