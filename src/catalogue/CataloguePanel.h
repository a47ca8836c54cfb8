#pragma once

#include "catalogue/Catalogue.h"
#include "ui/PanelContext.h"

#include <QGroupBox>
#include <functional>

class DataGrid;
class ImportNotice;
class QLineEdit;
class QPushButton;

// Frame2, the catalogue panel: the list of copies and the entry form.
class CataloguePanel : public QGroupBox {
    Q_OBJECT
public:
    CataloguePanel(const PanelContext& context, QWidget* parent);

    // The grid's part of opening the panel from the menu: bind the grid to
    // the catalogue, newest first, and select and highlight the newest record.
    void loadGrid();

    // A key typed in Text1(index); setting keyAscii to 0 cancels the key.
    void Text1_KeyPress(int index, int& keyAscii);
    void MSHFlexGrid1_Click();
    void Command1_Click();  // 新增
    void Command2_Click();  // 修改
    void Command5_Click();  // 删除
    void Command7_Click();  // 清空
    void Command12_Click(); // 导入: shows the book import notice
    void Command19_Click(); // 确定 on the book import notice: runs the import
    void Command14_Click(); // 导出

    // Frame18, the book import notice, a frame of the main window.
    void setImportNotice(ImportNotice* notice) { m_importNotice = notice; }

    // Re-runs the grid's statement; the current row and the rows in view stay.
    void requery();

    // What ends the program after the first record of an empty catalogue;
    // closing the main window unless replaced.
    void setEndProgram(std::function<void()> endProgram) { m_endProgram = std::move(endProgram); }

    QLineEdit* box(int index) const { return m_text1[index]; } // Text1(0) .. Text1(3)
    DataGrid* grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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

    PanelContext m_context;
    Catalogue m_catalogue;
    std::function<void()> m_endProgram;
    ImportNotice* m_importNotice = nullptr;
    QLineEdit* m_text1[4];
    QPushButton* m_command1;  // 新增
    QPushButton* m_command2;  // 修改
    QPushButton* m_command5;  // 删除
    QPushButton* m_command7;  // 清空
    QPushButton* m_command12; // 导入
    QPushButton* m_command14; // 导出
    DataGrid* m_grid;
};
