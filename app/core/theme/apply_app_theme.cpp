/*
 * Keeps the theme last applied in one function-local static and pushes it onto the running
 * application. The theme is stored before the application is looked up, so activeAppTheme()
 * returns it even when there is no QApplication to restyle.
 */
#include "core/theme/apply_app_theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "core/theme/app_style_sheet.h"

namespace {

AppTheme& currentTheme() {
    static AppTheme theme = AppTheme::light();
    return theme;
}

}  // namespace

void applyAppTheme(const AppTheme& theme) {
    currentTheme() = theme;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    if (QString::compare(app->style()->name(), QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app->setStyle(fusion);
    }
    // Starting from the current application font changes only the size; family and weight stay.
    QFont font = QApplication::font();
    font.setPixelSize(theme.textTheme.bodyMedium.pixelSize);
    QApplication::setFont(font);
    QApplication::setPalette(appPalette(theme));
    app->setStyleSheet(appStyleSheet(theme));
}

const AppTheme& activeAppTheme() { return currentTheme(); }
