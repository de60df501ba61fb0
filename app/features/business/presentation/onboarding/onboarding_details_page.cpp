/*
 * Builds the page for phone, address and the out-of-stock rule as one scrolling column. The
 * constructor makes the inputs, lays them out with the kit's builders and adds a card holding the
 * stock switch. Texts arrive through closures registered with the translations, which choose the
 * restaurant or the general wording. Changes of the switch go out at once through a callback,
 * while phone and address are left in their fields for outside code to read.
 */
#include "features/business/presentation/onboarding/onboarding_details_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/app_switch.h"
#include "ui/theme/app_style_roles.h"

namespace onboarding {

// blockSale is just the switch's starting state; later changes are reported through onBlockSale,
// which must be callable. The theme is read during construction and not kept.
DetailsPage::DetailsPage(const AppTheme& theme, bool restaurant, Translations& tr, bool blockSale,
                         std::function<void(bool)> onBlockSale, QWidget* parent)
    : QScrollArea(parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(PageHeader(
        theme, AppIcon::contactPhone, tertiaryOrSecondary(theme.colorScheme),
        [restaurant](const AppLocalizations& t) {
            return restaurant ? t.restaurantDetails() : t.contactInventory();
        },
        [restaurant](const AppLocalizations& t) {
            return restaurant ? t.restaurantDetailsDescription()
                              : t.optionalTheseAppearOnReceiptsEditAnytime();
        },
        tr, content));
    phone_ = new QLineEdit;
    phone_->setObjectName(QStringLiteral("onboardingPhone"));
    // A hint for on-screen keyboards, not a check: other characters can still be typed or pasted.
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The same example in every language.
    phone_->setPlaceholderText(QStringLiteral("+1 555 000 1234"));
    column->addWidget(fieldBox(
        theme, phone_, AppIcon::phone, [](const AppLocalizations& t) { return t.phone(); }, tr,
        content));
    address_ = new QPlainTextEdit;
    address_->setObjectName(QStringLiteral("onboardingAddress"));
    // Without this, Tab would insert a tab character and keep the focus in the box.
    address_->setTabChangesFocus(true);
    // Two lines of the field's text style inside the theme's inner padding, which the style
    // sheet adds on each side, and the document's own margin.
    const AppInputMetrics& input = theme.input;
    // The margin is fractional in Qt, so it is rounded up to keep the second line from being cut.
    const int documentMargin = int(std::ceil(address_->document()->documentMargin()));
    // A text box wants to grow by default; this one keeps its two lines and leaves the rest of
    // the page to the space below the fields.
    address_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // For example, a line spacing of 20, a padding of 12 and a document margin of 4 give 40 + 2 *
    // 16 + 2 = 74 pixels.
    address_->setFixedHeight(QFontMetrics(fontOf(theme.textTheme.bodyLarge)).lineSpacing() * 2 +
                             2 * (input.contentPadding + documentMargin) + 2);
    column->addWidget(fieldBox(
        theme, address_, AppIcon::locationOn, [](const AppLocalizations& t) { return t.address(); },
        tr, content));
    tr.add([this](const AppLocalizations& t) { address_->setPlaceholderText(t.addressExample()); });

    auto* stockBox = new QFrame(content);
    stockBox->setObjectName(QStringLiteral("onboardingStockBox"));
    markAsCard(stockBox);
    auto* stockRow = new QHBoxLayout(stockBox);
    stockRow->setContentsMargins(16, 12, 16, 12);
    auto* stockTexts = new QVBoxLayout;
    auto* stockTitle = makeLabel(theme, QString(), theme.textTheme.titleSmall, stockBox);
    stockTitle->setFont(fontOf(theme.textTheme.titleSmall, true));
    // Title and subtitle both wrap, as the page has no horizontal scroll bar to reach text that
    // runs too wide.
    stockTitle->setWordWrap(true);
    auto* stockSubtitle =
        makeLabel(theme, QString(), theme.textTheme.bodySmall, stockBox, Tone::muted);
    stockSubtitle->setWordWrap(true);
    stockTexts->addWidget(stockTitle);
    stockTexts->addWidget(stockSubtitle);
    // The stretch gives the texts all spare width and leaves the switch at the end of the row.
    stockRow->addLayout(stockTexts, 1);
    stockSwitch_ = newAppSwitch(stockBox, QStringLiteral("onboardingStockSwitch"));
    // Set before the connection below: toggled also fires for changes made in code, so the other
    // order would report a starting value of true as a change.
    stockSwitch_->setChecked(blockSale);
    connect(stockSwitch_, &QCheckBox::toggled, this, [onBlockSale](bool on) { onBlockSale(on); });
    stockRow->addWidget(stockSwitch_);
    // Runs after the constructor has returned, so the label pointers and the restaurant flag are
    // captured by copy.
    tr.add([=, this](const AppLocalizations& t) {
        stockTitle->setText(restaurant ? t.blockTrackedItemsWhenOutOfStock()
                                       : t.blockSaleWhenOutOfStock());
        stockSubtitle->setText(restaurant ? t.blockTrackedItemsWhenOutOfStockDescription()
                                          : t.checkoutStopsIfALineItemExceedsAvailableStock());
        // Reads the title back, so it has to come after the title's setText() to follow a language
        // change.
        stockSwitch_->setAccessibleName(stockTitle->text());
    });
    column->addWidget(stockBox);
    column->addStretch();
    makeScrollingPage(this, content, QStringLiteral("onboardingDetailsPage"));
}

}  // namespace onboarding
