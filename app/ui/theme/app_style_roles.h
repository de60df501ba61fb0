#pragma once

class QWidget;

// Roles the application style sheet knows beyond a widget's class. Each setter stores a dynamic
// property and re-polishes the widget, so a role change shows at once.
enum class AppButtonVariant { filled, tonal, outlined, text, chip };

void setButtonVariant(QWidget* button, AppButtonVariant variant);
// Cards: a QFrame drawn in the card colour with the card's border and corners.
void markAsCard(QWidget* frame);
// Back to a plain frame.
void unmarkAsCard(QWidget* frame);
// A thin line in the divider colour.
void markAsDivider(QWidget* frame);
// A text field (line edit, text edit, plain text edit) shown with or without its error
// border.
void setInputError(QWidget* field, bool hasError);
bool inputHasError(const QWidget* field);

// The dynamic properties the style sheet selects on.
inline constexpr const char* kAppVariantProperty = "appVariant";
inline constexpr const char* kAppRoleProperty = "appRole";
inline constexpr const char* kAppErrorProperty = "appError";
