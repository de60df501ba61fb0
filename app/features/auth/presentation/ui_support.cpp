/*
 * Gives widgets their localized texts, tone colours and labels, and a flag that tells whether they
 * still count as mounted. The tone and the flag live as dynamic properties on the widgets
 * themselves: setTone records the tone beside the palette it sets, applyTones reads it back to
 * recolour a tree from the theme active at that moment, and isMounted looks for the flag up the
 * parent chain.
 */
#include "features/auth/presentation/ui_support.h"

#include <QLabel>
#include <QPointer>

#include "core/theme/apply_app_theme.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"

namespace {

constexpr const char* kToneProperty = "tallymarTone";
constexpr const char* kUnmountedProperty = "tallymarUnmounted";

AppLocalizationsScope* scopeFor(const QObject* context) {
    // Climbs from the context to the root. At each step the object itself or one of its direct
    // children may be the scope, so a scope that is a sibling of the widget's branch is found too.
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
    // Built once, on first use, and kept until exit, so the returned reference stays valid.
    static const std::unique_ptr<AppLocalizations> english =
        lookupAppLocalizations(QLocale(QLocale::English));
    return *english;
}

void onLanguageChanged(QWidget* widget, std::function<void()> onChange) {
    if (AppLocalizationsScope* scope = scopeFor(widget)) {
        // With the widget as context object, Qt drops the connection when the widget is destroyed.
        // Nothing is connected when no scope is found, so the widget must already sit in the tree
        // when this is called.
        QObject::connect(scope, &AppLocalizationsScope::languageChanged, widget,
                         [onChange = std::move(onChange)] { onChange(); });
    }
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
    // Lists descendants at every depth but not the root, whose own tone is left as it is.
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
    // Keeps Qt from reading names or messages that contain markup as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    setTone(label, tone);
    return label;
}

void markUnmounted(QWidget* widget) { widget->setProperty(kUnmountedProperty, true); }

bool isMounted(const QWidget* widget) {
    // A flag on an ancestor unmounts everything below it; a null widget counts as unmounted.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->property(kUnmountedProperty).toBool()) return false;
    }
    return widget != nullptr;
}
