/*
 * Keeps one catalogue for the resolved locale and finds it for other objects through the QObject
 * tree. The device list is stored once and consulted again on each setAppLocale call; the lookup
 * walks from an object up to its top ancestor.
 */
#include "l10n/app_localizations_scope.h"

#include <utility>

AppLocalizationsScope::AppLocalizationsScope(QObject* parent)
    : AppLocalizationsScope(deviceLocales(), parent) {}

// The member order matters: locale_ is resolved from the stored list, as the parameter has been
// moved from, and current_ is loaded from locale_.
AppLocalizationsScope::AppLocalizationsScope(QList<QLocale> deviceLocales, QObject* parent)
    : QObject(parent),
      deviceLocales_(std::move(deviceLocales)),
      locale_(resolveAppLocale(std::nullopt, deviceLocales_)),
      current_(AppLocalizations::delegate().load(locale_)) {}

void AppLocalizationsScope::setAppLocale(const std::optional<QLocale>& appLocale) {
    const QLocale resolved = resolveAppLocale(appLocale, deviceLocales_);
    if (resolved == locale_) return;
    locale_ = resolved;
    current_ = AppLocalizations::delegate().load(locale_);
    // Emitted last, so a directly connected slot already reads the new locale and texts.
    emit languageChanged();
}

const AppLocalizations* AppLocalizations::of(const QObject* context) {
    const QObject* top = nullptr;
    for (const QObject* object = context; object; object = object->parent()) {
        if (auto scope = qobject_cast<const AppLocalizationsScope*>(object)) return &scope->texts();
        if (auto scope =
                object->findChild<AppLocalizationsScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return &scope->texts();
        }
        top = object;
    }
    // A dialog is parented to the window, above the root view that holds the scope: the
    // window's own tree still has it.
    if (top != nullptr) {
        if (auto scope = top->findChild<AppLocalizationsScope*>()) return &scope->texts();
    }
    return nullptr;
}
