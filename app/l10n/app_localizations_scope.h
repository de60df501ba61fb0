#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <memory>
#include <optional>

#include "l10n/app_localizations.h"

// Holds the catalogue of the app's current language. The root view owns one; screens find it
// through AppLocalizations::of and retranslate when languageChanged is emitted.
class AppLocalizationsScope : public QObject {
    Q_OBJECT

public:
    // Follows the device's preferred languages until setAppLocale chooses one.
    explicit AppLocalizationsScope(QObject* parent = nullptr);
    AppLocalizationsScope(QList<QLocale> deviceLocales, QObject* parent = nullptr);

    const AppLocalizations& texts() const { return *current_; }
    // Shared, so a caller may keep a catalogue alive across a language change.
    std::shared_ptr<const AppLocalizations> current() const { return current_; }
    // The resolved locale: one of AppLocalizations::supportedLocales().
    QLocale locale() const { return locale_; }

    // The locale the language preference asks for, or none to follow the device. A new
    // catalogue is loaded, and languageChanged emitted, only when the resolved language changes.
    void setAppLocale(const std::optional<QLocale>& appLocale);

signals:
    void languageChanged();

private:
    QList<QLocale> deviceLocales_;
    QLocale locale_;
    std::shared_ptr<const AppLocalizations> current_;
};
