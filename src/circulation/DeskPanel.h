#pragma once

#include "circulation/Desk.h"
#include "ui/PanelContext.h"

#include <QGroupBox>

class DataGrid;
class QLabel;
class QLineEdit;

// Frame4, the lending desk: the scan box Text3 with the current reader, the
// last book handled, the operation indicator and the reader's loans.
class DeskPanel : public QGroupBox {
    Q_OBJECT
public:
    DeskPanel(const PanelContext& context, QWidget* parent);

    // Shows the four parts of the desk (they are hidden until the desk is first chosen).
    void showParts();

    // Enter in the scan box runs the desk; other keys go into the box.
    void Text3_KeyPress(int keyAscii);

    // The loans grid shows the reader's open loans kept past this many days in red.
    void setLoanPeriod(int days);

    QString currentReaderCard() const { return m_currentReader.card; }
    QLineEdit* scanBox() const { return m_text3; }
    DataGrid* loansGrid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scan(const QString& code);
    void loadLoans(const QString& readerCard);
    void clearScanBox();
    void afterFailure();
    void showScan(const Desk::Scan& scan);
    void showCopy(const Desk::Copy& copy);
    // No reader is current any more: labels and loans emptied, as at the start.
    void clearReader();

    PanelContext m_context;
    Desk m_desk;
    // The current reader, currentReaderCard with the reader's key.
    Desk::Reader m_currentReader;
    // The action under way, as a failure message names it.
    QString m_action;
    // A lending or return has begun and not yet been shown as done.
    bool m_bookPending = false;
    int m_loanPeriod;

    QGroupBox* m_frame5;
    QGroupBox* m_frame6;
    QGroupBox* m_frame7;
    QGroupBox* m_frame8;
    QLineEdit* m_text3;
    QLabel* m_label28; // card
    QLabel* m_label5;  // name
    QLabel* m_label7;  // sex
    QLabel* m_label11; // barcode
    QLabel* m_label9;  // title
    QLabel* m_label13; // price
    QLabel* m_label15; // lend date
    QLabel* m_label17; // return date
    QLabel* m_label18; // operation word
    QLabel* m_label25; // 左
    QLabel* m_label26; // 右
    DataGrid* m_grid;
};
