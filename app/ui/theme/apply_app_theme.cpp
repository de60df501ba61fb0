#include "ui/theme/apply_app_theme.h"

#include <QApplication>
#include <QStyle>

#include "ui/theme/app_dialog_frame.h"
#include "ui/theme/app_style.h"
#include "ui/theme/app_style_sheet.h"

void applyAppTheme(const AppTheme& theme) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    if (auto* style = qobject_cast<AppStyle*>(app->style())) {
        style->setTheme(theme);
    } else {
        app->setStyle(new AppStyle(theme));
    }
    installAppDialogFrame(theme);
    QFont font = QApplication::font();
    font.setPixelSize(theme.textTheme.bodyMedium.pixelSize);
    QApplication::setFont(font);
    QApplication::setPalette(appPalette(theme));
    app->setStyleSheet(appStyleSheet(theme));
}
