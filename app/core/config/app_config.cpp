#include "core/config/app_config.h"

AppConfig AppConfig::retail() {
    return AppConfig{
        AppFlavor::retail, QStringLiteral("Tallymar"),    QStringLiteral("POS"),
        QString(),         QStringLiteral("tallymar.db"), QStringLiteral("app.tallymar.pos")};
}

// The restaurant build keeps the retail names; only the flavour differs.
AppConfig AppConfig::restaurant() {
    AppConfig config = retail();
    config.flavor = AppFlavor::restaurant;
    return config;
}

AppConfig AppConfig::forThisBuild() { return TALLYMAR_RESTAURANT_FLAVOR ? restaurant() : retail(); }
