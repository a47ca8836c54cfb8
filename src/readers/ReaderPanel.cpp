/*
 * Builds the reader panel's widgets and runs its register handlers. controls() is a layout table
 * that FormTable::build turns into child widgets, filling the member pointers and wiring the
 * buttons and the grid click to the handlers in its last column. The category combo holds 默认 at
 * index 0 with no data, followed by each stored category carrying its ID; typedReader,
 * showCategory and loadCategories all rely on that layout. After the shown grid columns, hidden
 * ones carry ID and 类别ID, read back by changeReader and categoryOfRow. Handlers call Readers
 * inside guarded, re-read the grid after a write, and rebuild the combo when a category has gone.
 */
#include "readers/ReaderPanel.h"

#include "common/Messages.h"
#include "db/Sql.h"
#include "rules/LendingRules.h"
#include "ui/DataGrid.h"
#include "ui/Guard.h"
#include "ui/MessageService.h"
#include "ui/Pause.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

// A function-local static, built on its first call and shared by every panel afterwards.
const FormTable::Table& ReaderPanel::controls() {
    using namespace FormTable;
    using P = ReaderPanel;
    constexpr Font text = songti(12);
    constexpr Font button = heiti(10.5, true);
    // clang-format off
    static const Table table{
        // name          kind          in         left   top  width height caption   font    use
        {"Frame9",       Panel,        "",         120,    0, 11535, 5535},
        {"Frame10",      Frame,        "",         120,  120,  2895, 5295},
        {"Label21",      Caption,      "Frame10",  120,  360,   855,  255, QT_TRANSLATE_NOOP("ReaderPanel", "姓  名"), text},
        {"Text5",        ScannerBox,   "Frame10",  960,  240,  1815,  405, "",       text,   &P::m_name},
        {"Label20",      Caption,      "Frame10",  120,  840,   855,  255, QT_TRANSLATE_NOOP("ReaderPanel", "阅览证"), text},
        {"Text4",        CodeBox,      "Frame10",  960,  720,  1815,  405, "",       text,   &P::m_card},
        {"Label22",      Caption,      "Frame10",  120, 1320,   855,  255, QT_TRANSLATE_NOOP("ReaderPanel", "性  别"), text},
        {"Text6",        ScannerBox,   "Frame10",  960, 1200,  1815,  405, "",       text,   &P::m_sex},
        {"Label23",      Caption,      "Frame10",  120, 1800,   855,  255, QT_TRANSLATE_NOOP("ReaderPanel", "电  话"), text},
        {"Text7",        ScannerBox,   "Frame10",  960, 1680,  1815,  405, "",       text,   &P::m_phone},
        {"Label24",      Caption,      "Frame10",  120, 2280,   855,  255, QT_TRANSLATE_NOOP("ReaderPanel", "住  址"), text},
        {"Text8",        TextArea,     "Frame10",  960, 2160,  1815, 2145, "",       text,   &P::m_address},
        {"Command3",     Button,       "Frame10",  120, 2760,   735,  375, QT_TRANSLATE_NOOP("ReaderPanel", "新增"),   button, &P::addReader},
        {"Command4",     Button,       "Frame10",  120, 3240,   735,  375, QT_TRANSLATE_NOOP("ReaderPanel", "修改"),   button, &P::changeReader},
        {"Command6",     Button,       "Frame10",  120, 3720,   735,  375, QT_TRANSLATE_NOOP("ReaderPanel", "清空"),   button, &P::clearReaders},
        {"Command13",    ColourButton, "Frame10",  120, 4200,   735,  375, QT_TRANSLATE_NOOP("ReaderPanel", "导入"),   button, &P::importReaders},
        {"Command20",    ColourButton, "Frame10",  120, 4680,   735,  375, QT_TRANSLATE_NOOP("ReaderPanel", "导出"),   button, &P::exportReaders},
        // After the Parts' controls in the order of Tab, under the address.
        {"categoryLabel", Caption,     "Frame10",  960, 4395,  1815,  255, QT_TRANSLATE_NOOP("ReaderPanel", "读者类别"), text},
        {"categoryBox",  ComboBox,     "Frame10",  960, 4680,  1815,  405, "",       text,   &P::m_category},
        {"MSHFlexGrid3", Grid,         "",        3120,  240,  8295, 5130, "",       {},     {&P::m_grid, &P::showClickedReader}},
    };
    // clang-format on
    return table;
}

