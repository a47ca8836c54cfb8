#include "ui/Controls.h"

#include "ui/Layout.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Controls {

namespace {
template <class W> W* setUp(W* widget, const QString& name, int left, int top, int width, int height,
                            const QFont& font) {
    widget->setObjectName(name);
    Layout::place(widget, left, top, width, height);
    if (font != QFont())
        widget->setFont(font);
    return widget;
}
} // namespace

QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                 int height) {
    auto* box = setUp(new QGroupBox(caption, parent), name, left, top, width, height, QFont());
    box->setFlat(false);
    // Frames are opaque: a panel covers what lies beneath it.
    box->setAutoFillBackground(true);
    return box;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
              int height, const QFont& font) {
    auto* l = setUp(new QLabel(caption, parent), name, left, top, width, height, font);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                    int height, const QFont& font) {
    auto* b = setUp(new QPushButton(caption, parent), name, left, top, width, height, font);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, int left, int top, int width, int height,
                    const QFont& font) {
    return setUp(new QLineEdit(parent), name, left, top, width, height, font);
}

QPlainTextEdit* multiLineEdit(QWidget* parent, const QString& name, int left, int top, int width, int height,
                              const QFont& font) {
    auto* edit = setUp(new QPlainTextEdit(parent), name, left, top, width, height, font);
    edit->setTabChangesFocus(true);
    return edit;
}

void labelFor(QLabel* label, QWidget* box) {
    label->setBuddy(box);
    box->setAccessibleName(label->text().simplified());
}

void scannerInput(QLineEdit* box) {
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

void colourButton(QPushButton* button) { Layout::setBackground(button, Layout::fromWindowsColor(Layout::buttonColor)); }

} // namespace Controls
