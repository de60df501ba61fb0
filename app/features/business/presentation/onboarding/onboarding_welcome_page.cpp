/*
 * Builds the wizard's first page in one pass: logo, welcome texts, three feature rows chosen by
 * the kind of business, and the restore entries at the foot. Title and intro start blank and are
 * filled by a function registered with `tr`, so that they can be set again for another language.
 * The join and recover callbacks go straight on to the restore entries. Those are not translated
 * here: whoever holds the page reaches them through restoreEntries() and calls their update().
 */
#include "features/business/presentation/onboarding/onboarding_welcome_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "features/business/presentation/onboarding/onboarding_restore_entries.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace onboarding {

WelcomePage::WelcomePage(const AppTheme& theme, const AppConfig& config, Translations& tr,
                         std::function<void()> join, std::function<void()> recover, QWidget* parent)
    : QScrollArea(parent) {
    const bool restaurant = config.isRestaurant();
    // Has no parent yet; it is handed over together with this scroll area in makeScrollingPage()
    // at the end.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    column->addWidget(makeLogoLabel(config, 96, QStringLiteral("onboardingLogo"), content), 0,
                      Qt::AlignHCenter);
    auto* title = makeLabel(theme, QString(), theme.textTheme.headlineMedium, content);
    title->setObjectName(QStringLiteral("onboardingWelcomeTitle"));
    // A copy of the theme's font, so the heavier weight stays with this label.
    QFont font = theme.textTheme.headlineMedium.font();
    font.setWeight(QFont::ExtraBold);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* intro = makeLabel(theme, QString(), theme.textTheme.bodyMedium, content, Tone::muted);
    intro->setObjectName(QStringLiteral("onboardingWelcomeIntro"));
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(12);
    // Copies two widget pointers and a bool, so nothing refers to the constructor's parameters
    // after it returns. The labels must still exist whenever the function runs.
    tr.add([=](const AppLocalizations& t) {
        title->setText(restaurant ? t.welcomeToTallymarRestaurant() : t.welcomeToTallymar());
        intro->setText(restaurant ? t.restaurantOnboardingIntro() : t.onboardingIntro());
    });
    // Title and description are passed as functions because the constructor has no language at
    // hand, only `tr`. This row is shown for both kinds of business.
    column->addWidget(FeatureRow(
        theme, AppIcon::wifiOff, theme.colorScheme.secondary,
        [](const AppLocalizations& t) { return t.worksOffline(); },
        [](const AppLocalizations& t) { return t.allDataIsStoredOnDeviceNoInternetRequired(); }, tr,
        content));
    // Each branch adds two rows with the same accent colours in the same order, so both kinds of
    // business get a page of three rows and the same look.
    if (restaurant) {
        column->addWidget(FeatureRow(
            theme, AppIcon::soupKitchen, tertiaryOrSecondary(theme.colorScheme),
            [](const AppLocalizations& t) { return t.restaurantKitchenWorkflow(); },
            [](const AppLocalizations& t) { return t.restaurantKitchenWorkflowDescription(); }, tr,
            content));
        column->addWidget(FeatureRow(
            theme, AppIcon::dashboard, emerald(),
            [](const AppLocalizations& t) { return t.restaurantOpenOrderPayments(); },
            [](const AppLocalizations& t) { return t.restaurantOpenOrderPaymentsDescription(); },
            tr, content));
    } else {
        column->addWidget(FeatureRow(
            theme, AppIcon::inventory, tertiaryOrSecondary(theme.colorScheme),
            [](const AppLocalizations& t) { return t.inventoryTracking(); },
            [](const AppLocalizations& t) {
                return t.addProductsAndCategoriesRightAfterThisStep();
            },
            tr, content));
        column->addWidget(FeatureRow(
            theme, AppIcon::receipt, emerald(),
            [](const AppLocalizations& t) { return t.receiptPrinting(); },
            [](const AppLocalizations& t) {
                return t.bluetoothThermalPrinterSupportedOutOfTheBox();
            },
            tr, content));
    }
    // Created whatever the layout, so restoreEntries() is not null once the constructor is
    // through.
    restoreEntries_ = new RestoreEntries(theme, std::move(join), std::move(recover), content);
    column->addWidget(restoreEntries_);
    // Takes up spare height at the bottom, so that the rows keep together at the top of a tall
    // window.
    column->addStretch();
    makeScrollingPage(this, content, QStringLiteral("onboardingWelcomePage"));
}

}  // namespace onboarding
