#include "shared/held_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

HeldKeys::HeldKeys(QWidget* holder) : QObject(holder), holder_(holder) {
    holder->setFocusPolicy(Qt::StrongFocus);
    holder->installEventFilter(this);
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != holder_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    keys_.push_back({key->key(), key->modifiers(), key->text()});
    key->accept();
    return true;
}

void HeldKeys::handTo(QWidget* field) {
    const bool hadFocus = holder_->hasFocus();
    std::vector<Key> keys = std::exchange(keys_, {});
    if (!hadFocus && keys.empty()) return;
    field->setFocus(Qt::OtherFocusReason);
    for (const Key& k : keys) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(field, &release);
    }
}
