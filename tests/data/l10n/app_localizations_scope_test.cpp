// The holder of the current catalogue and the signal screens retranslate on.
#include "l10n/app_localizations_scope.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

QList<QLocale> locales(std::initializer_list<const char*> names) {
    QList<QLocale> list;
    for (const char* name : names) list.append(QLocale(QString::fromLatin1(name)));
    return list;
}

TEST(AppLocalizationsScopeTest, FollowsTheDeviceUntilTheAppChoosesALanguage) {
    AppLocalizationsScope scope(locales({"it", "pt-BR", "en"}));
    QSignalSpy changed(&scope, &AppLocalizationsScope::languageChanged);
    EXPECT_EQ(scope.texts().localeName(), QStringLiteral("pt"));

    scope.setAppLocale(QLocale(QStringLiteral("de")));
    EXPECT_EQ(scope.texts().localeName(), QStringLiteral("de"));
    EXPECT_EQ(changed.count(), 1);

    // The same language again loads nothing new and says nothing.
    const auto before = scope.current();
    scope.setAppLocale(QLocale(QStringLiteral("de-AT")));
    EXPECT_EQ(scope.current(), before);
    EXPECT_EQ(changed.count(), 1);

    // Back to the device's languages.
    scope.setAppLocale(std::nullopt);
    EXPECT_EQ(scope.texts().localeName(), QStringLiteral("pt"));
    EXPECT_EQ(changed.count(), 2);
    // A catalogue held by a caller outlives the change.
    EXPECT_EQ(before->localeName(), QStringLiteral("de"));
}

TEST(AppLocalizationsScopeTest, UnsupportedDeviceLanguagesFallBackToArabic) {
    AppLocalizationsScope scope(locales({"it", "ja"}));
    EXPECT_EQ(scope.texts().localeName(), QStringLiteral("ar"));
    EXPECT_EQ(scope.locale(), QLocale(QStringLiteral("ar")));
}

TEST(AppLocalizationsScopeTest, OfFindsTheNearestScopeAbove) {
    QObject root;
    auto* rootScope = new AppLocalizationsScope(locales({"en"}), &root);
    QObject screen(&root);
    QObject field(&screen);
    EXPECT_EQ(AppLocalizations::of(&field), &rootScope->texts());
    EXPECT_EQ(AppLocalizations::of(rootScope), &rootScope->texts());

    auto* inner = new AppLocalizationsScope(locales({"fr"}), &screen);
    EXPECT_EQ(AppLocalizations::of(&field)->localeName(), QStringLiteral("fr"));
    EXPECT_EQ(AppLocalizations::of(&root)->localeName(), QStringLiteral("en"));
    delete inner;

    // A dialog hangs from the window, beside the root view that holds the scope.
    QObject window;
    QObject rootView(&window);
    auto* viewScope = new AppLocalizationsScope(locales({"de"}), &rootView);
    QObject dialog(&window);
    QObject button(&dialog);
    EXPECT_EQ(AppLocalizations::of(&button), &viewScope->texts());

    QObject orphan;
    EXPECT_EQ(AppLocalizations::of(&orphan), nullptr);
    EXPECT_EQ(AppLocalizations::of(nullptr), nullptr);
}

}  // namespace
