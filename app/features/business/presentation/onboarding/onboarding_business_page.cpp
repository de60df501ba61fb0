/*
 * Builds the page for the business's name and currency as one scrolling column of header, name
 * field, currency list and note. The constructor does all the work: it creates the inputs, wraps
 * them with the kit's builders and registers closures that fill in the texts, so labels stay blank
 * until the translations are applied. A currency pick leaves through a callback, while the name
 * and its error line are reached through the accessors.
 */
#include "features/business/presentation/onboarding/onboarding_business_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "features/business/presentation/onboarding/currency_choices.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace onboarding {

// The closures added to tr point at this page's widgets, so tr must not be applied once the page
// is gone.
BusinessPage::BusinessPage(const AppTheme& theme, bool restaurant, Translations& tr,
                           const QString& currency, std::function<void(const QString&)> onCurrency,
                           QWidget* parent)
    : QScrollArea(parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(PageHeader(
        theme, AppIcon::storefront, theme.colorScheme.secondary,
        [restaurant](const AppLocalizations& t) {
            return restaurant ? t.yourRestaurant() : t.yourBusiness();
        },
        [restaurant](const AppLocalizations& t) {
            return restaurant ? t.restaurantNameAppearsOnOrdersAndReceipts()
                              : t.thisNameAppearsOnReceiptsAndTheAppHeader();
        },
        tr, content));
    // Created without a parent; fieldBox() below puts it into its box, which then owns it.
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("onboardingBusinessName"));
    nameError_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, nullptr, Tone::error);
    nameError_->setObjectName(QStringLiteral("onboardingBusinessNameError"));
    // An explicit hide() keeps the label hidden when its parent is shown. Its text is set with the
    // other translations, so showing it is all that is left to do.
    nameError_->hide();
    // currency_ is still null here, but the lambda reads the member when Enter is pressed, after
    // the constructor has set it.
    connect(name_, &QLineEdit::returnPressed, this, [this] { currency_->setFocus(); });
    column->addWidget(fieldBox(
        theme, name_, AppIcon::storefront,
        [restaurant](const AppLocalizations& t) {
            return restaurant ? t.restaurantName() : t.businessName();
        },
        tr, content, nameError_));
    tr.add([this, restaurant](const AppLocalizations& t) {
        name_->setPlaceholderText(restaurant ? t.restaurantNameExample()
                                             : t.businessNameExampleSunriseCafe());
        nameError_->setText(t.enterAName());
    });
    currency_ = new QComboBox;
    currency_->setObjectName(QStringLiteral("onboardingCurrency"));
    currency_->setMinimumHeight(44);
    currency_->addItems(currencyChoices());
    // A currency missing from the choices gives index -1, which leaves the list with nothing
    // selected.
    currency_->setCurrentIndex(int(currencyChoices().indexOf(currency)));
    // activated fires on a user's pick and not on setCurrentIndex(), so the starting value is not
    // reported back. An index outside the list would fall back to the starting currency.
    connect(currency_, &QComboBox::activated, this, [onCurrency, currency](int index) {
        onCurrency(currencyChoices().value(index, currency));
    });
    column->addWidget(fieldBox(
        theme, currency_, AppIcon::payments, [](const AppLocalizations& t) { return t.currency(); },
        tr, content));
    column->addWidget(noteBox(
        theme, AppIcon::info, theme.colorScheme.primary,
        [](const AppLocalizations& t) { return t.youCanChangeYourBusinessNameAndCurrencyIn(); }, tr,
        content, QStringLiteral("onboardingCurrencyNote")));
    // Takes up the spare height, so the fields stay together at the top.
    column->addStretch();
    makeScrollingPage(this, content, QStringLiteral("onboardingBusinessNamePage"));
}

}  // namespace onboarding
