/*
 * Answers whether the platform wants a dark look, from one shared object that remembers the
 * start-up palette. desktopColorScheme() must first be called before the app sets its own palette,
 * or the remembered answer would describe the app's theme.
 */
#include "system_color_scheme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace {

class DesktopColorScheme : public SystemColorScheme {
public:
    // Lightness runs from 0 to 255, so a window colour below the middle counts as dark.
    DesktopColorScheme()
        : startedDark_(QGuiApplication::palette().color(QPalette::Window).lightness() < 128) {}

    bool prefersDark() const override {
#ifdef Q_OS_WIN
        const QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                           "Themes\\Personalize"),
            QSettings::NativeFormat);
        const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
        // 0 means dark; without the value the start-up palette decides.
        if (light.isValid()) return light.toInt() == 0;
#endif
        return startedDark_;
    }

private:
    bool startedDark_;
};

}  // namespace

std::shared_ptr<SystemColorScheme> desktopColorScheme() {
    // Made once, before the first theme is applied, so the start-up palette is the platform's.
    static const std::shared_ptr<SystemColorScheme> scheme = std::make_shared<DesktopColorScheme>();
    return scheme;
}
