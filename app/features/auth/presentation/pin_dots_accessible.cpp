/*
 * Gives marked widgets an accessible interface of their own through a factory registered with Qt.
 * Marking a widget and registering the factory happen in one call, and the factory answers only
 * for widgets that carry the mark.
 */
#include "features/auth/presentation/pin_dots_accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr const char* kPinEntryProperty = "tallymarPinEntry";

class PinEntryAccessible : public QAccessibleWidget {
public:
    explicit PinEntryAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        s.editable = true;
        s.passwordEdit = true;
        return s;
    }

    // With 3 digits typed the value is three bullets; a property not yet set reads as 0 and gives
    // an empty text.
    QString text(QAccessible::Text t) const override {
        // The digits themselves are never told; only as many bullets as were typed.
        if (t == QAccessible::Value)
            return QString(widget()->property(kPinFilledProperty).toInt(), QChar(0x2022));
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* pinEntryFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Null tells Qt to go on looking for another interface for this object.
    if (widget == nullptr || !widget->property(kPinEntryProperty).toBool()) return nullptr;
    return new PinEntryAccessible(widget);
}

}  // namespace

void describePinEntryToAssistiveTechnology(QWidget* dots) {
    // The static is initialised once, so further rows do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(pinEntryFactory);
        return true;
    }();
    (void)installed;
    dots->setProperty(kPinEntryProperty, true);
}
