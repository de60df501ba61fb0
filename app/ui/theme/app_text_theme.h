#pragma once

#include <QColor>
#include <QFont>

// One text style in logical pixels. lineHeight is a multiple of the font size (0: the font's own).
struct AppTextStyle {
    int pixelSize = 14;
    int weight = 400;
    QColor color;
    qreal letterSpacing = 0;
    qreal lineHeight = 0;

    // The style as a QFont on top of `base` (keeps the family of the platform's default font).
    QFont font(const QFont& base = QFont()) const;
};

struct AppTextTheme {
    AppTextStyle displayLarge;
    AppTextStyle displayMedium;
    AppTextStyle displaySmall;
    AppTextStyle headlineLarge;
    AppTextStyle headlineMedium;
    AppTextStyle headlineSmall;
    AppTextStyle titleLarge;
    AppTextStyle titleMedium;
    AppTextStyle titleSmall;
    AppTextStyle bodyLarge;
    AppTextStyle bodyMedium;
    AppTextStyle bodySmall;
    AppTextStyle labelLarge;
    AppTextStyle labelMedium;
    AppTextStyle labelSmall;
};
