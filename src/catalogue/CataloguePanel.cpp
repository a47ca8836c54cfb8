/*
 * The catalogue panel. The controls() table drives FormTable::build, which creates the boxes,
 * buttons, grid and mark button and binds each to its member and slot. Each slot reads the boxes
 * or the current grid row and calls Catalogue or CopyMarks. It shows any returned message, then
 * re-reads the grid and selects a row. The work runs inside guarded with an action text. Once the
 * write has happened, the text changes to reading the catalogue, so a later failure is reported as
 * a failed re-read. Grid rows count from 1, newest first, and 0 means there is no current row. The
 * record's key is read from the column right after the shown ones.
 */
#include "catalogue/CataloguePanel.h"

#include "common/Messages.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

// Each entry gives a control's name, kind, parent frame, geometry, caption, font and the member it
// fills and/or the slot it calls. The barcode box is bound to findBarcode and the grid to
// showClickedBook.
const FormTable::Table& CataloguePanel::controls() {
    using namespace FormTable;
    using P = CataloguePanel;
    constexpr Font text = songti(10.5);
    constexpr Font box = songti(9); // the window's font, the boxes' own
    constexpr Font button = heiti(10.5, true);
    // clang-format off
    static const Table table{
        // name          kind          in         left   top  width height caption         font    use
        {"Frame2",       Panel,        "",        -120, -240, 12135, 6015, QT_TRANSLATE_NOOP("CataloguePanel", "图书录入窗口")},
        {"Frame1",       Frame,        "",         240, 4440, 11535, 1335, QT_TRANSLATE_NOOP("CataloguePanel", "图书资料"),     text},
        {"Label1(0)",    Caption,      "Frame1",   120,  480,   735,  375, QT_TRANSLATE_NOOP("CataloguePanel", "条形码"),       text},
        {"Text1(0)",     CodeBox,      "Frame1",   840,  420,  2055,  320, "",             box,    {&P::m_barcode, &P::findBarcode}},
        {"Label1(1)",    Caption,      "Frame1",  3120,  480,   495,  375, QT_TRANSLATE_NOOP("CataloguePanel", "书名"),         text},
        {"Text1(1)",     Box,          "Frame1",  3720,  420,  6495,  320, "",             box,    &P::m_title},
        {"Label1(2)",    Caption,      "Frame1",   120,  960,   735,  255, QT_TRANSLATE_NOOP("CataloguePanel", "金  额"),       text},
        {"Text1(2)",     Box,          "Frame1",   840,  900,  1575,  320, "",             box,    &P::m_price},
        {"Label1(3)",    Caption,      "Frame1",  3120,  960,   975,  255, QT_TRANSLATE_NOOP("CataloguePanel", "所有者"),       text},
        {"Text1(3)",     Box,          "Frame1",  3960,  900,  1575,  320, QT_TRANSLATE_NOOP("CataloguePanel", "图书室"),       box,    &P::m_owner},
        {"Command1",     Button,       "Frame1",  5880,  870,   735,  375, QT_TRANSLATE_NOOP("CataloguePanel", "新增"),         button, &P::addBook},
        {"Command2",     Button,       "Frame1",  6840,  870,   735,  375, QT_TRANSLATE_NOOP("CataloguePanel", "修改"),         button, &P::changeBook},
        {"Command5",     Button,       "Frame1",  7680,  870,   735,  375, QT_TRANSLATE_NOOP("CataloguePanel", "删除"),         button, &P::deleteBook},
        {"Command7",     Button,       "Frame1",  8520,  870,   735,  375, QT_TRANSLATE_NOOP("CataloguePanel", "清空"),         button, &P::clearCatalogue},
        {"Command12",    ColourButton, "Frame1",  9360,  870,   735,  375, QT_TRANSLATE_NOOP("CataloguePanel", "导入"),         button, &P::showImportNotice},
        {"Command14",    ColourButton, "Frame1", 10200,  870,   735,  375, QT_TRANSLATE_NOOP("CataloguePanel", "导出"),         button, &P::exportCatalogue},
        {"MSHFlexGrid1", Grid,         "",         240,  360, 11535, 3975, "",             {},     {&P::m_grid, &P::showClickedBook}},
        // The mark of the copy of the current row (遗失, 损坏, none), chosen on the menu the button opens.
        {"catalogueMark", Button,      "Frame1", 10320,  390,   735,  375, QT_TRANSLATE_NOOP("CataloguePanel", "标记"),         button, {&P::m_markButton, &P::showMarkMenu}},
    };
    // clang-format on
    return table;
}

