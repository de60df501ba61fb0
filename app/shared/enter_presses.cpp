/*
 * Turns Enter and Return into a click through an event filter that is a child of its button and so
 * is deleted with it.
 */
#include "shared/enter_presses.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

class EnterPresses : public QObject {
public:
    explicit EnterPresses(QAbstractButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, which is masked out; with Ctrl, Shift or Alt
        // held the key passes on.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        key->accept();
        // A disabled button is not clicked, yet the key is still consumed.
        if (button_->isEnabled()) button_->click();
        return true;
    }

private:
    QAbstractButton* button_;
};

}  // namespace

void pressOnEnter(QAbstractButton* button) { new EnterPresses(button); }
