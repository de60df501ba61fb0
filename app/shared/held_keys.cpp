/*
 * An event filter on the holder turns key presses into plain records, queued in the order they
 * arrive; handTo() moves the focus to the real field and replays the queue as key events. take()
 * and add() let the queue change hands, so another holder can carry it on, and send() replays any
 * list without touching a queue.
 */
#include "shared/held_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <utility>

HeldKeys::HeldKeys(QWidget* holder, std::function<bool()> when)
    : QObject(holder), holder_(holder), when_(std::move(when)) {
    holder->setFocusPolicy(Qt::StrongFocus);
    holder->installEventFilter(this);
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
    // Releases go on to the holder, since send() makes a release of its own for each press.
    if (watched != holder_ || event->type() != QEvent::KeyPress || (when_ && !when_()))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    keys_.push_back({key->key(), key->modifiers(), key->text()});
    key->accept();
    return true;
}

std::vector<HeldKeys::Key> HeldKeys::take() { return std::exchange(keys_, {}); }

void HeldKeys::add(std::vector<Key> keys) {
    keys_.insert(keys_.end(), std::make_move_iterator(keys.begin()),
                 std::make_move_iterator(keys.end()));
}

void HeldKeys::send(QWidget* field, const std::vector<Key>& keys) {
    // A key may close what it was typed into (Enter on a last match, say).
    const QPointer<QWidget> target(field);
    for (const Key& k : keys) {
        if (!target) return;
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(target, &press);
        if (!target) return;
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(target, &release);
    }
}

void HeldKeys::handTo(QWidget* field) {
    const bool hadFocus = holder_->hasFocus();
    std::vector<Key> keys = take();
    // Held keys alone are reason enough to go on: the field then gets the focus and the keys even
    // though the holder has lost the focus.
    if (!hadFocus && keys.empty()) return;
    field->setFocus(Qt::OtherFocusReason);
    send(field, keys);
}
