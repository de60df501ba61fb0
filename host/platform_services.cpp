#include "platform_services.h"

QStringList hostPlatformServiceNames() {
    // Fixed order: later services may rely on earlier ones being registered.
    return {
        QStringLiteral("audio_playback"), QStringLiteral("file_selection"),
        QStringLiteral("permissions"),    QStringLiteral("bluetooth_thermal_printing"),
        QStringLiteral("printing"),       QStringLiteral("screen_information"),
        QStringLiteral("sharing"),        QStringLiteral("sqlite"),
        QStringLiteral("url_launching"),  QStringLiteral("window_management"),
    };
}
