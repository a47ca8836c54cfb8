#pragma once

#include "ui/FormTable.h"

#include <QGroupBox>

class QLabel;
class QPushButton;

// Frame18, the book import notice: a frame of the main window, above every
// panel. It names the folder and the workbook that the import reads, and
// stays until its 确定 (Command19) is pressed, whatever panel is shown
// meanwhile. It grows downwards when the folder's name needs more lines than
// the layout gives the text, so that no line is cut off or lies under 确定.
//
// The form's names: m_text is Label38, m_ok is Command19.
class ImportNotice : public QGroupBox {
    Q_OBJECT
public:
    explicit ImportNotice(QWidget* parent);

    // The notice's controls and where they sit: the text with its least
    // height and 确定 at its least top.
    static const FormTable::Table& controls();

    // Shows the notice for the import workbook at `path`.
    void showFor(const QString& path);

    QPushButton* okButton() const { return m_ok; }
    QLabel* text() const { return m_text; }

protected:
    // A change of the window's scale fits the text anew.
    bool event(QEvent* event) override;

private:
    // Sizes the text to its lines and puts 确定 beneath them.
    void fit();

    QLabel* m_text;
    QPushButton* m_ok;
};