CataloguePanel::CataloguePanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_catalogue(context.db),
      m_endProgram([this] { window()->close(); }) {
    FormTable::build(this, controls());
    m_grid->setConnection(context.db);
    // The 标记 column stands right of the form's six, where the grid must be
    // scrolled to: a marked copy's row is red, so that it shows at once.
    const int mark = Catalogue::gridColumns().at(Catalogue::GridColumn::Mark);
    // The predicate reads the copy's mark from the grid row itself, so a row turns red or plain on
    // the next refresh after a mark changes.
    m_grid->gridModel()->setRedRows([mark](const GridRows::Row& copy) {
        return CopyMarks::markOf(copy.value(mark)) != CopyMarks::Mark::None;
    });
    makeMarkMenu();
}

// Each action keeps its mark as int data, which showMarkMenu reads back to check the action
// matching the current row. The QActionGroup allows only one checked action at a time. Choosing an
// action calls markCopy with its mark.
void CataloguePanel::makeMarkMenu() {
    using Mark = CopyMarks::Mark;
    struct Choice {
        Mark mark;
        const char* name;
        const char* caption;
    };
    // clang-format off
    static const Choice choices[] = {
        {Mark::None,    "markNone",    QT_TRANSLATE_NOOP("CataloguePanel", "无标记")},
        {Mark::Lost,    "markLost",    QT_TRANSLATE_NOOP("CataloguePanel", "遗失")},
        {Mark::Damaged, "markDamaged", QT_TRANSLATE_NOOP("CataloguePanel", "损坏")},
    };
    // clang-format on
    m_markMenu = new QMenu(this);
    m_markMenu->setObjectName(QStringLiteral("catalogueMarkMenu"));
    auto* group = new QActionGroup(m_markMenu);
    for (const Choice& choice : choices) {
        QAction* action =
            m_markMenu->addAction(QCoreApplication::translate("CataloguePanel", choice.caption));
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        action->setData(int(choice.mark));
        group->addAction(action);
        const Mark mark = choice.mark;
        connect(action, &QAction::triggered, this, [this, mark] { markCopy(mark); });
    }
}

Catalogue::Entry CataloguePanel::entry() const {
    return {m_barcode->text(), m_title->text(), m_price->text(), m_owner->text()};
}

// Gives the values the user sees in the row. change and remove compare them with the stored record
// and refuse when they differ. The key comes from column columnCountShown(), the first one after
// the shown columns.
Catalogue::Record CataloguePanel::shownRecord(int row) const {
    using Sql::textOf;
    Catalogue::Record shown;
    using enum Catalogue::GridColumn;
    const Columns::Table<Catalogue::GridColumn>& columns = Catalogue::gridColumns();
    shown.id = m_grid->value(row, m_grid->columnCountShown()).toLongLong();
    shown.number = m_grid->value(row, columns.at(Number)).toInt();
    shown.barcode = textOf(m_grid->value(row, columns.at(Barcode)));
    shown.title = textOf(m_grid->value(row, columns.at(Title)));
    shown.price = textOf(m_grid->value(row, columns.at(Price)));
    shown.owner = textOf(m_grid->value(row, columns.at(Owner)));
    return shown;
}

void CataloguePanel::showChangedMeanwhile(const QString& message) {
    m_context.messages->inform(message);
    // The current row is dropped so that no stale row stays selected for a second attempt.
    m_grid->setCurrentIndex(QModelIndex());
    requery();
}