ReaderPanel::ReaderPanel(const PanelContext& context, QWidget* parent)
    : QGroupBox(parent), m_context(context), m_readers(context.db) {
    // Must run before the lines below, since it sets m_grid, m_category and the boxes through the
    // member pointers in the table.
    FormTable::build(this, controls());
    m_grid->setConnection(context.db);
    // The combo box and the grid are left out; only the five text boxes select on focus.
    for (QWidget* box : std::initializer_list<QWidget*>{m_name, m_card, m_sex, m_phone, m_address})
        box->installEventFilter(this);
    // Gives the combo its data-less default entry until loadGrid reads the stored categories.
    m_category->addItem(QCoreApplication::translate("ReaderPanel", "默认"));
}

bool ReaderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Covers both kinds of box the panel watches; any other object is left alone.
        const auto selectAll = [watched] {
            if (auto* line = qobject_cast<QLineEdit*>(watched))
                line->selectAll();
            else if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
                text->selectAll();
        };
        selectAll();
        // A click places the cursor after the focus arrives: select again once it has.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, this, selectAll);
    }
    // Handed on to the base class, so this filter only adds the selection and does not itself stop
    // the focus event.
    return QGroupBox::eventFilter(watched, event);
}

void ReaderPanel::emptyBoxes() {
    m_card->clear();
    m_name->clear();
    m_sex->clear();
    m_phone->clear();
    m_address->clear();
    // Index 0 is 默认, the entry without data.
    m_category->setCurrentIndex(0);
    m_name->setFocus();
}

void ReaderPanel::loadCategories() {
    // The ID chosen before the rebuild; it is invalid while 默认 is chosen.
    const QVariant chosen = m_category->currentData();
    const QList<ReaderCategory> categories = LendingRules::categories(m_context.db);
    m_category->clear();
    // First the default, whichever category it is: a reader given it has no category of its own.
    m_category->addItem(QCoreApplication::translate("ReaderPanel", "默认"));
    for (const ReaderCategory& category : categories)
        m_category->addItem(category.name, category.id);
    // findData gives -1 when the chosen category is no longer stored, so max falls back to 默认. For
    // example, ID 7 deleted at another desk leaves findData at -1 and the index at 0.
    m_category->setCurrentIndex(std::max(0, m_category->findData(chosen)));
}

void ReaderPanel::showCategory(const std::optional<qint64>& category) {
    // A reader with no stored category shows 默认.
    if (!category) {
        m_category->setCurrentIndex(0);
        return;
    }
    if (m_category->findData(*category) < 0)
        loadCategories(); // added since the list was read
    // If the ID is still not found after the reload, 默认 is shown rather than the previous choice.
    m_category->setCurrentIndex(std::max(0, m_category->findData(*category)));
}

std::optional<qint64> ReaderPanel::categoryOfRow(int row) const {
    // gridStatement selects the shown columns, then ID, then 类别ID. With the six columns of
    // gridColumns shown, ID sits at index 6 and 类别ID at 7; a null 类别ID means the default.
    const QVariant category = m_grid->value(row, m_grid->columnCountShown() + 1);
    return category.isNull() ? std::nullopt : std::optional<qint64>(category.toLongLong());
}

void ReaderPanel::loadGrid() {
    guarded(*m_context.messages, [&] {
        // Statement and columns are set on each load, the rows are read, and then the combo is
        // rebuilt so it lists categories added since the last load.
        m_grid->setStatement(Readers::gridStatement());
        m_grid->setColumns(Readers::gridColumns());
        m_grid->refresh();
        loadCategories();
    });
}

Readers::Reader ReaderPanel::typedReader() const {
    // The 默认 entry has no data, so an invalid value maps to no category.
    const QVariant category = m_category->currentData();
    return {m_card->text(),
            m_name->text(),
            m_sex->text(),
            m_phone->text(),
            m_address->toPlainText(),
            category.isValid() ? std::optional<qint64>(category.toLongLong()) : std::nullopt};
}

