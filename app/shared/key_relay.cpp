/*
 * A zero-sized child of the host takes the focus between two pages while a HeldKeys on it records
 * the typing. start() shows and focuses it; then either the focusChanged handler or settle() finds
 * the next focused widget and passes the keys on. The holder's visibility is the only state flag:
 * not hidden means holding.
 */
#include "shared/key_relay.h"

#include <QApplication>
#include <QWidget>

KeyRelay::KeyRelay(QWidget* host) : QObject(host), holder_(new QWidget(host)) {
    holder_->setObjectName(QStringLiteral("keyRelay"));
    holder_->setGeometry(0, 0, 0, 0);
    holder_->hide();
    // Made before the policy below is set, because its constructor gives the holder
    // Qt::StrongFocus.
    held_ = new HeldKeys(holder_);
    // Given the focus only by start(): never a stop of Tab or of a click.
    holder_->setFocusPolicy(Qt::NoFocus);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old == holder_ && now != nullptr && now != holder_ && isHolding()) passTo(now);
    });
}

bool KeyRelay::isHolding() const { return !holder_->isHidden(); }

void KeyRelay::start(std::vector<HeldKeys::Key> keys, QWidget* leaving) {
    const QWidget* focused = holder_->window()->focusWidget();
    const bool hadFocus =
        focused != nullptr && (focused == leaving || leaving->isAncestorOf(focused));
    if (!hadFocus && keys.empty()) return;
    held_->add(std::move(keys));
    // Shown before setFocus(), since a hidden widget cannot take the focus.
    holder_->show();
    holder_->setFocus(Qt::OtherFocusReason);
}

void KeyRelay::settle() {
    if (!isHolding()) return;
    QWidget* focused = holder_->window()->focusWidget();
    if (focused != nullptr && focused != holder_) return passTo(focused);
    held_->drop();
    // Cleared before hiding, since Qt moves the focus of a widget being hidden on to the next in
    // the tab chain.
    holder_->clearFocus();
    holder_->hide();
}

void KeyRelay::passTo(QWidget* field) {
    std::vector<HeldKeys::Key> keys = held_->take();
    // Ends the holding, so a later settle() returns at once.
    holder_->hide();
    HeldKeys::send(field, keys);
}
