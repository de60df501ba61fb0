/*
 * Shows the settings of one business as a form and carries out its actions: choosing a logo,
 * saving, switching online sync and renewing the pairing code. The text fields hold their own
 * content until form() collects it; the logo, currency, switches and progress flags live in the
 * presenter, whose changed signal runs refresh(). Saving and switching sync on are coroutines that
 * write locally first and tell the server afterwards. Those writes continue when the page closes,
 * so code that runs after a wait checks that the page is still mounted before it touches it.
 */
#include "features/business/presentation/business_settings_body.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/assets/business_logo_storage.h"
#include "core/assets/logo_image_guard.h"
#include "core/async/future_of.h"
#include "core/errors/app_exception.h"
#include "core/providers/database_provider.h"
#include "core/sync/sync_service_provider.h"
#include "core/utils/sync_codes.h"
#include "core/utils/when_finished.h"
#include "features/business/domain/entities/business_entity_recovery.h"
#include "features/business/presentation/onboarding/currency_choices.h"
#include "features/business/presentation/online_sync_card.h"
#include "features/business/presentation/recovery_code_dialog.h"
#include "features/business/providers/business_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/app_switch.h"
#include "shared/busy_button.h"
#include "shared/confirm_dialog.h"
#include "shared/layout_start_text.h"
#include "shared/product_image_preview.h"
#include "shared/pushed_page.h"
#include "shared/screen_awaits.h"
#include "shared/text_box_lines.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

using Texts = AppLocalizations;

// Digits with at most one point: other keystrokes are refused.
const QRegularExpression kDecimalInput(QStringLiteral("\\d*\\.?\\d*"));
// Zero to six digits, so the field can be emptied and 999999 is the largest entry.
const QRegularExpression kStockInput(QStringLiteral("\\d{0,6}"));

// Pairs a mode with the member function that returns its label. Holding the function instead of
// the text lets the label be fetched again after a language change.
struct DiscountModeEntry {
    DiscountMode mode;
    QString (Texts::*label)() const;
};
// The order here is the order in the list. retranslate() sets the item texts by the same index, so
// the combo box must be filled from this table and in this order.
const DiscountModeEntry kDiscountModes[] = {
    {DiscountMode::seller, &Texts::sellerDetermine},
    {DiscountMode::fixed, &Texts::fixedAmount},
    {DiscountMode::percent, &Texts::percentage},
};

// The pattern accepts an empty field, 12, .5 and 12.5, and refuses 1.2.3 or a minus sign. A
// validator filters typing but not setText(), so a stored value is shown as it stands. The field
// owns its validator.
QLineEdit* decimalField(const char* objectName, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setValidator(new QRegularExpressionValidator(kDecimalInput, field));
    return field;
}

}  // namespace

