#pragma once

#include "common/ScanBurst.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariant>
#include <functional>

class QKeyEvent;
class QMessageBox;
class QWidget;

// A scanner types faster than a person. The guard watches every key of the
// application, tells a scan from a person's typing (ScanBurst: characters
// and Enter each within 30 ms of the key before, by the window system's
// time stamps) and sees that a scan is neither lost nor taken as something
// else, wherever the keyboard is when it arrives; every window, panel,
// message box and dialog is covered, those made later too:
//
// - a box that takes codes (takeCodes: the desk's and the stocktake's scan
//   boxes, the boxes whose job is a card or a barcode) gets the scan as it
//   is typed, Enter included;
// - a message box or another dialog is neither closed nor reached by it; a
//   message box names the codes not taken, and once it is closed they are
//   named again beside the box that then has the keyboard;
// - any other box (a setting, a day, a name, a number) is left as it was,
//   and a notice beside it names the code not taken;
// - anything else (a grid, a button) gives the scan to its area's use of
//   codes (useScans), or a notice names the code not taken.
//
// The characters of a possible scan never reach a place that does not take
// codes: each is held back until the guard knows, that is until the next key
// comes too late for a scan or a little more than 30 ms have passed, and is
// then typed as it came. A person's typing there so shows a few hundredths
// of a second late. Keys without a time stamp (sent by the program itself)
// are a person's.
class ScanGuard : public QObject {
    Q_OBJECT
public:
    // Puts the guard over the application's keys; later calls do nothing.
    static void install();

    // The box takes scanned codes.
    static void takeCodes(QWidget* box);
    static bool takesCodes(const QWidget* widget);
    // A scan that arrives while the keyboard is on a control of `area` that
    // is no box goes to `use`.
    static void useScans(QWidget* area, std::function<void(const QString&)> use);
    // One sentence beside `anchor`, in its window, until the next key or click.
    static void showNotice(QWidget* anchor, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScanGuard(QObject* parent);

    // A key held back, and whether it has been let go meanwhile.
    struct HeldKey {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint32 virtualKey;
        quint32 nativeModifiers;
        QString text;
        ulong time;
        bool released = false;
    };
    // A box as it was before the burst's first key, to put back should any
    // of the burst's keys have reached it.
    struct BoxState {
        QPointer<QWidget> box;
        QString text;
        int cursor = 0;
        QVariant value;
        bool typedInto = false;
    };

    bool keyPress(QWidget* target, QKeyEvent* event);
    bool keyRelease(QKeyEvent* event);
    // A scan that ended with Enter at `target`: true when the Enter is taken
    // here (the scan went anywhere but into a box that takes codes).
    bool scanned(QWidget* target, const QString& code);
    void noteInMessageBox(QMessageBox* box, const QString& code);
    void beginBurst(QWidget* target);
    void restoreBox();
    // Types the keys held back into their place, as they came.
    void releaseHeld();
    void replay(QWidget* target, QEvent::Type type, const HeldKey& key);
    static void hideNotices();

    ScanBurst m_burst;
    QPointer<QWidget> m_target; // where the burst's keys go
    BoxState m_before;
    QList<HeldKey> m_held;
    QTimer m_releaseTimer;
    QSet<const QEvent*> m_replaying;    // the keys being typed again now
    const QEvent* m_handedOn = nullptr; // a key that a window hands on to its control
};
