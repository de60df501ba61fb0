/*
 * Passes each text change through a digit filter and keeps the echo mode in step with the eye
 * icon. textChanged leads to filter(), which rewrites the text only when something has to go.
 */
#include "features/staff/presentation/pin_field.h"

#include <QAction>
#include <QEvent>

#include "shared/app_icon.h"

PinField::PinField(const AppColorScheme& colors, QWidget* parent)
    : QLineEdit(parent), iconColor_(colors.onSurfaceVariant) {
    setEchoMode(QLineEdit::Password);
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    addAction(appIcon(AppIcon::lock, iconColor_, 20), QLineEdit::LeadingPosition);
    eye_ = addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(eye_, &QAction::triggered, this, [this] { setShown(!shown_); });
    connect(this, &QLineEdit::textChanged, this, [this] { filter(); });
    refreshEye();
}

QString PinField::digitsOnly(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
        // Testing after each character stops the loop at eight digits, so "123456789" gives
        // "12345678".
        if (out.size() == kMaxDigits) break;
    }
    return out;
}

void PinField::setShown(bool shown) {
    shown_ = shown;
    setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    refreshEye();
}

void PinField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        refreshEye();
    }
}

void PinField::filter() {
    if (filtering_) return;
    const QString current = text();
    const QString digits = digitsOnly(current);
    // setText() clears the undo history, so text that is already clean is left alone.
    if (digits == current) return;
    // The cursor keeps its place among the digits that stay.
    const int cursor = digitsOnly(current.left(cursorPosition())).size();
    // setText() emits textChanged, which enters filter() again before it returns; the flag ends
    // that inner call.
    filtering_ = true;
    setText(digits);
    // For "12-34" with the cursor after the dash, two digits lie to its left, so it lands behind
    // the 2.
    setCursorPosition(qMin(cursor, int(digits.size())));
    filtering_ = false;
}

void PinField::refreshEye() {
    // An open eye while the PIN is hidden, a crossed-out one while it shows.
    eye_->setIcon(appIcon(shown_ ? AppIcon::visibilityOff : AppIcon::visibility, iconColor_, 20));
}
