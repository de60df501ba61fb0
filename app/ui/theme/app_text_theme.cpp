/*
 * Turns a text style into a QFont; colour and line height stay behind, as QFont holds neither.
 */
#include "ui/theme/app_text_theme.h"

QFont AppTextStyle::font(const QFont& base) const {
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}
