/*
 * Doubles each ampersand, so "A & B" becomes "A && B".
 */
#include "shared/button_label.h"

QString buttonLabel(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}