void ReaderPanel::showClickedReader() {
    guarded(*m_context.messages, [&] {
        // The grid is re-read first, and the current row is then taken from it.
        m_grid->refresh();
        const int row = m_grid->currentRow();
        // Row 0 counts as no reader chosen, and the boxes are left as they are.
        if (row == 0)
            return;
        using enum Readers::GridColumn;
        const Columns::Table<Readers::GridColumn>& columns = Readers::gridColumns();
        // Cells are found through gridColumns, so the boxes follow that table's column positions.
        m_card->setText(m_grid->text(row, columns.at(Card)));
        m_name->setText(m_grid->text(row, columns.at(Name)));
        m_sex->setText(m_grid->text(row, columns.at(Sex)));
        m_phone->setText(m_grid->text(row, columns.at(Phone)));
        m_address->setPlainText(m_grid->text(row, columns.at(Address)));
        // The hidden 类别ID cell picks the combo entry, reloading the list if the ID is new to it.
        showCategory(categoryOfRow(row));
        m_grid->highlightRow(row);
    });
}

void ReaderPanel::addReader() {
    MessageService& messages = *m_context.messages;
    QString action = Messages::actionAddReader();
    guarded(messages, action, [&] {
        // Readers::add does every check and the write in one transaction; the panel only reports
        // the result.
        const Readers::Result result = m_readers.add(typedReader());
        action = Messages::actionReadReaders(); // written: what can fail now is the re-reading
        if (!result.done()) {
            messages.inform(result.message);
            // A category removed elsewhere is dropped from the combo so it cannot be picked again.
            if (result.outcome == Readers::Outcome::CategoryGone)
                loadCategories();
            return;
        }
        Pause::wait(m_context.settings.pauseMilliseconds);
        m_grid->refresh();
        // Only a successful add empties the boxes; after a refusal the typed values stay for
        // correction.
        emptyBoxes();
    });
}

void ReaderPanel::changeReader() {
    MessageService& messages = *m_context.messages;
    QString action = Messages::actionChangeReader();
    guarded(messages, action, [&] {
        const int row = m_grid->currentRow();
        // Without a chosen row there is no key to change.
        if (row == 0) {
            messages.inform(Messages::chooseReaderToChange());
            return;
        }
        // The reader the row shows, found again by its key.
        Readers::Shown shown;
        // The hidden ID column directly after the shown ones.
        shown.id = m_grid->value(row, m_grid->columnCountShown()).toLongLong();
        using enum Readers::GridColumn;
        const Columns::Table<Readers::GridColumn>& columns = Readers::gridColumns();
        // Cells are read as stored values through textOf, the same conversion Readers::change
        // applies to its re-read row, so an unchanged reader compares equal.
        const auto field = [&](Readers::GridColumn id) {
            return Sql::textOf(m_grid->value(row, columns.at(id)));
        };
        shown.reader = {field(Card),  field(Name),    field(Sex),
                        field(Phone), field(Address), categoryOfRow(row)};
        // change compares shown with the stored row and refuses with ChangedMeanwhile when any
        // field differs.
        const Readers::Result result = m_readers.change(shown, typedReader());
        action = Messages::actionReadReaders(); // written: what can fail now is the re-reading
        if (!result.done()) {
            messages.inform(result.message);
            if (result.outcome == Readers::Outcome::CategoryGone)
                loadCategories();
            // Only a reader changed or gone elsewhere clears the current row; other refusals keep
            // both the row and the typed values.
            if (result.changedMeanwhile) {
                // The list anew, and no row current until one is picked again.
                m_grid->setCurrentIndex(QModelIndex());
                m_grid->refresh();
            }
            return;
        }
        Pause::wait(m_context.settings.pauseMilliseconds);
        m_grid->refresh();
        // The same row stays current after the re-read and is highlighted again.
        m_grid->highlightRow(m_grid->currentRow());
    });
}

void ReaderPanel::clearReaders() {
    MessageService& messages = *m_context.messages;
    QString action = Messages::actionClearReaders();
    guarded(messages, action, [&] {
        // While copies are out the register stays: their loans would name
        // cards no reader holds. Asked again inside the clearing itself.
        if (const qint64 out = m_readers.copiesOut(); out > 0) {
            messages.inform(Messages::readersNotClearedCopiesOut(out));
            return;
        }
        // Declining skips the clearing but still falls through to the pause and the grid re-read
        // below.
        if (messages.ask(Messages::clearReadersQuestion())) {
            const ClearResult cleared = m_readers.clear();
            if (!cleared.done()) {
                messages.inform(cleared.message);
                return;
            }
            // A done result with cleared false means the register was already empty.
            if (!cleared.cleared)
                return; // an empty register: nothing to delete, nothing to show anew
            action = Messages::actionReadReaders(); // written: what can fail now is the re-reading
        }
        // Reached after a clearing or after a declined question.
        Pause::wait(m_context.settings.pauseMilliseconds);
        m_grid->refresh();
    });
}
