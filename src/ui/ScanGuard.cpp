/*
 * Filters every key and click of the application to tell a scanner's bursts from a person's typing
 * and to route each scan. eventFilter judges a key only at the control it goes to and hands it to
 * keyPress or keyRelease. keyPress feeds printable characters to m_burst and holds them in m_held
 * unless the control takes codes; an Enter that closes a burst goes to scanned. Held keys wait for
 * releaseHeld, which the timer, a person's key, a new burst or a click calls. beginBurst snapshots
 * the box in m_before so restoreBox can undo keys typed before the scan showed itself.
 */
#include "ui/ScanGuard.h"

#include "common/Messages.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <utility>

namespace {

// Dynamic property names: the first marks a box that takes codes; the other two keep, on a message
// box, its own text and the codes named in it so far.
const char* const takesCodesProperty = "folivantTakesCodes";
const char* const messageTextProperty = "folivantMessageText";
const char* const notTakenProperty = "folivantCodesNotTaken";
// The object name by which noticeOf finds the notice it made before in a window, so a window's
// notice is reused.
const QString noticeName = QStringLiteral("scanNotice");

// What an area does with the scans that reach it (ScanGuard::useScans).
class ScanUse : public QObject {
public:
    // Parented to the area, so it lives as long as the area does and useOf finds it among the
    // area's children.
    ScanUse(QWidget* area, std::function<void(const QString&)> use) : QObject(area), m_use(std::move(use)) {}
    std::function<void(const QString&)> m_use;
};

// Walks from the target up through its parents and returns the first use found among a widget's
// children; an empty function when there is none, which scanned tests as false.
std::function<void(const QString&)> useOf(QWidget* target) {
    for (QWidget* widget = target; widget; widget = widget->parentWidget()) {
        for (QObject* child : widget->children())
            if (auto* use = dynamic_cast<ScanUse*>(child))
                return use->m_use;
        // The walk stops at the control's own window, so a use set on a window beneath never
        // serves a dialog over it.
        if (widget->isWindow())
            break;
    }
    return {};
}

// Where a key sent to no window goes: as the window system gives it, to the
// keyboard grabber, the open popup or the focus of the active window.
QWidget* keyReceiver() {
    if (QWidget* grabber = QWidget::keyboardGrabber())
        return grabber;
    // A popup with no focused child takes the key itself.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

// A key that only changes the others (Shift, Ctrl …): no part of a burst, nor its end.
bool isModifierOnly(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// Ctrl, Alt or Meta makes a shortcut rather than typing; Shift is not counted, so a scan's
// capitals still type.
bool withCommandModifier(const QKeyEvent* event) {
    return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// A key that types a character, as a scanner's keys do.
bool typesCharacter(const QKeyEvent* event) {
    const QString text = event->text();
    // Only the first character is tested; a tab or backspace is not printable, so it counts as a
    // person's key and breaks the burst.
    return !text.isEmpty() && text.at(0).isPrint() && !withCommandModifier(event);
}

bool isEnter(const QKeyEvent* event) {
    // Both Return and the keypad's Enter can close a scan.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !withCommandModifier(event);
}

// A box the keyboard types into. A text only to be read (the manual) is none:
// a scan there is named as one where nothing takes codes.
bool isBox(const QWidget* widget) {
    // A combo box that cannot be edited is chosen from, not typed into, so it counts as no box.
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(widget))
        return !rich->isReadOnly();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// The box's caption as its accessible name gives it, without a closing colon.
QString boxName(const QWidget* box) {
    QString name = box->accessibleName().simplified();
    // Colons are chopped repeatedly, full-width or ASCII, so a caption "Name:" gives "Name".
    while (name.endsWith(QStringLiteral("：")) || name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

// Matches a release to a held press by the most specific identity either carries: the native scan
// code if either has one, else the Qt key, else the text; with both scan codes 0 and both keys 65,
// they match by key.
bool sameKey(int key, quint32 scanCode, const QString& text, const QKeyEvent* other) {
    if (scanCode != 0 || other->nativeScanCode() != 0)
        return scanCode == other->nativeScanCode();
    if (key != 0 || other->key() != 0)
        return key == other->key();
    return text == other->text();
}

// With make, creates the window's notice on first need; without it, returns null when none was
// made.
QLabel* noticeOf(QWidget* window, bool make) {
    auto* notice = window->findChild<QLabel*>(noticeName, Qt::FindDirectChildrenOnly);
    if (notice || !make)
        return notice;
    notice = new QLabel(window);
    notice->setObjectName(noticeName);
    notice->setWordWrap(true);
    // Clicks pass through the notice to the control beneath, and still reach the filter, which
    // hides it.
    notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    notice->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffe1; color: #ff0000; border: 1px solid #c08000; padding: 2px 4px; }"));
    return notice;
}

// The notices on show in any window, so hideNotices can hide them all; a QPointer turns null when
// its label is destroyed.
QList<QPointer<QLabel>>& noticesShown() {
    static QList<QPointer<QLabel>> shown;
    return shown;
}

} // namespace

ScanGuard::ScanGuard(QObject* parent) : QObject(parent) {
    m_releaseTimer.setSingleShot(true);
    // Fires once, a little after the longest gap a burst allows: if no character has come by then,
    // the held keys cannot be a scan's. With a 30 ms gap it waits 35 ms.
    m_releaseTimer.setInterval(int(ScanBurst::longestGapMs) + 5);
    connect(&m_releaseTimer, &QTimer::timeout, this, &ScanGuard::releaseHeld);
}

void ScanGuard::install() {
    // The static pointer turns null if the guard is destroyed with qApp, so a later application
    // gets a guard of its own; with no application, nothing is installed.
    static QPointer<ScanGuard> guard;
    if (guard || !qApp)
        return;
    guard = new ScanGuard(qApp);
    qApp->installEventFilter(guard);
}

void ScanGuard::takeCodes(QWidget* box) {
    box->setProperty(takesCodesProperty, true);
}

bool ScanGuard::takesCodes(const QWidget* widget) {
    return widget && widget->property(takesCodesProperty).toBool();
}

void ScanGuard::useScans(QWidget* area, std::function<void(const QString&)> use) {
    // Calling again for the same area adds another ScanUse; useOf returns whichever comes first
    // among the area's children.
    new ScanUse(area, std::move(use));
}

bool ScanGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key is judged once, at the control it goes to: not at the window
        // that hands it on, nor again as it goes on to the parents of a
        // control that leaves it, nor when typed again.
        if (m_replaying.contains(event))
            return false;
        // A key first reaches the QWindow, which is no widget; remembering it marks the next
        // delivery of that event, to the widget, as the one to judge.
        if (watched->isWindowType()) {
            m_handedOn = event;
            return false;
        }
        // std::exchange clears the mark whatever follows, so it never matches a later event.
        const bool handedOn = std::exchange(m_handedOn, nullptr) == event;
        // Without a window handing it on, only the widget keyReceiver names judges the key;
        // parents it propagates to are skipped.
        if (!watched->isWidgetType() || (!handedOn && watched != keyReceiver()))
            return false;
        // Returning true for a held key's release keeps a release from reaching the control before
        // its replayed press.
        if (event->type() == QEvent::KeyRelease)
            return keyRelease(static_cast<QKeyEvent*>(event));
        return keyPress(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    }
    case QEvent::MouseButtonPress:
        // Keys typed before a click arrive before it.
        releaseHeld();
        // The click itself goes on; only the notices are hidden.
        hideNotices();
        return false;
    default:
        return false;
    }
}

bool ScanGuard::keyPress(QWidget* target, QKeyEvent* event) {
    // Modifier keys neither start, join nor break a burst.
    if (isModifierOnly(event))
        return false;
    const ulong time = event->timestamp();
    // Only stamped, printable, non-repeating keys can belong to a scan; a held-down key's repeats
    // count as a person's.
    if (time != 0 && !event->isAutoRepeat() && typesCharacter(event)) {
        // A character too late for the burst, or aimed at another control, starts a new burst,
        // which first types what was held for the old one.
        if (!m_burst.follows(qint64(time)) || target != m_target)
            beginBurst(target);
        m_burst.character(event->text(), qint64(time));
        // A box that takes codes gets each character at once; nothing is held.
        if (takesCodes(target))
            return false;
        // The event's parts are kept by value so replay can build a new event from them.
        m_held.append({event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                       event->nativeModifiers(), event->text(), time});
        // Restarted on each character, so it fires only once the characters stop coming.
        m_releaseTimer.start();
        return true;
    }
    // Only an Enter at the burst's own control, for which m_burst.enter gives a code, ends a scan;
    // any other Enter falls through as a person's.
    if (time != 0 && isEnter(event) && target == m_target) {
        if (const std::optional<QString> code = m_burst.enter(qint64(time)))
            return scanned(target, *code);
    }
    // A person's key: what was held back comes first.
    releaseHeld();
    m_burst.breakOff();
    hideNotices();
    return false;
}

bool ScanGuard::keyRelease(QKeyEvent* event) {
    // The first unreleased match is marked, so a key pressed twice in a burst pairs each release
    // with one press in turn.
    for (HeldKey& held : m_held) {
        if (!held.released && sameKey(held.key, held.scanCode, held.text, event)) {
            held.released = true;
            return true;
        }
    }
    return false;
}

void ScanGuard::beginBurst(QWidget* target) {
    // Held keys belong to the old control, so they are typed before m_target changes.
    releaseHeld();
    hideNotices();
    m_burst.breakOff();
    m_target = target;
    // Reset first: a control that is no box, or a box that takes codes, keeps an empty snapshot,
    // and restoreBox then does nothing.
    m_before = BoxState{};
    if (!isBox(target) || takesCodes(target))
        return;
    m_before.box = target;
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        m_before.text = line->text();
        m_before.cursor = line->cursorPosition();
    } else if (auto* day = qobject_cast<QDateTimeEdit*>(target)) {
        m_before.value = day->dateTime();
    } else if (auto* number = qobject_cast<QSpinBox*>(target)) {
        m_before.value = number->value();
    } else if (auto* amount = qobject_cast<QDoubleSpinBox*>(target)) {
        m_before.value = amount->value();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        m_before.text = plain->toPlainText();
        m_before.cursor = plain->textCursor().position();
    } else if (auto* rich = qobject_cast<QTextEdit*>(target)) {
        // Rich text is kept as HTML so its formatting comes back with it.
        m_before.text = rich->toHtml();
        m_before.cursor = rich->textCursor().position();
    } else if (auto* combo = qobject_cast<QComboBox*>(target)) {
        m_before.text = combo->currentText();
    }
}

void ScanGuard::restoreBox() {
    QWidget* target = m_before.box;
    // Only a box that still exists and that held keys were actually typed into (releaseHeld sets
    // typedInto) is put back.
    if (!target || !m_before.typedInto)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        line->setText(m_before.text);
        line->setCursorPosition(m_before.cursor);
    } else if (auto* day = qobject_cast<QDateTimeEdit*>(target)) {
        day->setDateTime(m_before.value.toDateTime());
    } else if (auto* number = qobject_cast<QSpinBox*>(target)) {
        number->setValue(m_before.value.toInt());
    } else if (auto* amount = qobject_cast<QDoubleSpinBox*>(target)) {
        amount->setValue(m_before.value.toDouble());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        plain->setPlainText(m_before.text);
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(qMin(m_before.cursor, int(m_before.text.size())));
        plain->setTextCursor(cursor);
    } else if (auto* rich = qobject_cast<QTextEdit*>(target)) {
        rich->setHtml(m_before.text);
    } else if (auto* combo = qobject_cast<QComboBox*>(target)) {
        combo->setEditText(m_before.text);
    }
    // Cleared so a second call changes nothing.
    m_before.typedInto = false;
}

bool ScanGuard::scanned(QWidget* target, const QString& code) {
    // The scan's characters go nowhere else.
    m_held.clear();
    m_releaseTimer.stop();
    if (takesCodes(target))
        return false; // typed into the box, and its Enter too
    // Keys that reached the box before the burst showed itself are taken back.
    restoreBox();
    // Cleared so the next character, whatever its timing, starts a new burst.
    m_target = nullptr;
    // Tested first, by the control's window, so a scan in any part of a message box never reaches
    // it and its Enter never presses a button.
    if (auto* box = qobject_cast<QMessageBox*>(target->window())) {
        noteInMessageBox(box, code);
        return true;
    }
    if (isBox(target)) {
        showNotice(target, Messages::scanNotTakenByBox(code, boxName(target)));
        return true;
    }
    if (const std::function<void(const QString&)> use = useOf(target)) {
        use(code);
        return true;
    }
    showNotice(target, Messages::scanNotTakenHere(code));
    return true;
}

void ScanGuard::noteInMessageBox(QMessageBox* box, const QString& code) {
    // An empty list marks the box's first code: its own text is saved and the close handler
    // connected, once per box.
    QStringList codes = box->property(notTakenProperty).toStringList();
    if (codes.isEmpty()) {
        box->setProperty(messageTextProperty, box->text());
        // Once the box is closed and its handler has put the keyboard back
        // (into the scan box), the codes are named beside it.
        const QPointer<QWidget> owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        connect(box, &QDialog::finished, this, [this, box, owner] {
            const QStringList notTaken = box->property(notTakenProperty).toStringList();
            // Deferred to the event loop so the focus set after the box closes has settled before
            // the notice is placed.
            QTimer::singleShot(0, this, [notTaken, owner] {
                // With no owner window, the application's focus control is used.
                QWidget* focus = owner ? owner->focusWidget() : QApplication::focusWidget();
                if (focus)
                    showNotice(focus, Messages::scansNotTakenAfterBox(notTaken));
            });
        });
    }
    codes << code;
    box->setProperty(notTakenProperty, codes);
    // Rebuilt from the saved text each time, so after two codes the box shows its own text, a
    // blank line, then one sentence naming both.
    box->setText(box->property(messageTextProperty).toString() + QStringLiteral("\n\n") +
                 Messages::scansNotTakenInBox(codes));
}

void ScanGuard::releaseHeld() {
    m_releaseTimer.stop();
    if (m_held.isEmpty())
        return;
    // Emptied before typing, so a call made while these keys are typed finds nothing to release.
    const QList<HeldKey> keys = std::exchange(m_held, {});
    const QPointer<QWidget> target = m_target;
    // If the burst's control is gone, the held keys are dropped.
    if (!target)
        return;
    if (m_before.box == target)
        m_before.typedInto = true;
    for (const HeldKey& key : keys) {
        // Tested before every event, since typing a key may destroy the control.
        if (target)
            replay(target, QEvent::KeyPress, key);
        // A release is replayed only if the key was let go while held; otherwise its real release
        // comes later and passes keyRelease unmatched.
        if (target && key.released)
            replay(target, QEvent::KeyRelease, key);
    }
}

void ScanGuard::replay(QWidget* target, QEvent::Type type, const HeldKey& key) {
    QKeyEvent event(type, key.key, key.modifiers, key.scanCode, key.virtualKey, key.nativeModifiers,
                    key.text);
    // The original time stamp is kept.
    event.setTimestamp(key.time);
    // Registered only while it is delivered, so eventFilter lets the replayed event through
    // instead of holding it again.
    m_replaying.insert(&event);
    QCoreApplication::sendEvent(target, &event);
    m_replaying.remove(&event);
}

void ScanGuard::showNotice(QWidget* anchor, const QString& text) {
    QWidget* window = anchor->window();
    QLabel* notice = noticeOf(window, true);
    notice->setText(text);
    const int margin = 4;
    // One line when the window is wide enough, else as wide as the window.
    const int wanted = notice->fontMetrics().horizontalAdvance(text) + 16;
    // At least as wide as the control, at most the window less its margins: window 600, text 700
    // gives 592, wrapped to more lines.
    const int width = qMin(window->width() - 2 * margin, qMax(anchor->width(), wanted));
    notice->setFixedWidth(width);
    // The height follows the width, so every wrapped line shows.
    notice->setFixedHeight(notice->heightForWidth(width));
    const int height = notice->height();
    // Beneath the control; a tall one (a grid) holds it inside, at its foot;
    // a short one at the window's foot has it above.
    QPoint at = anchor->mapTo(window, QPoint(0, anchor->height() + 2));
    if (at.y() + height > window->height()) {
        // A control more than twice the notice's height holds it inside, 2 pixels above its foot.
        if (anchor->height() > 2 * height)
            at = anchor->mapTo(window, QPoint(2, anchor->height() - height - 2));
        else
            at = anchor->mapTo(window, QPoint(0, -height - 2));
    }
    // Clamped so the notice stays inside the window.
    at.setX(qBound(margin, at.x(), window->width() - width - margin));
    at.setY(qBound(0, at.y(), qMax(0, window->height() - height)));
    notice->move(at);
    notice->raise();
    notice->show();
    // Labels destroyed since are pruned, and none is listed twice.
    noticesShown().removeAll(nullptr);
    if (!noticesShown().contains(notice))
        noticesShown().append(notice);
}

void ScanGuard::hideNotices() {
    for (const QPointer<QLabel>& notice : std::as_const(noticesShown()))
        if (notice)
            notice->hide();
    // The labels stay on their windows for reuse; only the list is emptied.
    noticesShown().clear();
}
