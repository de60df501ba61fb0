/*
 * Keeps the wheel from changing a combo box, spin box or slider that has no focus. A single event
 * filter on the application sees events before their receivers do. It adjusts the focus policy
 * when a control is polished, and later sends unfocused wheel events to the surrounding scroll
 * area. The application object must exist before the guard is installed.
 */
#include "shared/scrolling_wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class ScrollingWheelGuard : public QObject {
public:
    explicit ScrollingWheelGuard(QObject* parent) : QObject(parent) {
        // installScrollingWheelGuard looks for this name to avoid a second guard, so both strings
        // must stay equal.
        setObjectName(QStringLiteral("scrollingWheelGuard"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && isWheelGuardedControl(watched)) {
            auto* control = static_cast<QWidget*>(watched);
            // With WheelFocus the wheel itself would focus the control, and the focus test below
            // would then let the event through. Other policies, such as NoFocus, are left alone.
            if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel || !isWheelGuardedControl(watched)) return false;
        auto* control = static_cast<QWidget*>(watched);
        if (control->hasFocus()) return false;
        passToPage(control, static_cast<QWheelEvent*>(event));
        // The control never sees the event, even when no scroll area was found around it.
        return true;
    }

private:
    static void passToPage(QWidget* control, QWheelEvent* wheel) {
        for (QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(up);
            // A scroll bar of a control (a slider inside a slider) is no page.
            if (area == nullptr || isWheelGuardedControl(area)) continue;
            QWidget* viewport = area->viewport();
            // The position must be local to the new receiver: with the viewport's corner at global
            // (100, 200), a wheel at (150, 260) becomes (50, 60).
            const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
            QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(),
                               wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(viewport, &passed);
            return;
        }
    }
};

}  // namespace

// Scroll bars are ruled out first because QScrollBar is itself a QAbstractSlider. Null gives
// false.
bool isWheelGuardedControl(const QObject* object) {
    // Scroll bars are the page's own; they keep the wheel.
    if (qobject_cast<const QScrollBar*>(object) != nullptr) return false;
    return qobject_cast<const QComboBox*>(object) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(object) != nullptr ||
           qobject_cast<const QAbstractSlider*>(object) != nullptr;
}

void installScrollingWheelGuard() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->findChild<QObject*>(QStringLiteral("scrollingWheelGuard"),
                                                   Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    app->installEventFilter(new ScrollingWheelGuard(app));
    // Controls polished before the guard came are brought in line now.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (isWheelGuardedControl(widget) && widget->focusPolicy() == Qt::WheelFocus) {
            widget->setFocusPolicy(Qt::StrongFocus);
        }
    }
}
