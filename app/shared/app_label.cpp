#include "shared/app_label.h"

#include <QLabel>
#include <QPixmap>

#include "core/config/app_config.h"
#include "desktop/asset_paths.h"
#include "ui/theme/app_theme.h"

namespace {

constexpr const char* kToneProperty = "tallymarTone";

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // Inside a button (a menu row, a tile) a label draws in the button's text colour.
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QLabel* plainLabel(const QString& text, const AppTextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font(label->font()));
    return label;
}

}  // namespace

QColor toneColor(Tone tone, const AppTheme& theme) {
    const AppColorScheme& scheme = theme.colorScheme;
    switch (tone) {
        case Tone::normal:
            return scheme.onSurface;
        case Tone::muted:
            return scheme.onSurfaceVariant;
        case Tone::error:
            return scheme.error;
        case Tone::primary:
            return scheme.primary;
        case Tone::onPrimary:
            return QColor(Qt::white);
        case Tone::onPrimaryFaded:
            return QColor(255, 255, 255, 190);
        case Tone::warning:
            return theme.isLight() ? QColor(0x92, 0x40, 0x0e) : QColor(0xfc, 0xd3, 0x4d);
    }
    return scheme.onSurface;
}

void setTone(QWidget* widget, Tone tone, const AppTheme& theme) {
    widget->setProperty(kToneProperty, static_cast<int>(tone));
    setTextColor(widget, toneColor(tone, theme));
}

void applyTones(QWidget* root, const AppTheme& theme) {
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children) {
        const QVariant tone = child->property(kToneProperty);
        if (tone.isValid()) setTone(child, static_cast<Tone>(tone.toInt()), theme);
    }
}

QFont fontOf(const AppTextStyle& style, bool bold) {
    QFont font = style.font();
    if (bold) font.setBold(true);
    return font;
}

QLabel* makeLabel(const AppTheme& theme, const QString& text, const AppTextStyle& style,
                  QWidget* parent, Tone tone) {
    QLabel* label = plainLabel(text, style, parent);
    setTone(label, tone, theme);
    return label;
}

QLabel* makeLabel(const QString& text, const AppTextStyle& style, QWidget* parent,
                  const QColor& color) {
    QLabel* label = plainLabel(text, style, parent);
    const QColor c = color.isValid() ? color : style.color;
    if (c.isValid()) setTextColor(label, c);
    return label;
}

QLabel* makeLogoLabel(const AppConfig& config, int size, const QString& objectName,
                      QWidget* parent) {
    auto* logo = new QLabel(parent);
    logo->setObjectName(objectName);
    logo->setFixedSize(size, size);
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap image(appAssetFilePath(config.logoAsset()));
    if (!image.isNull()) {
        logo->setPixmap(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return logo;
}
