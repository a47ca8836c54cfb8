#pragma once

#include "DatabaseFixture.h"
#include "ScriptedMessages.h"
#include "app/MainWindow.h"

#include <memory>

class QLineEdit;
class QWidget;

// The database fixture with the real window over it, with a pause of 0 and
// scripted messages, or the window's own message boxes.
class FormFixture : public DatabaseFixture {
public:
    enum class Boxes { Scripted, Real };
    explicit FormFixture(Boxes boxes = Boxes::Scripted);
    ~FormFixture();

    MainWindow& form() { return *m_form; }
    ScriptedMessages messages; // unused with the real message boxes

    // A second window on the same data folder, as after a restart, with the
    // settings as they are then.
    void restart();
    Settings& settings() { return m_context.settings; }

    template <class W = QWidget> W* find(const QString& name) const {
        W* widget = m_form->findChild<W*>(name);
        if (!widget)
            qFatal("no control named %s", qPrintable(name));
        return widget;
    }
    // Types the text into the box key by key, any character.
    static void type(QWidget* box, const QString& text);
    // Types the text into the box and presses Enter.
    static void typeAndEnter(QLineEdit* box, const QString& text);
    // Clicks the control's name at the centre of the part of it that is shown
    // on the window: a press and release sent to the window at that point, so
    // a control covered by another or cut off by its box fails as it fails a
    // person.
    void click(const QString& controlName);
    void clickAt(QWidget* control, Qt::MouseButton button = Qt::LeftButton);
    // Where the control is shown: its rectangle in window coordinates, cut to
    // the boxes of its containers; empty when nothing of it is shown.
    QRect shownRect(QWidget* control) const;
    // The widget a click at this window point reaches.
    QWidget* widgetAt(QPoint windowPoint) const;
    // Chooses the menu command named, clicked where the menu bar shows it.
    void trigger(const QString& actionName);
    // Chooses 界面缩放 `percent` (0: the desktop's) on its menu.
    void chooseScale(int percent);

private:
    PanelContext m_context;
    Boxes m_boxes;
    std::unique_ptr<MainWindow> m_form;
};