// A null picker stands for the desktop one. The presenter is a child of this widget and is deleted
// with it, so a plain pointer to it must not be used once the widget is gone.
BusinessSettingsBody::BusinessSettingsBody(ProviderContainer& container,
                                           const BusinessEntity& stored,
                                           std::shared_ptr<ImageFilePicker> imagePicker,
                                           QWidget* parent)
    : QWidget(parent),
      container_(container),
      imagePicker_(imagePicker ? std::move(imagePicker) : desktopImageFilePicker()),
      presenter_(new BusinessSettingsPresenter(stored, this)) {
    setObjectName(QStringLiteral("businessSettingsBody"));
    // Fills the text fields once, while they are built. refresh() does not write them again, so a
    // later change in the presenter leaves typed text in place.
    const BusinessSettingsForm start = BusinessSettingsForm::of(stored);

    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("businessSettingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget(scroll);
    auto* hostRow = new QHBoxLayout(host);
    // With stretches of 1, 100 and 1 the column takes nearly the whole width. Once it reaches the
    // maximum set in applyLayout(), the rest is shared by both sides and the column stays centred.
    hostRow->addStretch(1);
    column_ = new QWidget(host);
    column_->setObjectName(QStringLiteral("businessSettingsColumn"));
    hostRow->addWidget(column_, 100);
    hostRow->addStretch(1);
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    scroll->setWidget(host);
    root->addWidget(scroll);

    // The order of the calls is the order on screen, since each one appends to the column.
    // buildAddress() also aligns name_ and phone_, so buildNameAndPhone() has to run before it.
    buildLogoSection(theme, column);
    buildNameAndPhone(start, column);
    buildAddress(start, column);
    buildCurrencyAndTax(start, column);
    buildServiceChargeAndStockAlert(start, column);
    buildSwitchesAndDiscount(start, column);
    buildOnlineSync(column);
    buildSaveRow(theme, column);

    // Connected after the sections are built, because refresh() touches widgets from several of
    // them and their pointers must be set by then.
    connect(presenter_, &BusinessSettingsPresenter::changed, this, &BusinessSettingsBody::refresh);
    // Both are needed: retranslate() sets the fixed texts, while the discount value's label and
    // help depend on the mode and are set in refresh().
    onLanguageChanged(this, [this] {
        retranslate();
        refresh();
    });
    retranslate();
    refresh();
}

void BusinessSettingsBody::buildLogoSection(const AppTheme& theme, QVBoxLayout* column) {
    logoLabel_ = makeLabel(theme, QString(), theme.textTheme.labelLarge, column_, Tone::muted);
    column->addWidget(logoLabel_);
    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(16);
    // Page 0 is the placeholder and page 1 the preview. refresh() chooses by number, so the two
    // addWidget() calls must keep this order.
    logoSquare_ = new QStackedWidget(column_);
    logoSquare_->setObjectName(QStringLiteral("businessLogoSquare"));
    logoSquare_->setFixedSize(120, 120);
    auto* noLogo = new QLabel(logoSquare_);
    noLogo->setObjectName(QStringLiteral("businessLogoPlaceholder"));
    noLogo->setAlignment(Qt::AlignCenter);
    QColor tint = theme.colorScheme.surfaceTint;
    tint.setAlphaF(0.5);
    // HexArgb carries the half-transparent alpha into the style sheet; the default form of name()
    // would drop it.
    noLogo->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(tint.name(QColor::HexArgb)));
    noLogo->setPixmap(
        appIcon(AppIcon::storefront, theme.colorScheme.onSurfaceVariant, 48).pixmap(48, 48));
    logoSquare_->addWidget(noLogo);
    logoPreview_ = new ProductImagePreview(theme.colorScheme, std::nullopt, 120, logoSquare_);
    logoPreview_->setObjectName(QStringLiteral("businessLogoPreview"));
    logoSquare_->addWidget(logoPreview_);
    logoRow->addWidget(logoSquare_, 0, Qt::AlignTop);
    auto* logoButtons = new QVBoxLayout;
    logoButtons->setSpacing(8);
    // The one button of the three with a ring, so it shows progress for a picture from the camera
    // as well.
    galleryButton_ = new BusyButton(theme.colorScheme, column_);
    galleryButton_->setObjectName(QStringLiteral("businessLogoGallery"));
    setButtonVariant(galleryButton_, AppButtonVariant::outlined);
    connect(galleryButton_, &QPushButton::clicked, this,
            [this] { _pickLogo(ImagePickerSource::gallery); });
    logoButtons->addWidget(galleryButton_, 0, Qt::AlignLeading);
    cameraButton_ = new QPushButton(column_);
    cameraButton_->setObjectName(QStringLiteral("businessLogoCamera"));
    setButtonVariant(cameraButton_, AppButtonVariant::outlined);
    connect(cameraButton_, &QPushButton::clicked, this,
            [this] { _pickLogo(ImagePickerSource::camera); });
    logoButtons->addWidget(cameraButton_, 0, Qt::AlignLeading);
    removeLogoButton_ = new QPushButton(column_);
    removeLogoButton_->setObjectName(QStringLiteral("businessLogoRemove"));
    setButtonVariant(removeLogoButton_, AppButtonVariant::text);
    connect(removeLogoButton_, &QPushButton::clicked, this, [this] { _removeLogo(); });
    logoButtons->addWidget(removeLogoButton_, 0, Qt::AlignLeading);
    logoButtons->addStretch(1);
    logoRow->addLayout(logoButtons, 1);
    column->addLayout(logoRow);
}

void BusinessSettingsBody::buildNameAndPhone(const BusinessSettingsForm& start,
                                             QVBoxLayout* column) {
    name_ = new QLineEdit(column_);
    name_->setObjectName(QStringLiteral("businessSettingsName"));
    name_->setText(start.name);
    phone_ = new QLineEdit(column_);
    phone_->setObjectName(QStringLiteral("businessSettingsPhone"));
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phone_->setText(start.phone);
    // addField() moves the input into a block with its label, help and error. The pair is made of
    // the blocks, so these parts stay with their input when applyLayout() changes the direction.
    nameBlock_ = addField(name_, column_);
    phoneBlock_ = addField(phone_, column_);
    column->addLayout(addPair(nameBlock_.block, phoneBlock_.block));
}

void BusinessSettingsBody::buildAddress(const BusinessSettingsForm& start, QVBoxLayout* column) {
    address_ = new QPlainTextEdit(column_);
    address_->setObjectName(QStringLiteral("businessSettingsAddress"));
    address_->setTabChangesFocus(true);
    fitTextBoxToLines(address_, 2);
    address_->setPlainText(start.address);
    // Latin data in an Arabic form starts beside its label, at the right.
    for (QLineEdit* field : {name_, phone_}) alignByLayoutDirection(field);
    alignByLayoutDirection(address_);
    addressBlock_ = addField(address_, column_);
    column->addWidget(addressBlock_.block);
}

void BusinessSettingsBody::buildCurrencyAndTax(const BusinessSettingsForm& start,
                                               QVBoxLayout* column) {
    currency_ = new QComboBox(column_);
    currency_->setObjectName(QStringLiteral("businessSettingsCurrency"));
    currency_->setMinimumHeight(40);
    currency_->addItems(currencyChoices());
    // Normalised for the lookup, so a stored " usd " is found as USD. The presenter's own value is
    // not changed by this.
    const QString shownCurrency = presenter_->currency().trimmed().toUpper();
    // A code outside the choices (older data) stays offered until another is chosen.
    if (!shownCurrency.isEmpty() && !currencyChoices().contains(shownCurrency)) {
        currency_->addItem(shownCurrency);
    }
    // An empty currency is not found and gives -1. Nothing is selected then, and the box shows the
    // placeholder text set in retranslate().
    currency_->setCurrentIndex(currency_->findText(shownCurrency));
    // Reads the text of the item and not currencyChoices(), because an older code added above has
    // no place in that list.
    connect(currency_, &QComboBox::activated, this,
            [this](int index) { presenter_->setCurrency(currency_->itemText(index)); });
    tax_ = decimalField("businessSettingsTax", column_);
    tax_->setPlaceholderText(QStringLiteral("0"));
    tax_->setText(start.taxPercent);
    currencyBlock_ = addField(currency_, column_);
    taxBlock_ = addField(tax_, column_);
    column->addLayout(addPair(currencyBlock_.block, taxBlock_.block));
}

