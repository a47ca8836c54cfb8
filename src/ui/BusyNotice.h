#pragma once

#include "ui/FormTable.h"

#include <QFrame>

class QLabel;

// Frame16 with Label35: the notice shown during long imports and exports.
class BusyNotice : public QFrame {
    Q_OBJECT
public:
    explicit BusyNotice(QWidget* parent);

    // The notice's controls and where they sit.
    static const FormTable::Table& controls();

    void showNotice(const QString& text); // shows it and paints it at once
    void hideNotice();
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
};
