#pragma once

#include <QString>

#ifndef TALLYMAR_RESTAURANT_FLAVOR
#define TALLYMAR_RESTAURANT_FLAVOR 0
#endif

// Which flavour this build is; fixed when the app is built (TALLYMAR_RESTAURANT_FLAVOR).
enum class AppFlavor { retail, restaurant };

// The build's constant configuration.
struct AppConfig {
    AppFlavor flavor;
    QString displayName;   // shown as the app's title and on the PIN login's brand panel
    QString shortName;     // short product label
    QString appType;       // "app_type" of the usage heartbeat
    QString databaseName;  // base name of the database file; the file adds ".sqlite"
    QString applicationId;
    // The PIN of the "Owner" administrator that the start-up seed gives a business with
    // no staff when no other business has an administrator to copy. Four digits.
    QString fallbackAdminPin = QStringLiteral("7391");

    QString logoAsset() const { return QStringLiteral("assets/images/logo.png"); }
    bool isRestaurant() const { return flavor == AppFlavor::restaurant; }

    // The configuration of the flavour this build was made for. The start-up puts it in the
    // container (appConfigProvider), where code reads it.
    static AppConfig forThisBuild();
    static AppConfig retail();
    static AppConfig restaurant();

    bool operator==(const AppConfig&) const = default;
};
