/*
 * Loads reader rows from the import workbook, checks them, and appends them to 用户数据 as one batch.
 * read() copies six cells per sheet row into m_rows through SheetImport's row callback. validate()
 * and append() both run check() over those rows: validate() inside a transaction that writes
 * nothing, and append() again with its NumberedAppend open, so a card another desk added in
 * between is still caught. check() also fills the category name-to-ID map that append() turns into
 * 类别ID values, so read() must come first.
 */
#include "readers/ReaderImport.h"

#include "common/Messages.h"
#include "db/Dialect.h"
#include "db/Sql.h"
#include "folder/Workbooks.h"
#include "readers/Readers.h"
#include "rules/Numbering.h"
#include "rules/ReaderCard.h"
#include "spreadsheet/Workbook.h"

#include <QHash>
#include <QSqlQuery>

ReaderImport::ReaderImport(QString dataDir) : m_dataDir(std::move(dataDir)) {}

Verdict ReaderImport::read() {
    // Emptied first so that reading a second time does not keep the earlier rows.
    m_rows.clear();
    return m_sheet.read(
        Workbooks::readerImportPath(m_dataDir), [this](const spreadsheet::Sheet& sheet, int row) {
            // Columns 1 to 6 give card, name, sex, phone, address and category. Only the category
            // is trimmed here, because it is matched against stored category names.
            m_rows.push_back({row, sheet.text(row, 1), sheet.text(row, 2), sheet.text(row, 3),
                              sheet.text(row, 4), sheet.text(row, 5), sheet.text(row, 6).trimmed()});
            // Every row is accepted while reading; the checks against the register come later, in
            // check().
            return Verdict::ok();
        });
}

Verdict ReaderImport::validate(QSqlDatabase db) const {
    Transaction snapshot(db); // one view of the register for the whole pass; nothing is written
    QHash<QString, qint64> categories;
    return check(db, categories);
}

Verdict ReaderImport::check(QSqlDatabase db, QHash<QString, qint64>& categories) const {
    // Held for share until the append ends: a category named cannot be
    // removed while readers are given it.
    categories.clear();
    QSqlQuery stored =
        Sql::run(db, QStringLiteral("SELECT 名称, ID FROM 读者类别") + Dialect::of(db).holdRowsRead());
    while (stored.next())
        categories.insert(Sql::textOf(stored.value(0)), stored.value(1).toLongLong());
    // Released before the per-row card lookups run their own statements.
    stored.finish();
    const Readers readers(db);
    QHash<QString, int> rowOfCard; // the file's own cards, for a card given twice
    for (const Row& row : m_rows) {
        if (!ReaderCard::isCard(row.card))
            return Verdict::refuse(Messages::importCardNotFive(fileName(), row.sheetRow));
        if (const std::optional<QString> holder = readers.holderOfCard(row.card))
            return Verdict::refuse(Messages::importCardHeld(fileName(), row.sheetRow, *holder));
        // Within the file, cards are compared folded. If sheet rows 4 and 9 fold to the same card,
        // row 9 is refused with a message naming row 4.
        const auto earlier = rowOfCard.constFind(Dialect::foldedCode(row.card));
        if (earlier != rowOfCard.constEnd())
            return Verdict::refuse(Messages::importCardTwice(fileName(), row.sheetRow, earlier.value()));
        rowOfCard.insert(Dialect::foldedCode(row.card), row.sheetRow);
        // An empty category means the default and passes; a named one must equal a stored 名称
        // exactly.
        if (!row.category.isEmpty() && !categories.contains(row.category))
            return Verdict::refuse(Messages::importCategoryUnknown(fileName(), row.sheetRow, row.category));
    }
    return Verdict::ok();
}

Verdict ReaderImport::append(QSqlDatabase db) const {
    NumberedAppend append(db, QStringLiteral("用户数据"),
                          {QStringLiteral("阅览证"), QStringLiteral("姓名"), QStringLiteral("性别"),
                           QStringLiteral("联系电话"), QStringLiteral("地址"), QStringLiteral("类别ID")});
    QHash<QString, qint64> categories;
    // Checked again because rows may have become duplicates since validate(); a refusal returns
    // before any add.
    if (Verdict checked = check(db, categories); !checked.done())
        return checked;
    // Text fields go through SheetImport::valueOrNull. An empty category becomes a null integer
    // 类别ID, otherwise the ID check() found for its name.
    for (const Row& row : m_rows)
        append.add({row.card, SheetImport::valueOrNull(row.name), SheetImport::valueOrNull(row.sex),
                    SheetImport::valueOrNull(row.phone), SheetImport::valueOrNull(row.address),
                    row.category.isEmpty() ? QVariant(QMetaType(QMetaType::LongLong))
                                           : QVariant(categories.value(row.category))});
    append.commit(OperationLog::Entry(OperationLog::Kind::ReadersImported)
                      .says(Messages::logReadersImported(fileName(), append.added())));
    return Verdict::ok();
}
