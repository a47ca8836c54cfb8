#pragma once

#include "cards/CardSheets.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QGroupBox>
#include <functional>

class DataGrid;
class QLineEdit;
class QPagedPaintDevice;
class QRadioButton;

// 打印借阅证: reader cards for every reader, for the readers chosen in the
// panel's reader grid (a click chooses a row or lets it go), or for a range
// of 序号; and labels for the copies of a 序号 range whose barcode is not an
// ISBN. Each is printed through the system's print dialog or saved as PDF.
// The library's name on the cards is the library's, kept in the database for
// every desk: one typed here is kept there when the cards are printed.
class CardPanel : public QGroupBox {
    Q_OBJECT
public:
    CardPanel(const PanelContext& context, QWidget* parent);

    // Shown by the menu command: the reader grid read anew, nobody chosen.
    void open();

    enum class Output { Printer, Pdf };
    void printCards(Output output);
    void printLabels(Output output);

    DataGrid* readerGrid() const { return m_grid; }
    QLineEdit* libraryBox() const { return m_library; }
    // The card numbers of the rows chosen in the reader grid, top down.
    QStringList chosenCards() const;
    // A card scanned on the panel: its reader is chosen in the reader grid.
    void chooseByCard(const QString& code);

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

private:
    void loadGrid();
    bool gatherCards(QList<ReaderCards::Card>& cards);
    // Asks where (a file, or a printer through the print dialog) and prints there.
    void output(Output output, const QString& title, const QString& fileName, bool cards,
                const std::function<CardSheets::Printed(QPagedPaintDevice&)>& paint,
                const std::function<CardSheets::Printed(const QString&)>& toPdf);

    PanelContext m_context;
    QString m_shownLibrary; // the library's name as read from the database, or as last kept there
    QLineEdit* m_library;
    QRadioButton* m_allReaders;
    QRadioButton* m_chosenReaders;
    QRadioButton* m_readerRange;
    QLineEdit* m_readersFrom;
    QLineEdit* m_readersTo;
    QLineEdit* m_labelsFrom;
    QLineEdit* m_labelsTo;
    DataGrid* m_grid;
};
