/*
 * Maps each kind of notice to its colours, icon and default duration. Error and info follow the
 * theme's colour scheme, and error stays 5 s where the others stay 3 s.
 */
#include "shared/app_snack_kind.h"

#include "ui/theme/app_theme.h"

using namespace std::chrono_literals;

AppSnackLook appSnackLook(AppSnackKind kind, const AppTheme& theme) {
    const AppColorScheme& s = theme.colorScheme;
    switch (kind) {
        // Success and warning keep their fixed colours in both themes.
        case AppSnackKind::success:
            // fromRgb ignores the alpha bits, so a six-digit value gives an opaque colour:
            // 0x10B981 is red 16, green 185, blue 129.
            return {QColor::fromRgb(0x10B981), QColor(Qt::white), AppIcon::checkCircle, 3s};
        case AppSnackKind::error:
            return {s.error, s.onError, AppIcon::errorOutline, 5s};
        case AppSnackKind::warning:
            return {QColor::fromRgb(0xF59E0B), QColor::fromRgb(0x1F2937), AppIcon::warning, 3s};
        case AppSnackKind::info:
            return {s.primary, s.onPrimary, AppIcon::info, 3s};
    }
    // Reached only by a value outside the enum, which is shown as info.
    return {s.primary, s.onPrimary, AppIcon::info, 3s};
}
