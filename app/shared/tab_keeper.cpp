/*
 * Installs an event filter that takes plain Tab and Shift+Tab presses before the widget sees them,
 * as long as a callback agrees.
 */
#include "shared/tab_keeper.h"

#include <QEvent>
#include <QKeyEvent>
#include <utility>

namespace {

class TabKeeper : public QObject {
public:
    TabKeeper(QWidget* widget, std::function<bool()> keep)
        : QObject(widget), keep_(std::move(keep)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Shift and the keypad flag are ignored, so Shift+Tab still asks keep_, while Ctrl+Tab
        // passes on unasked.
        const Qt::KeyboardModifiers others =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (!tab || others != Qt::NoModifier || !keep_()) return false;
        key->accept();
        return true;
    }

private:
    std::function<bool()> keep_;
};

}  // namespace

void keepTabWhen(QWidget* widget, std::function<bool()> keep) {
    // The widget is the filter's parent and deletes it.
    new TabKeeper(widget, std::move(keep));
}
