/*
 * Stores a widget's look as a dynamic property that the style sheet's selectors match. The setters
 * share one helper, which skips unchanged values and restyles only widgets already polished. Card
 * and divider use the same property, so marking a frame as one replaces the other.
 */
#include "ui/theme/app_style_roles.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

void setAndRepolish(QWidget* widget, const char* name, const QVariant& value) {
    if (!widget) return;
    if (widget->property(name) == value) return;
    widget->setProperty(name, value);
    // A widget not yet polished reads its role when it is, at its first showing: polishing it
    // now too would style every new card, row and divider twice.
    if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
    // Qt does not match property selectors again when a property changes, so the widget is
    // restyled by hand.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

const char* variantName(AppButtonVariant variant) {
    switch (variant) {
        case AppButtonVariant::filled:
            // No style sheet rule names this value, so the plain QPushButton look applies.
            return "filled";
        case AppButtonVariant::tonal:
            return "tonal";
        case AppButtonVariant::outlined:
            return "outlined";
        case AppButtonVariant::text:
            return "text";
        case AppButtonVariant::chip:
            return "chip";
    }
    return "filled";
}

}  // namespace

void setButtonVariant(QWidget* button, AppButtonVariant variant) {
    setAndRepolish(button, kAppVariantProperty, QString::fromLatin1(variantName(variant)));
    // Set by name, since QWidget has no setCheckable.
    if (button && variant == AppButtonVariant::chip) button->setProperty("checkable", true);
}

void markAsCard(QWidget* frame) { setAndRepolish(frame, kAppRoleProperty, QStringLiteral("card")); }
// An invalid QVariant removes the dynamic property, whichever role it held.
void unmarkAsCard(QWidget* frame) { setAndRepolish(frame, kAppRoleProperty, QVariant()); }

void markAsDivider(QWidget* frame) {
    setAndRepolish(frame, kAppRoleProperty, QStringLiteral("divider"));
}

void setInputError(QWidget* field, bool hasError) {
    setAndRepolish(field, kAppErrorProperty,
                   hasError ? QStringLiteral("true") : QStringLiteral("false"));
}

bool inputHasError(const QWidget* field) {
    // A field never marked yields an empty string, so it has no error.
    return field && field->property(kAppErrorProperty).toString() == QLatin1String("true");
}