void BusinessSettingsBody::buildServiceChargeAndStockAlert(const BusinessSettingsForm& start,
                                                           QVBoxLayout* column) {
    serviceCharge_ = decimalField("businessSettingsServiceCharge", column_);
    serviceCharge_->setPlaceholderText(QStringLiteral("0"));
    serviceCharge_->setText(start.serviceChargePercent);
    minStock_ = new QLineEdit(column_);
    minStock_->setObjectName(QStringLiteral("businessSettingsMinStock"));
    minStock_->setInputMethodHints(Qt::ImhDigitsOnly);
    minStock_->setMaxLength(6);
    minStock_->setValidator(new QRegularExpressionValidator(kStockInput, minStock_));
    // The 10 is a hint, not a value: the text of an empty field stays empty, and that is what
    // form() passes on.
    minStock_->setPlaceholderText(QStringLiteral("10"));
    minStock_->setText(start.minStockQuantityAlert);
    serviceBlock_ = addField(serviceCharge_, column_);
    minStockBlock_ = addField(minStock_, column_);
    column->addLayout(addPair(serviceBlock_.block, minStockBlock_.block));
}

// Each switch gets its state before it is connected, so building the form does not report a change
// to the presenter.
void BusinessSettingsBody::buildSwitchesAndDiscount(const BusinessSettingsForm& start,
                                                    QVBoxLayout* column) {
    blockOutOfStock_ = addSwitch("businessSettingsBlockSale", blockTitle_, blockSubtitle_);
    blockOutOfStock_->setChecked(presenter_->blockOutOfStock());
    connect(blockOutOfStock_, &QCheckBox::toggled, presenter_,
            &BusinessSettingsPresenter::setBlockOutOfStock);
    creditSales_ = addSwitch("businessSettingsCreditSales", creditTitle_, creditSubtitle_);
    creditSales_->setChecked(presenter_->allowCreditSales());
    connect(creditSales_, &QCheckBox::toggled, presenter_,
            &BusinessSettingsPresenter::setAllowCreditSales);
    discount_ = addSwitch("businessSettingsDiscount", discountTitle_, discountSubtitle_);
    discount_->setChecked(presenter_->discountEnabled());
    connect(discount_, &QCheckBox::toggled, presenter_,
            &BusinessSettingsPresenter::setDiscountEnabled);
    discountMode_ = new QComboBox(column_);
    discountMode_->setObjectName(QStringLiteral("businessSettingsDiscountMode"));
    discountMode_->setMinimumHeight(40);
    for (const DiscountModeEntry& entry : kDiscountModes) {
        // The text stays empty until retranslate(). The item's data is the stored form of the
        // mode, so the first selection and the user's choice are matched by value and not by
        // position.
        discountMode_->addItem(QString(), storedText(entry.mode));
    }
    discountMode_->setCurrentIndex(discountMode_->findData(storedText(presenter_->discountMode())));
    connect(discountMode_, &QComboBox::activated, this, [this](int index) {
        presenter_->setDiscountMode(
            discountModeFromStored(discountMode_->itemData(index).toString()));
    });
    modeBlock_ = addField(discountMode_, column_);
    column->addWidget(modeBlock_.block);
    discountValue_ = decimalField("businessSettingsDiscountValue", column_);
    discountValue_->setText(start.discountValue);
    discountValueBlock_ = addField(discountValue_, column_);
    column->addWidget(discountValueBlock_.block);
}

// The card's signals end in methods of this class, and its state comes back from the presenter
// through refresh(). The card is created before it has any state, so it counts on the refresh()
// that ends the constructor.
void BusinessSettingsBody::buildOnlineSync(QVBoxLayout* column) {
    column->addSpacing(8);
    syncCard_ = new OnlineSyncCard(container_.read(appThemeProvider), column_);
    connect(syncCard_, &OnlineSyncCard::toggled, this,
            [this](bool on) { _onOnlineSyncToggled(on); });
    connect(syncCard_, &OnlineSyncCard::regenerateRequested, this,
            [this] { _regeneratePairingCode(); });
    column->addWidget(syncCard_);
}

void BusinessSettingsBody::buildSaveRow(const AppTheme& theme, QVBoxLayout* column) {
    auto* saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(0, 8, 0, 0);
    // In the wide layout this empty widget takes the free width and pushes the button to the end
    // of the row. applyLayout() hides it in the narrow layout, where the button fills the row.
    saveSpacer_ = new QWidget(column_);
    saveSpacer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    saveRow->addWidget(saveSpacer_);
    // The button's width is held by a plain box: the style sheet owns a button's minimum.
    saveBox_ = new QWidget(column_);
    auto* saveBoxRow = new QHBoxLayout(saveBox_);
    saveBoxRow->setContentsMargins(0, 0, 0, 0);
    save_ = new BusyButton(theme.colorScheme, saveBox_, 22);
    save_->setObjectName(QStringLiteral("businessSettingsSave"));
    setButtonVariant(save_, AppButtonVariant::filled);
    save_->setMinimumHeight(44);
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(save_, &QPushButton::clicked, this, [this] { _save(); });
    saveBoxRow->addWidget(save_);
    saveRow->addWidget(saveBox_);
    column->addLayout(saveRow);
    column->addStretch(1);
}

