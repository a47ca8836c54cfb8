#pragma once

#include "catalogue/Catalogue.h"
#include "rules/CopyMarks.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QGroupBox>
#include <functional>

class DataGrid;
class ImportNotice;
class QLineEdit;
class QMenu;
class QPushButton;

// Frame2, the catalogue panel: the list of copies and the entry form.
//
// The form's names of what is here (the controls keep them as objectName):
//   m_barcode, m_title, m_price, m_owner   Text1(0), Text1(1), Text1(2), Text1(3)
//   m_grid                                 MSHFlexGrid1
//   findBarcode                            Text1_KeyPress(0, Enter)
//   showClickedBook                        MSHFlexGrid1_Click
//   addBook, changeBook                    Command1_Click (新增), Command2_Click (修改)
//   deleteBook, clearCatalogue             Command5_Click (删除), Command7_Click (清空)
//   showImportNotice                       Command12_Click (导入)
//   importBooks                            Command19_Click (确定 on the import notice, Frame18)
//   exportCatalogue                        Command14_Click (导出)
//   showMarkMenu, markCopy                 标记, and the mark chosen on its menu
class CataloguePanel : public QGroupBox {
    Q_OBJECT
public:
    CataloguePanel(const PanelContext& context, QWidget* parent);

    // The grid's part of opening the panel from the menu: bind the grid to
    // the catalogue, newest first, and select and highlight the newest record.
    void loadGrid();

    // Enter in the barcode box: shows the copy that carries the barcode.
    void findBarcode();
    void showClickedBook();
    void addBook();
    void changeBook();
    void deleteBook();
    void clearCatalogue();
    void showImportNotice();
    void importBooks();
    void exportCatalogue();
    // 标记: the menu of marks for the copy of the current row, its mark checked.
    void showMarkMenu();
    // Marks the copy of the current row, on the shelf, as lost or damaged,
    // or removes its mark; a copy out or changed meanwhile is refused.
    void markCopy(CopyMarks::Mark mark);
    QMenu* markMenu() const { return m_markMenu; }

    // Frame18, the book import notice, a frame of the main window.
    void setImportNotice(ImportNotice* notice) { m_importNotice = notice; }

    // Re-runs the grid's statement; the current row and the rows in view stay.
    void requery();

    // What ends the program after the first record of an empty catalogue;
    // closing the main window unless replaced.
    void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }

    QLineEdit* barcodeBox() const { return m_barcode; }
    QLineEdit* titleBox() const { return m_title; }
    QLineEdit* priceBox() const { return m_price; }
    DataGrid* grid() const { return m_grid; }

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

private:
    Catalogue::Entry entry() const;
    // The record a grid row shows, with its key.
    Catalogue::Record shownRecord(int row) const;
    // After an action found the record shown changed by another desk: says
    // so, reads the grid anew and leaves no row current, to be picked again.
    void showChangedMeanwhile(const QString& message);
    // Fills the four boxes from a grid row, titles without their marks.
    void fillBoxesFromRow(int row);
    void selectAndHighlight(int row);
    // Re-runs the grid's statement before a handler selects a row of its own.
    void requeryForNewSelection();
    void pause();
    void makeMarkMenu();
    // The mark the grid shows for a row.
    CopyMarks::Mark shownMark(int row) const;

    PanelContext m_context;
    Catalogue m_catalogue;
    std::function<void()> m_endProgram;
    ImportNotice* m_importNotice = nullptr;
    QLineEdit* m_barcode;
    QLineEdit* m_title;
    QLineEdit* m_price;
    QLineEdit* m_owner;
    DataGrid* m_grid;
    QPushButton* m_markButton;
    QMenu* m_markMenu = nullptr;
};
