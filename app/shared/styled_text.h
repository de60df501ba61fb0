#pragma once

#include <QString>

class QLabel;
struct AppTextStyle;

// Plain text as label markup with the given line height (a multiple of the font size). The
// text is escaped, so a message can never turn into markup or links.
QString textWithLineHeight(const QString& plain, qreal lineHeight);

// Shows `plain` in `label`, wrapping to the width it is given, in `style`'s size and weight at
// `lineHeight`. The colour is left to the palette or the style sheet.
void setStyledText(QLabel* label, const QString& plain, const AppTextStyle& style,
                   qreal lineHeight);
