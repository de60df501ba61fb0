/*
 * Corrects a menu's position at the moment it is shown. An event filter, owned by the menu and so
 * gone with it, compares the menu's rectangle with the anchor's window in global coordinates and
 * moves it if needed.
 */
#include "shared/menu_in_window.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {

class MenuInsideWindow : public QObject {
public:
    MenuInsideWindow(QMenu* menu, QWidget* anchor) : QObject(menu), anchor_(anchor) {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The anchor may be destroyed before the menu; the menu then keeps the position it was
        // given.
        if (event->type() == QEvent::Show && anchor_ != nullptr) {
            auto* menu = static_cast<QMenu*>(watched);
            QWidget* window = anchor_->window();
            const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
            QRect placed = menu->geometry();
            if (placed.right() > area.right()) placed.moveRight(area.right());
            // Tested after the right edge, so a menu wider than the window keeps its left side in
            // view.
            if (placed.left() < area.left()) placed.moveLeft(area.left());
            if (placed.bottom() > area.bottom()) {
                // Above the button, else as low as the window allows.
                const int above = anchor_->mapToGlobal(QPoint(0, 0)).y() - placed.height();
                placed.moveTop(above >= area.top() ? above : area.bottom() - placed.height());
            }
            if (placed.top() < area.top()) placed.moveTop(area.top());
            if (placed.topLeft() != menu->pos()) menu->move(placed.topLeft());
        }
        // The event is only observed; returning true would keep the menu from handling its own
        // Show.
        return false;
    }

private:
    QPointer<QWidget> anchor_;
};

}  // namespace

void keepMenuInsideWindow(QMenu* menu, QWidget* anchor) { new MenuInsideWindow(menu, anchor); }