void CataloguePanel::fillBoxesFromRow(int row) {
    using enum Catalogue::GridColumn;
    const Columns::Table<Catalogue::GridColumn>& columns = Catalogue::gridColumns();
    m_barcode->setText(m_grid->text(row, columns.at(Barcode)));
    // The title box shows the title without its marks, as Entry expects it.
    m_title->setText(Catalogue::withoutTitleMarks(m_grid->text(row, columns.at(Title))));
    m_price->setText(m_grid->text(row, columns.at(Price)));
    m_owner->setText(m_grid->text(row, columns.at(Owner)));
}

void CataloguePanel::selectAndHighlight(int row) {
    m_grid->selectRow(row);
    m_grid->highlightRow(row);
}

void CataloguePanel::pause() {
    Pause::wait(m_context.settings.pauseMilliseconds);
}

void CataloguePanel::requeryForNewSelection() {
    // The row selected next replaces the current one: the grid need not read
    // down to the old current row again.
    m_grid->setCurrentIndex(QModelIndex());
    m_grid->refresh();
}

void CataloguePanel::requery() {
    // rowAt gives -1 when no row is in view, hence 0. Example: model row 9 at the top gives 10. If
    // row 10 still exists after refresh, model index 9 is scrolled back to the top.
    const int top = m_grid->rowAt(0) + 1; // data row at the top of the view, 0 for none
    m_grid->refresh();
    if (top > 1 && m_grid->hasRow(top))
        m_grid->scrollTo(m_grid->model()->index(top - 1, 0), QAbstractItemView::PositionAtTop);
}

void CataloguePanel::loadGrid() {
    guarded(*m_context.messages, [&] {
        // Statement, count statement and columns must all be set before the first refresh reads
        // the grid.
        m_grid->setStatement(Catalogue::gridStatement());
        m_grid->setCountStatement(Catalogue::gridCountStatement());
        m_grid->setColumns(Catalogue::gridColumns());
        requeryForNewSelection();
        if (m_grid->hasRow(1))
            selectAndHighlight(1);
    });
}

void CataloguePanel::findBarcode() {
    MessageService& messages = *m_context.messages;
    guarded(messages, [&] {
        const std::optional<Catalogue::Record> record = m_catalogue.findBarcode(m_barcode->text());
        // Nothing found: the boxes stay as typed and no message is shown.
        if (!record)
            return;
        m_barcode->setText(record->barcode);
        m_title->setText(Catalogue::withoutTitleMarks(record->title));
        m_price->setText(record->price);
        m_owner->setText(record->owner);
        requeryForNewSelection();
        // Newest first: the copy numbered n is n rows above the last one.
        selectAndHighlight(m_grid->rowCountAll() - record->number + 1);
        messages.inform(Messages::barcodeFound());
    });
}

void CataloguePanel::showClickedBook() {
    guarded(*m_context.messages, [&] {
        // Re-read first so that the boxes take the row's current stored values.
        requery();
        const int row = m_grid->currentRow();
        if (row == 0)
            return;
        fillBoxesFromRow(row);
        m_grid->highlightRow(row);
    });
}

void CataloguePanel::addBook() {
    MessageService& messages = *m_context.messages;
    QString action = Messages::actionAddBook();
    guarded(messages, action, [&] {
        const Catalogue::AddResult result = m_catalogue.add(entry());
        action = Messages::actionReadCatalogue(); // written: what can fail now is the re-reading
        if (!result.done()) {
            messages.inform(result.message);
            return;
        }
        // The owner box keeps its text for the next copy. Row 1 is the new record, because the
        // grid runs newest first.
        for (QLineEdit* box : {m_barcode, m_title, m_price})
            box->clear();
        pause();
        requeryForNewSelection();
        selectAndHighlight(1);
        m_barcode->setFocus();
        if (result.needsRestart()) {
            messages.inform(Messages::restartNeeded());
            if (m_endProgram)
                m_endProgram();
        }
    });
}

