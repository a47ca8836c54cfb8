#pragma once

#include "circulation/Desk.h"
#include "circulation/RepeatGuard.h"
#include "ui/FormTable.h"
#include "ui/PanelContext.h"

#include <QElapsedTimer>
#include <QGroupBox>

class DataGrid;
class QLabel;
class QLineEdit;
class QCheckBox;
class QPushButton;

// Frame4, the lending desk: the scan box with the current reader, the last
// book handled, the operation indicator and the reader's loans.
//
// The form's names of what is here (the controls keep them as objectName):
//   m_scanLine, m_bookDetails, m_operation, m_loansFrame   Frame5, Frame6, Frame7, Frame8
//   m_scanBox                                             Text3
//   m_readerCard, m_readerName, m_readerSex               Label28, Label5, Label7
//   m_readerState                                         deskReaderState (why nobody is current)
//   m_barcode, m_title, m_price                           Label11, Label9, Label13
//   m_lentOn, m_returnedOn                                Label15 (出借日期), Label17 (入库日期)
//   m_operationWord, m_lendMark, m_returnMark             Label18, Label25 (左), Label26 (右)
//   m_grid                                                MSHFlexGrid2
//   onScan                                                Text3_KeyPress(Enter)
class DeskPanel : public QGroupBox {
    Q_OBJECT
public:
    DeskPanel(const PanelContext& context, QWidget* parent);

    // Shows the four parts of the desk (they are hidden until the desk is first chosen).
    void showParts();

    // Enter in the scan box runs the desk on the code typed; other keys go into the box.
    void onScan();

    // 续借 (the button and F6), 遗失 and 损坏: on the loan chosen in the
    // loans grid, or when none is, on the loan of the book shown last; 损坏
    // on the book just taken back.
    void renewLoan();
    void markLost();
    void markDamaged();
    // 只还书 switched on or off.
    void toggleReturnOnly();
    // 撤销 (the button, Ctrl+Z): takes back this desk's last lend, return,
    // renewal or lost mark not yet taken back, up to the last undoDepth.
    void undoLast();
    static constexpr int undoDepth = 20;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    QString currentReaderCard() const { return m_currentReader.card; }
    QLineEdit* scanBox() const { return m_scanBox; }
    DataGrid* loansGrid() const { return m_grid; }

    // The panel's controls and where they sit.
    static const FormTable::Table& controls();

private:
    void scan(const QString& code);
    void loadLoans(const QString& readerCard);
    void clearScanBox();
    void afterFailure();
    void showScan(const Desk::Scan& scan);
    void showCopy(const Desk::Copy& copy);
    void clearBook();
    void showCategory(const Desk::Reader& reader);
    // The reader's loans read anew, and the category line with the copies
    // held moved by `heldChange`.
    void refreshReader(int heldChange);
    void chooseLoan();
    std::optional<Desk::SeenLoan> loanToActOn() const;
    // loanToActOn(), or, with none, the desk says so.
    std::optional<Desk::SeenLoan> chosenLoan();
    void showLoanAction(const Desk::Result& done, const QString& word);
    void offerFound(const Desk::Scan& scan);
    void returnFromHolder(const QString& code);
    void remember(const Desk::Result& done);
    // No reader is current any more: labels and loans emptied, as at the
    // start, and the desk says why.
    void clearReader(const QString& why);

    PanelContext m_context;
    Desk m_desk;
    // The current reader, currentReaderCard with the reader's key.
    Desk::Reader m_currentReader;
    // The action under way, as a failure message names it.
    QString m_action;
    // A lending or return has begun and not yet been shown as done.
    bool m_bookPending = false;
    // The row of the loans grid the librarian chose since the loans were read; 0 for none.
    int m_chosenLoan = 0;
    // The copy just taken back, which 损坏 marks; 0 for none.
    qint64 m_justReturned = 0;
    // Barcodes read again a moment after they wrote are not acted on.
    RepeatGuard m_repeats;
    QElapsedTimer m_clock;
    // 只还书: every barcode scanned is returned, whoever holds it; cards are ignored.
    bool m_returnOnly = false;
    // This desk's actions that 撤销 can take back, the newest last.
    QList<Desk::Result> m_undoable;

    QGroupBox* m_scanLine;
    QGroupBox* m_bookDetails;
    QGroupBox* m_operation;
    QGroupBox* m_loansFrame;
    QLineEdit* m_scanBox;
    QLabel* m_readerCard;
    QLabel* m_readerName;
    QLabel* m_readerSex;
    QLabel* m_readerState;
    QLabel* m_readerCategory;
    QLabel* m_dueOn;
    QPushButton* m_damaged;
    QPushButton* m_renew;
    QPushButton* m_lost;
    QPushButton* m_undo;
    QCheckBox* m_returnOnlyBox;
    QLabel* m_returnOnlyShown;
    QLabel* m_barcode;
    QLabel* m_title;
    QLabel* m_price;
    QLabel* m_lentOn;
    QLabel* m_returnedOn;
    QLabel* m_operationWord;
    QLabel* m_lendMark;
    QLabel* m_returnMark;
    DataGrid* m_grid;
};
