#include "shared/ui_support.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include "core/config/app_config.h"
#include "core/theme/apply_app_theme.h"
#include "desktop/asset_paths.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"

namespace {

constexpr const char* kToneProperty = "tallymarTone";
constexpr const char* kUnmountedProperty = "tallymarUnmounted";

AppLocalizationsScope* scopeFor(const QObject* context) {
    for (const QObject* object = context; object; object = object->parent()) {
        if (auto* scope = qobject_cast<AppLocalizationsScope*>(const_cast<QObject*>(object))) {
            return scope;
        }
        if (auto* scope =
                object->findChild<AppLocalizationsScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return scope;
        }
    }
    return nullptr;
}

}  // namespace

const AppLocalizations& textsFor(const QObject* context) {
    if (const AppLocalizations* texts = AppLocalizations::of(context)) return *texts;
    static const std::unique_ptr<AppLocalizations> english =
        lookupAppLocalizations(QLocale(QLocale::English));
    return *english;
}

namespace {

// Connects a widget to the language scope above it as soon as it has one: screens are often
// made before they are placed, and then speak the scope's language from their first showing.
class LanguageHook : public QObject {
public:
    LanguageHook(QWidget* widget, std::function<void()> onChange)
        : QObject(widget), widget_(widget), onChange_(std::move(onChange)) {
        if (!tryConnect()) widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ &&
            (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) &&
            tryConnect()) {
            widget_->removeEventFilter(this);
            onChange_();
        }
        return false;
    }

private:
    bool tryConnect() {
        AppLocalizationsScope* scope = scopeFor(widget_);
        if (scope == nullptr) return false;
        QObject::connect(scope, &AppLocalizationsScope::languageChanged, this,
                         [this] { onChange_(); });
        return true;
    }

    QWidget* widget_;
    std::function<void()> onChange_;
};

}  // namespace

void onLanguageChanged(QWidget* widget, std::function<void()> onChange) {
    new LanguageHook(widget, std::move(onChange));
}

QColor toneColor(Tone tone) {
    const AppColorScheme& scheme = activeAppTheme().colorScheme;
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
            return activeAppTheme().isLight() ? QColor(0x92, 0x40, 0x0e) : QColor(0xfc, 0xd3, 0x4d);
    }
    return scheme.onSurface;
}

void setTone(QWidget* widget, Tone tone) {
    widget->setProperty(kToneProperty, static_cast<int>(tone));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, toneColor(tone));
    palette.setColor(QPalette::Text, toneColor(tone));
    widget->setPalette(palette);
}

void applyTones(QWidget* root) {
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children) {
        const QVariant tone = child->property(kToneProperty);
        if (tone.isValid()) setTone(child, static_cast<Tone>(tone.toInt()));
    }
}

QFont fontOf(const AppTextStyle& style, bool bold) {
    QFont font = style.font();
    if (bold) font.setBold(true);
    return font;
}

QLabel* makeLabel(const QString& text, const AppTextStyle& style, QWidget* parent, Tone tone) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    setTone(label, tone);
    return label;
}

void markUnmounted(QWidget* widget) { widget->setProperty(kUnmountedProperty, true); }

bool isMounted(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->property(kUnmountedProperty).toBool()) return false;
    }
    return widget != nullptr;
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