void CataloguePanel::changeBook() {
    MessageService& messages = *m_context.messages;
    QString action = Messages::actionChangeBook();
    guarded(messages, action, [&] {
        const int row = m_grid->currentRow();
        if (row == 0)
            return; // no record to change
        const Catalogue::ChangeResult result = m_catalogue.change(shownRecord(row), entry());
        action = Messages::actionReadCatalogue(); // written: what can fail now is the re-reading
        if (result.changedMeanwhile) {
            showChangedMeanwhile(result.message);
            return;
        }
        if (!result.done()) {
            messages.inform(result.message);
            return;
        }
        pause();
        requery();
        // requery keeps the current row and the scroll position, so the changed record stays
        // selected.
        m_grid->highlightRow(m_grid->currentRow());
    });
}

void CataloguePanel::deleteBook() {
    QString action = Messages::actionDeleteBook();
    guarded(*m_context.messages, action, [&] {
        const int row = m_grid->currentRow();
        if (row == 0)
            return; // no record to delete
        // Whatever comes of it, Enter pressed again out of habit must not
        // delete the next row: the focus leaves the button for the grid.
        m_grid->setFocus();
        const Catalogue::DeleteResult result = m_catalogue.remove(shownRecord(row));
        action = Messages::actionReadCatalogue(); // written: what can fail now is the re-reading
        if (result.changedMeanwhile) {
            showChangedMeanwhile(result.message);
            return;
        }
        if (!result.done()) { // out on loan: to be returned first
            m_context.messages->inform(result.message);
            return;
        }
        pause();
        requeryForNewSelection();
        // Example: with 10 records, deleting number 4 leaves 9. Row 9 - 4 + 1 = 6 then holds the
        // record now numbered 4. Deleting number 10 gives 0, which is raised to 1, the new newest.
        if (result.remaining == 0)
            return; // the last record went: an empty grid, the boxes as they were
        // The record that now carries the deleted number; the new newest when the newest went.
        const int shown = qBound(1, result.remaining - result.number + 1, result.remaining);
        selectAndHighlight(shown);
        fillBoxesFromRow(shown);
    });
}

CopyMarks::Mark CataloguePanel::shownMark(int row) const {
    // The mark as the grid shows it. markCopy passes it to CopyMarks::mark together with the
    // chosen mark.
    return CopyMarks::markOf(m_grid->value(row, Catalogue::gridColumns().at(Catalogue::GridColumn::Mark)));
}

void CataloguePanel::showMarkMenu() {
    guarded(*m_context.messages, [&] {
        const int row = m_grid->currentRow();
        if (row == 0)
            return; // no copy to mark
        const CopyMarks::Mark shown = shownMark(row);
        for (QAction* action : m_markMenu->actions())
            action->setChecked(CopyMarks::Mark(action->data().toInt()) == shown);
        // The menu opens under the button's lower left corner.
        m_markMenu->popup(m_markButton->mapToGlobal(QPoint(0, m_markButton->height())));
    });
}

void CataloguePanel::markCopy(CopyMarks::Mark mark) {
    QString action = Messages::actionMarkCopy();
    guarded(*m_context.messages, action, [&] {
        const int row = m_grid->currentRow();
        if (row == 0)
            return;
        const qint64 id = m_grid->value(row, m_grid->columnCountShown()).toLongLong();
        const Verdict result = CopyMarks(m_context.db).mark(id, shownMark(row), mark);
        action = Messages::actionReadCatalogue(); // written: what can fail now is the re-reading
        if (!result.done())
            m_context.messages->inform(result.message);
        // Re-read even after a refusal, so that the grid and its red rows show the stored mark.
        requery();
        m_grid->highlightRow(m_grid->currentRow());
    });
}

void CataloguePanel::clearCatalogue() {
    MessageService& messages = *m_context.messages;
    QString action = Messages::actionClearCatalogue();
    guarded(messages, action, [&] {
        // Even on No the grid is re-read after the pause.
        if (!messages.ask(Messages::clearCatalogueQuestion())) {
            pause();
            requery();
            return;
        }
        if (!m_catalogue.clear().cleared)
            return; // an empty catalogue: nothing deleted, the loan records left alone
        action = Messages::actionReadCatalogue(); // written: what can fail now is the re-reading
        pause();
        requery();
    });
}