// Stacks label, input, help and error in that order; showProblems() finds the input by its
// position, 1. The input must have its object name already, since the error label's name is made
// from it: businessSettingsTax gives businessSettingsTaxError. Help and error start hidden, and
// the caller still has to place the block in a layout.
BusinessSettingsBody::FieldBlock BusinessSettingsBody::addField(QWidget* input, QWidget* parent) {
    const AppTextTheme type = container_.read(appThemeProvider).textTheme;
    FieldBlock f;
    f.block = new QWidget(parent);
    auto* column = new QVBoxLayout(f.block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    f.label = makeLabel(container_.read(appThemeProvider), QString(), type.labelLarge, f.block,
                        Tone::muted);
    column->addWidget(f.label);
    input->setParent(f.block);
    column->addWidget(input);
    f.help = makeLabel(container_.read(appThemeProvider), QString(), type.bodySmall, f.block,
                       Tone::muted);
    f.help->setWordWrap(true);
    f.help->hide();
    column->addWidget(f.help);
    f.error = makeLabel(container_.read(appThemeProvider), QString(), type.bodySmall, f.block,
                        Tone::error);
    f.error->setObjectName(input->objectName() + QStringLiteral("Error"));
    f.error->hide();
    column->addWidget(f.error);
    // Keeps the input at the top when the block beside it in a pair is taller, for example because
    // an error is showing there.
    column->addStretch(1);
    return f;
}

// Starts stacked, which is the narrow form. The layout is remembered in pairs_ so that
// applyLayout() can turn it; the caller must add it to the column, which then owns it.
QBoxLayout* BusinessSettingsBody::addPair(QWidget* first, QWidget* second) {
    auto* pair = new QBoxLayout(QBoxLayout::TopToBottom);
    pair->setSpacing(12);
    pair->addWidget(first, 1);
    pair->addWidget(second, 1);
    pairs_ << pair;
    return pair;
}

// Hands the two labels back through its reference parameters, so that retranslate() can fill them.
// Unlike addField() it places its row itself, at the end of the column, so the moment of the call
// decides the position. The cast relies on the constructor having given column_ a QVBoxLayout.
QCheckBox* BusinessSettingsBody::addSwitch(const char* objectName, QLabel*& title,
                                           QLabel*& subtitle) {
    const AppTextTheme type = container_.read(appThemeProvider).textTheme;
    auto* row = new QWidget(column_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title = makeLabel(container_.read(appThemeProvider), QString(), type.bodyLarge, row);
    title->setWordWrap(true);
    texts->addWidget(title);
    subtitle =
        makeLabel(container_.read(appThemeProvider), QString(), type.bodySmall, row, Tone::muted);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto* toggle = newAppSwitch(row, QString::fromLatin1(objectName));
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(column_->layout())->addWidget(row);
    return toggle;
}

// Goes to the presenter alone. The text fields are not refilled here, so what the user is typing
// is not overwritten by a newer stored version.
void BusinessSettingsBody::setStoredBusiness(const BusinessEntity& stored) {
    presenter_->setStoredBusiness(stored);
}

// Sets the texts that do not depend on the form's state; those that do are set in refresh(). It
// also gives the logo buttons their icons, which are drawn in theme colours.
void BusinessSettingsBody::retranslate() {
    const Texts& t = textsFor(this);
    const QColor primary = container_.read(appThemeProvider).colorScheme.primary;
    logoLabel_->setText(t.logo());
    galleryButton_->setIdle(t.chooseFromGallery(), appIcon(AppIcon::photoLibrary, primary, 18));
    cameraButton_->setText(t.takePhoto());
    cameraButton_->setIcon(appIcon(AppIcon::photoCamera, primary, 18));
    removeLogoButton_->setText(t.removeLogo());
    removeLogoButton_->setIcon(
        appIcon(AppIcon::deleteOutline, container_.read(appThemeProvider).colorScheme.error, 18));
    nameBlock_.label->setText(t.businessName());
    phoneBlock_.label->setText(t.phone());
    addressBlock_.label->setText(t.address());
    currencyBlock_.label->setText(t.currencyCode());
    currency_->setPlaceholderText(t.currencyCodeHint());
    taxBlock_.label->setText(t.taxPercent());
    taxBlock_.help->setText(t.appliedToNetAfterDiscountAndServiceChargeLeave());
    // addField() hides each help label, so the fields that have a help text must show it
    // themselves.
    taxBlock_.help->show();
    serviceBlock_.label->setText(t.serviceChargePercent());
    serviceBlock_.help->setText(t.appliedToNetAfterDiscountBeforeTaxLeaveEmpty());
    serviceBlock_.help->show();
    minStockBlock_.label->setText(t.minStockQuantityAlert());
    minStockBlock_.help->setText(t.minStockQuantityAlertHelp());
    minStockBlock_.help->show();
    blockTitle_->setText(t.blockSaleWhenOutOfStock());
    // This switch has no second line. Hiding the empty label keeps it from taking up space.
    blockSubtitle_->setVisible(false);
    creditTitle_->setText(t.allowCreditSales());
    creditSubtitle_->setText(t.letCashiersMarkASaleAsCreditDeferredPayment());
    discountTitle_->setText(t.enableDiscount());
    discountSubtitle_->setText(t.allowApplyingOrderDiscountAtCheckoutCart());
    modeBlock_.label->setText(t.discountMode());
    for (int i = 0; i < int(std::size(kDiscountModes)); ++i) {
        discountMode_->setItemText(i, (t.*kDiscountModes[i].label)());
    }
    syncCard_->retranslate();
    save_->setIdle(t.save());
}

// Carries the presenter's state into the widgets and never the other way. It leaves the typed
// texts alone, so it can run on any change while the user is writing.
void BusinessSettingsBody::refresh() {
    const Texts& t = textsFor(this);
    const BusinessSettingsPresenter& p = *presenter_;
    logoSquare_->setCurrentIndex(p.logoPath() ? 1 : 0);
    logoPreview_->setStoredValue(p.logoPath());
    galleryButton_->setBusy(p.isPickingLogo());
    // The cast gives the list a single element type; a mix of BusyButton and QPushButton pointers
    // would not compile here.
    for (QPushButton* b :
         {static_cast<QPushButton*>(galleryButton_), cameraButton_, removeLogoButton_}) {
        b->setEnabled(!p.isPickingLogo());
    }
    removeLogoButton_->setVisible(p.logoPath().has_value());

    modeBlock_.block->setVisible(p.showsDiscountMode());
    // One field serves both an amount and a percentage, so label, help and placeholder change
    // together with the mode.
    const bool fixed = p.discountIsFixed();
    discountValueBlock_.block->setVisible(p.showsDiscountValue());
    discountValueBlock_.label->setText(fixed ? t.fixedDiscountAmount() : t.discountPercent());
    discountValueBlock_.help->setText(fixed ? t.fixedDiscountHelp() : t.percentDiscountHelp());
    discountValueBlock_.help->show();
    discountValue_->setPlaceholderText(fixed ? QStringLiteral("0") : QStringLiteral("10"));

    // The card is given its whole state each time. That also sets the switch back after a toggle
    // that was refused.
    syncCard_->show(OnlineSyncCard::State{p.syncEnabled(), p.syncCode(), p.isEnablingSync(),
                                          p.isRegeneratingCode()});
    save_->setBusy(p.isSaving());
    save_->setEnabled(!p.isSaving());
}

void BusinessSettingsBody::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

// The widget may have joined its window, or the window may have changed width, without a resize of
// this widget, so the layout is worked out again when it is shown.
void BusinessSettingsBody::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyLayout();
}

// The window's width decides, not this widget's own. From kWideLayout up, pairs stand side by side
// with a gap of 14 in a column of at most 1080; below that they are stacked with a gap of 12 and
// at most 720.
void BusinessSettingsBody::applyLayout() {
    const bool wide = window()->width() >= kWideLayout;
    const int side = wide ? 24 : 20;
    column_->setMaximumWidth(wide ? 1080 : 720);
    column_->parentWidget()->layout()->setContentsMargins(side, 20, side, 20);
    // Margins and maximum width are set on each call, the rest only when the threshold is crossed.
    // laidOut_ lets the first call through even if wide_ already has the same value.
    if (laidOut_ && wide == wide_) return;
    laidOut_ = true;
    wide_ = wide;
    for (QBoxLayout* pair : pairs_) {
        pair->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        pair->setSpacing(wide ? 14 : 12);
    }
    saveSpacer_->setVisible(wide);
    // An equal minimum and maximum fix the button at 260 in the wide layout. In the narrow one
    // QWIDGETSIZE_MAX lifts the limit again so that it can fill the row.
    saveBox_->setMinimumWidth(wide ? 260 : 0);
    saveBox_->setMaximumWidth(wide ? 260 : QWIDGETSIZE_MAX);
}

// Gives the error now shown for a field, or an empty string. isVisibleTo() ignores whether the
// page itself is on screen, but a hidden block, such as the discount value's, still counts as
// hidden. The block is used without a null test, so a new enum value needs its own case.
QString BusinessSettingsBody::problemText(BusinessSettingsField field) const {
    const FieldBlock* block = nullptr;
    switch (field) {
        case BusinessSettingsField::name:
            block = &nameBlock_;
            break;
        case BusinessSettingsField::currency:
            block = &currencyBlock_;
            break;
        case BusinessSettingsField::minStockQuantityAlert:
            block = &minStockBlock_;
            break;
        case BusinessSettingsField::discountValue:
            block = &discountValueBlock_;
            break;
    }
    return block->error->isVisibleTo(this) ? block->error->text() : QString();
}

// Joins the typed texts with what the presenter holds. The braces fill the argument by position,
// so the texts must stay in the order its type declares.
BusinessSettingsForm BusinessSettingsBody::form() const {
    return presenter_->form({name_->text(), phone_->text(), address_->toPlainText(), tax_->text(),
                             serviceCharge_->text(), minStock_->text(), discountValue_->text()});
}

// Goes through all four fields and not just those with a problem, so an error from an earlier
// attempt disappears once its field is right.
void BusinessSettingsBody::showProblems(
    const std::map<BusinessSettingsField, BusinessSettingsProblem>& problems) {
    const Texts& t = textsFor(this);
    const std::pair<BusinessSettingsField, FieldBlock*> blocks[] = {
        {BusinessSettingsField::name, &nameBlock_},
        {BusinessSettingsField::currency, &currencyBlock_},
        {BusinessSettingsField::minStockQuantityAlert, &minStockBlock_},
        {BusinessSettingsField::discountValue, &discountValueBlock_},
    };
    for (const auto& [field, block] : blocks) {
        const auto found = problems.find(field);
        const bool shown = found != problems.end();
        block->error->setVisible(shown);
        if (shown) {
            // A problem other than required is worded as an invalid value, so a new kind would
            // need its own text here.
            block->error->setText(found->second == BusinessSettingsProblem::required
                                      ? t.required()
                                      : t.invalidValue());
        }
        // Item 1 of the block is the input, after the label at 0, as addField() laid them out.
        QWidget* input = block->block->layout()->itemAt(1)->widget();
        setInputError(input, shown);
    }
}

// Options that cannot be read count as no server being set, so callers need to test for an empty
// string and nothing else.
QString BusinessSettingsBody::serverBaseUrl() const {
    try {
        return container_.read(syncServiceOptionsProvider).baseUrl.trimmed();
    } catch (...) {
        return QString();
    }
}

// ---- logo

void BusinessSettingsBody::_pickLogo(ImagePickerSource source) {
    // One pick at a time: a second would share the same progress flag, and whichever finished
    // first would clear it for both.
    if (presenter_->isPickingLogo()) return;
    presenter_->setPickingLogo(true);
    // A picker that fails counts as a file that could not be stored; only a closed one is no
    // change at all.
    bool closed = false;
    QString pickedFile;
    // The lambda captures by reference, and closed is tested right after the call, so both depend
    // on futureOf() running it at once.
    const QFuture<QString> stored = futureOf([&]() -> QFuture<QString> {
        const std::optional<QString> picked = imagePicker_->pick(this, source);
        closed = !picked;
        // This result is not looked at, because the test of closed below returns first. It is
        // there to give the lambda a future to return.
        if (closed) return QtFuture::makeReadyFuture(QString());
        pickedFile = *picked;
        return persistBusinessLogo(*picked);
    });
    if (closed) {
        presenter_->setPickingLogo(false);
        return;
    }
    // The file name is copied into the callback, which can run after this method has returned.
    whenFinished(stored, this, [this, pickedFile](QFuture<QString> done) {
        if (!isMounted(this)) return;
        QString path;
        try {
            // result() rethrows a failure of the copying. A picture that is too large gets its own
            // message with its width and height; other failures leave path empty and are told
            // apart below.
            path = done.result();
        } catch (const PictureTooLarge& tooLarge) {
            AppSnackBar::error(
                this, container_,
                textsFor(this).pictureTooLarge(tooLarge.size().width(), tooLarge.size().height()));
            // This branch returns early, so it has to clear the flag itself, or the logo buttons
            // would stay disabled.
            presenter_->setPickingLogo(false);
            return;
        } catch (...) {
            // Unreadable or unwritable: the previous logo stays in the form.
        }
        // A file that is there but in no format read here says so; one that cannot be read or
        // stored does not.
        if (path.isEmpty() && QFileInfo(pickedFile).isReadable() &&
            !isReadablePictureFile(pickedFile)) {
            AppSnackBar::error(this, container_, textsFor(this).pictureFormatNotSupported());
        } else if (path.isEmpty()) {
            // A picker that threw ends here as well: pickedFile is still empty then, so it is not
            // a readable file and the message about the format does not apply.
            AppSnackBar::error(this, container_, textsFor(this).couldNotSaveLogo());
        } else {
            // The new logo goes to the presenter, which shows it in the preview; the business
            // record is written by Save.
            presenter_->setLogoPath(path);
        }
        presenter_->setPickingLogo(false);
    });
}

void BusinessSettingsBody::_removeLogo() {
    // The file stays where it is; Save writes the empty logo.
    presenter_->setLogoPath(std::nullopt);
}

// ---- save

void BusinessSettingsBody::_save() {
    if (presenter_->isSaving()) return;
    // showProblems() is called even when the list is empty, because that call is what clears the
    // old messages.
    const std::map<BusinessSettingsField, BusinessSettingsProblem> problems =
        validateBusinessSettings(form());
    showProblems(problems);
    if (!problems.empty()) return;
    // The whole save is refused here, not just its sync part. The saving flag is not set yet, so
    // the button stays usable.
    if (presenter_->syncEnabled() && serverBaseUrl().isEmpty()) {
        AppSnackBar::error(this, container_, textsFor(this).cloudSyncSetServerUrlFirst());
        return;
    }
    presenter_->setSaving(true);
    // The plan is made before the coroutine is entered, so the previous and the new sync state are
    // those of the moment Save was pressed.
    runSave(presenter_->planSave());
}

// Works in a fixed order: local write, policy to the server if sync changed, confirmation and
// storing of a new recovery code, then the success message and closing the page. A failed local
// write ends it before the server hears of the change.
Task<void> BusinessSettingsBody::runSave(BusinessSettingsPresenter::SavePlan plan) {
    // self turns null when the page is deleted. The container is kept in a local, so that steps
    // after a wait can reach it without going through a page that may be gone.
    QPointer<BusinessSettingsBody> self(this);
    ProviderContainer* container = &container_;
    // The writes and the server's policy go through when the page closes meanwhile; only what
    // is shown waits on the page.
    const BeyondScreen work(*container);
    // Belongs to the page and is deleted with it. After a wait it must be used behind a check that
    // the page is still there, as is done below.
    BusinessSettingsPresenter* presenter = presenter_;
    const QString id = presenter->stored().id;
    const bool previousSync = plan.previousSync;
    const bool syncOn = plan.syncOn;
    try {
        const std::optional<QString> code = plan.syncCode;
        const std::optional<QString> newCode = plan.recoveryCode;
        const std::optional<QString> newHash = plan.recoveryHash;
        const bool alreadyShown = plan.recoveryAlreadyShown;
        const BusinessEntity entity = presenter->businessToSave(
            plan, form(), container->read(databaseProvider)->clock().now());
        const std::shared_ptr<BusinessRepository> repo =
            container->read(businessRepositoryProvider);
        // The second argument is true only when this save turns sync from off to on. Saving with
        // sync already on, or switching it off, passes false.
        const QFuture<void> saved = repo->saveSettings(entity, !previousSync && syncOn);
        co_await awaitBeyondScreen(saved, work);

        // The server is told only about a change, in either direction, and only with a real code.
        // The test also rules out a missing code, so *code can be read below.
        if (previousSync != syncOn && !isPlaceholderOrMissingSyncCode(code)) {
            try {
                const std::shared_ptr<SyncEngine> engine = container->read(syncServiceProvider);
                const QFuture<void> pushed = engine->pushRemoteSyncPolicy(id, syncOn, *code);
                co_await awaitBeyondScreen(pushed, work);
            } catch (...) {
                // A server that cannot be reached does not fail the save, since the settings are
                // already stored. The inner catch keeps the error from the handler below, and the
                // steps that follow still run.
                if (self && isMounted(self)) {
                    AppSnackBar::info(self, container_, textsFor(self).savedLocallySyncLater());
                }
            }
        }
        // Without a page nobody can confirm a new recovery code, so this part is left out when the
        // page has closed.
        if (newHash && self && isMounted(self)) {
            if (!alreadyShown) {
                const QFuture<bool> shown = _showRecoveryCodeDialog(*newCode);
                // Bound to the page, unlike the writes: the answer matters only while the dialog's
                // page exists.
                const bool confirmed = co_await awaitFuture(shown, this);
                if (!isMounted(this)) co_return;
                // The form was written; only the code went unconfirmed, so Save is free again.
                if (!confirmed) {
                    presenter->setSaving(false);
                    co_return;
                }
                // The repository is given the hash and not the code itself, and only after the
                // user has confirmed the code.
                const QFuture<void> kept = repo->keepRecoveryCode(
                    id, *newHash, container->read(databaseProvider)->clock().now());
                co_await awaitBeyondScreen(kept, work);
            }
            if (self && isMounted(self)) presenter->recoveryKept();
        }
        if (self && isMounted(self)) {
            // The flag is cleared while the page is still there, and closing comes last because
            // nothing may touch the page after it.
            presenter->setSaving(false);
            AppSnackBar::success(self, container_, textsFor(self).businessSaved());
            closePushedPage(self);
            co_return;
        }
    } catch (...) {
        // The page stays open with its entries, so the user can try again.
        if (self && isMounted(self)) {
            AppSnackBar::error(
                self, container_,
                textsFor(self).saveFailed(errorDisplayText(std::current_exception())));
        }
    }
    // Frees the button after an error. The successful way has already returned, and with the page
    // gone there is nothing to free.
    if (self && isMounted(self)) presenter->setSaving(false);
}

// ---- online sync

void BusinessSettingsBody::_onOnlineSyncToggled(bool on) {
    // Switching off starts no write here. Save carries it out: runSave() sees that the state
    // differs from the stored one and tells the server as well.
    if (!on) {
        presenter_->switchSyncOff();
        return;
    }
    if (presenter_->isEnablingSync()) return;
    if (serverBaseUrl().isEmpty()) {
        AppSnackBar::error(this, container_, textsFor(this).cloudSyncSetServerUrlFirst());
        // Nothing changed in the presenter, so no signal would come. Without this call the card's
        // switch would stay on although sync is off.
        refresh();
        return;
    }
    // The presenter decides whether there is anything to start. Once started, runEnableSync() has
    // to clear the progress flag again.
    if (presenter_->beginEnableSync()) runEnableSync();
}

// Two stages, the second only if the first says yes: the recovery code is shown and confirmed,
// then sync is written and sent. An error from either stage ends up in the one handler here.
Task<void> BusinessSettingsBody::runEnableSync() {
    try {
        const QFuture<bool> prepared = _ensureRecoveryCodePreparedAndShownIfNeeded().future();
        const bool go = co_await awaitFuture(prepared, this);
        if (go) {
            const QFuture<void> persisted = _persistSyncEnableImmediately().future();
            co_await awaitFuture(persisted, this);
        }
    } catch (...) {
        if (isMounted(this)) {
            AppSnackBar::error(
                this, container_,
                textsFor(this).saveFailed(errorDisplayText(std::current_exception())));
        }
    }
    // Runs after a refusal, a success and a failure alike. If it were missed, the test of
    // isEnablingSync() would turn down later attempts.
    if (isMounted(this)) presenter_->setEnablingSync(false);
}

// True means switching on may continue, either because there is no code to show or because the
// user confirmed it. False means stop without writing; that is not an error and gives no message.
Task<bool> BusinessSettingsBody::_ensureRecoveryCodePreparedAndShownIfNeeded() {
    const std::optional<QString> code = presenter_->recoveryCodeToShow();
    if (!code) co_return true;
    const QFuture<bool> shown = _showRecoveryCodeDialog(*code);
    const bool confirmed = co_await awaitFuture(shown, this);
    // Gone without "I saved it": nothing is written for a code nobody confirmed.
    if (!confirmed || !isMounted(this)) co_return false;
    // Marked after the confirmation and not when the dialog opens, so a code that was dismissed
    // does not count as shown.
    presenter_->markRecoveryCodeShown();
    co_return true;
}

// Writes the switch-on at once instead of waiting for Save. The local write comes first, so a
// failure there means the server is not told and no sync pass starts.
Task<void> BusinessSettingsBody::_persistSyncEnableImmediately() {
    QPointer<BusinessSettingsBody> self(this);
    ProviderContainer* container = &container_;
    // Like Save, the switch-on is written and sent when the page closes meanwhile.
    const BeyondScreen work(*container);
    // form() is not read here, so edits in the text fields are not written along with the
    // switch-on and wait for Save.
    const BusinessEntity entity =
        presenter_->businessToEnableSync(container->read(databaseProvider)->clock().now());
    // Relies on businessToEnableSync() having put a code into the entity.
    const QString code = *entity.syncCode;
    const QString id = entity.id;
    const QFuture<void> saved =
        container->read(businessRepositoryProvider)->saveSettings(entity, true);
    co_await awaitBeyondScreen(saved, work);
    const std::shared_ptr<SyncEngine> engine = container->read(syncServiceProvider);
    // As in runSave(), a failed push gives a notice and does not undo the local write.
    try {
        const QFuture<void> pushed = engine->pushRemoteSyncPolicy(id, true, code);
        co_await awaitBeyondScreen(pushed, work);
    } catch (...) {
        if (self && isMounted(self))
            AppSnackBar::info(self, container_, textsFor(self).savedLocallySyncLater());
    }
    // Runs even when the push failed. An error in this pass is not caught here and is reported by
    // runEnableSync().
    const QFuture<void> pass = engine->runOnce();
    co_await awaitBeyondScreen(pass, work);
    // The waits above can outlast the page, so self is tested before presenter_ is reached through
    // this object.
    if (!self || !isMounted(self)) co_return;
    presenter_->recoveryKept();
    AppSnackBar::success(self, container_, textsFor(self).businessSaved());
}

QFuture<bool> BusinessSettingsBody::_showRecoveryCodeDialog(QString code) {
    return showRecoveryCodeDialog(container_, this, code);
}

void BusinessSettingsBody::_regeneratePairingCode() {
    // The code can be renewed only while sync is on, and one request at a time.
    if (!presenter_->syncEnabled() || presenter_->isRegeneratingCode()) return;
    const Texts& t = textsFor(this);
    ConfirmRequest request;
    request.title = t.regeneratePairingCodeQuestion();
    request.text = t.regeneratePairingCodeDescription();
    request.cancelLabel = t.cancel();
    request.confirmLabel = t.regenerate();
    QPointer<BusinessSettingsBody> self(this);
    // The answer may come after the page has closed, so the callback holds a QPointer and tests it
    // before use.
    askToConfirm(this, container_.read(appThemeProvider), request, [self](bool yes) {
        if (!yes || !self || !isMounted(self)) return;
        // Set after the user agreed, so a cancelled question leaves no flag to clear.
        self->presenter_->setRegeneratingCode(true);
        const QFuture<QString> regenerated = futureOf([&] {
            return self->container_.read(syncServiceProvider)
                ->regeneratePairingCode(self->presenter_->stored().id);
        });
        BusinessSettingsBody* body = self;
        // The callback holds a plain pointer, as body is also the context given to whenFinished();
        // _pickLogo() is built the same way.
        whenFinished(regenerated, body, [body](QFuture<QString> done) {
            if (!isMounted(body)) return;
            const Texts& texts = textsFor(body);
            try {
                // A failed request is rethrown here, before setSyncCode(), so the old code stays
                // in the presenter and on the card.
                const QString code = done.result();
                body->presenter_->setSyncCode(code);
                // The code is isolated from left to right, so a right-to-left sentence around it
                // does not change the order of its characters.
                AppSnackBar::success(
                    body, body->container_,
                    texts.newPairingCode(isolateLeftToRight(body->layoutDirection(), code)));
            } catch (...) {
                AppSnackBar::error(
                    body, body->container_,
                    texts.couldNotRegenerate(errorDisplayText(std::current_exception())));
            }
            // Placed after the try block so that success and failure both free the action for
            // another request.
            body->presenter_->setRegeneratingCode(false);
        });
    });
}
