#include "shared/app_label.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>

#include "core/config/app_config.h"
#include "desktop/asset_paths.h"
#include "ui/theme/app_theme.h"

namespace {

constexpr const char* kToneProperty = "tallymarTone";
// Whether the tone was last given in the dark theme.
constexpr const char* kTonedDarkProperty = "tallymarTonedDark";

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // Inside a button (a menu row, a tile) a label draws in the button's text colour.
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// A label as high as the letters of its text. A script the style's font lacks is drawn by
// a fallback font, and Arabic marks above and below (hamza, shadda) reach past the line that
// QLabel measures from that font's ascent and descent, so they were cut off at the top and
// bottom. That height is also its minimum: a crowded column hands out less than its items ask
// for, but never less than a widget's own minimum, so no caller has to set one.
class InkHighLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override { return withInkHeight(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return withInkHeight(QLabel::minimumSizeHint()); }

protected:
    // A style sheet's polish puts back the palette the label had when it was first polished,
    // which may be its tone in the theme switched away from since: its tone in the theme it
    // was last given is put back. Any other colour set on purpose stays.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() != QEvent::PaletteChange) return;
        const QVariant tone = property(kToneProperty);
        const QVariant dark = property(kTonedDarkProperty);
        if (!tone.isValid() || !dark.isValid()) return;
        static const AppTheme lightTheme = AppTheme::light();
        static const AppTheme darkTheme = AppTheme::dark();
        const Tone which = static_cast<Tone>(tone.toInt());
        const QColor given = toneColor(which, dark.toBool() ? darkTheme : lightTheme);
        const QColor stale = toneColor(which, dark.toBool() ? lightTheme : darkTheme);
        const QColor now = palette().color(QPalette::WindowText);
        if (now == stale && now != given) setTextColor(this, given);
    }

private:
    QSize withInkHeight(QSize size) const {
        if (wordWrap() || text().isEmpty() || text().contains(QLatin1Char('\n'))) {
            holdMinimumHeight(0);
            return size;
        }
        if (minimumHeight() != heldMinimum_) {
            // The caller's own minimum: the room grows from it as from the line.
            size.rheight() += 2 * inkOverhang();
            return size;
        }
        // QLabel's hints never fall below the widget's minimum, so once the minimum is held
        // here they no longer tell the line's height: it is measured as QLabel measures it.
        // The line is centred, so the room has to grow on both sides by the larger overhang.
        const int line =
            fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text()).height() +
            2 * margin() + height() - contentsRect().height();
        size.setHeight(line + 2 * inkOverhang());
        holdMinimumHeight(size.height());
        return size;
    }

    // Layouts ask for the hints whenever the text or the font changed, so the minimum follows
    // them. A minimum changed inside the layout pass that asked does not lay the column out
    // again by itself, so a second pass is asked for once this one is over. A minimum or a
    // maximum the caller set stays theirs.
    void holdMinimumHeight(int height) const {
        if (minimumHeight() != heldMinimum_ || height > maximumHeight()) return;
        if (height == heldMinimum_) return;
        auto* self = const_cast<InkHighLabel*>(this);
        self->heldMinimum_ = height;
        self->setMinimumHeight(height);
        QMetaObject::invokeMethod(
            self, [self] { self->updateGeometry(); }, Qt::QueuedConnection);
    }

    int inkOverhang() const {
        if (measuredText_ != text() || measuredFont_ != font()) {
            measuredText_ = text();
            measuredFont_ = font();
            // QLabel makes the line as high as the fonts that draw it say; the letters may
            // reach past what those fonts declare.
            QTextLayout layout(measuredText_, measuredFont_);
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            const QRect ink = QFontMetrics(measuredFont_).tightBoundingRect(measuredText_);
            const int above = qCeil(-ink.top() - line.ascent());
            const int below = qCeil(ink.bottom() + 1 - line.descent());
            measuredOverhang_ = std::max({0, above, below});
        }
        return measuredOverhang_;
    }

    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable int measuredOverhang_ = 0;
    int heldMinimum_ = 0;
};

QLabel* plainLabel(const QString& text, const AppTextStyle& style, QWidget* parent) {
    auto* label = new InkHighLabel(text, parent);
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
    widget->setProperty(kTonedDarkProperty, !theme.isLight());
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
