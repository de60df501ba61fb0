#include "shared/app_theme_switch.h"

#include <QApplication>
#include <QWidget>

#include "shared/app_label.h"
#include "ui/theme/app_theme_provider.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// Holds a widget's theme subscription; a child of the widget, so both end together.
class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget* widget, ProviderContainer& container,
                  std::function<void(const AppTheme&)> restyle)
        : QObject(widget) {
        subscription_ = container.listen(
            appThemeProvider, [restyle = std::move(restyle)](
                                  const AppTheme*, const AppTheme& next) { restyle(next); });
    }

private:
    ProviderSubscription subscription_;
};

}  // namespace

void showAppTheme(ProviderContainer& container, const AppTheme& theme) {
    // Icons and pieces made while the container's listeners restyle are made in this theme.
    recordAppliedAppTheme(theme);
    notifierOf(container, appThemeProvider).set(theme);
    applyAppTheme(theme);
    for (QWidget* window : QApplication::topLevelWidgets()) applyTones(window, theme);
}

void onThemeChanged(QWidget* widget, ProviderContainer& container,
                    std::function<void(const AppTheme&)> restyle) {
    new ThemeFollower(widget, container, std::move(restyle));
}
