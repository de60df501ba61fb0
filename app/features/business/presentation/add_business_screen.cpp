/*
 * Builds the form for a further business and turns what was typed into a stored entity. The
 * constructor creates the widgets without words; refresh() fills in the texts and the busy state,
 * so it runs at the end of construction, on a language change and when submitting_ flips.
 * _submit() checks the name, builds the entity and starts the repository's create, and finish()
 * ends the attempt with an error message or by closing the page. The currency and the stock rule
 * follow their widgets' signals into fields, while name, phone and address are read from the
 * widgets on submit.
 */
#include "features/business/presentation/add_business_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/errors/app_exception.h"
#include "core/providers/database_provider.h"
#include "core/utils/when_finished.h"
#include "features/business/domain/entities/new_business.h"
#include "features/business/presentation/onboarding/currency_choices.h"
#include "features/business/providers/business_repository_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/app_switch.h"
#include "shared/busy_button.h"
#include "shared/layout_breakpoints.h"
#include "shared/management_page.h"
#include "shared/pushed_page.h"
#include "shared/text_box_lines.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The label starts empty because refresh() sets its text in the language then in use.
QLabel* fieldLabel(const AppTheme& theme, QWidget* parent) {
    return makeLabel(theme, QString(), theme.textTheme.labelLarge, parent, Tone::muted);
}

}  // namespace

AddBusinessScreen::AddBusinessScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("addBusinessScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(theme, this);
    root->addWidget(page_);

    auto* scroll = new QScrollArea(page_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(scroll);
    auto* column = new QVBoxLayout(content_);
    column->setSpacing(12);

    intro_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, content_, Tone::muted);
    intro_->setWordWrap(true);
    column->addWidget(intro_);

    nameLabel_ = fieldLabel(theme, content_);
    column->addWidget(nameLabel_);
    name_ = new QLineEdit(content_);
    name_->setObjectName(QStringLiteral("addBusinessName"));
    column->addWidget(name_);
    // The page opens with the name field focused, so what is typed first is not lost.
    setFocusProxy(name_);
    nameError_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, content_, Tone::error);
    nameError_->setObjectName(QStringLiteral("addBusinessNameError"));
    nameError_->hide();
    column->addWidget(nameError_);

    currencyLabel_ = fieldLabel(theme, content_);
    column->addWidget(currencyLabel_);
    currencyField_ = new QComboBox(content_);
    currencyField_->setObjectName(QStringLiteral("addBusinessCurrency"));
    currencyField_->setMinimumHeight(44);
    currencyField_->addItems(currencyChoices());
    // indexOf() gives -1 for a currency that is not among the choices. The box then shows no
    // selection, while currency_ keeps its value and is still what gets stored.
    currencyField_->setCurrentIndex(int(currencyChoices().indexOf(currency_)));
    // activated fires for a choice made by the user, not for the setCurrentIndex() above. An index
    // outside the list falls back to the currency already held.
    connect(currencyField_, &QComboBox::activated, this,
            [this](int index) { currency_ = currencyChoices().value(index, currency_); });
    column->addWidget(currencyField_);

    phoneLabel_ = fieldLabel(theme, content_);
    column->addWidget(phoneLabel_);
    phone_ = new QLineEdit(content_);
    phone_->setObjectName(QStringLiteral("addBusinessPhone"));
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(phone_);

    addressLabel_ = fieldLabel(theme, content_);
    column->addWidget(addressLabel_);
    address_ = new QPlainTextEdit(content_);
    address_->setObjectName(QStringLiteral("addBusinessAddress"));
    // Tab moves on to the next field instead of putting a tab character into the address.
    address_->setTabChangesFocus(true);
    fitTextBoxToLines(address_, 2);
    column->addWidget(address_);
    // Enter in the name field moves on to the currency and does not submit the form.
    connect(name_, &QLineEdit::returnPressed, currencyField_,
            [this] { currencyField_->setFocus(); });

    auto* card = new QFrame(content_);
    markAsCard(card);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 12, 16, 12);
    auto* cardTexts = new QVBoxLayout;
    cardTexts->setSpacing(2);
    stockTitle_ = makeLabel(theme, QString(), theme.textTheme.bodyLarge, card);
    stockTitle_->setWordWrap(true);
    cardTexts->addWidget(stockTitle_);
    stockSubtitle_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, card, Tone::muted);
    stockSubtitle_->setWordWrap(true);
    cardTexts->addWidget(stockSubtitle_);
    cardRow->addLayout(cardTexts, 1);
    stockSwitch_ = newAppSwitch(card, QStringLiteral("addBusinessBlockSale"));
    // The switch takes its first state from the field, so the default is written in one place, the
    // class declaration.
    stockSwitch_->setChecked(blockSaleWhenOutOfStock_);
    connect(stockSwitch_, &QCheckBox::toggled, this,
            [this](bool on) { blockSaleWhenOutOfStock_ = on; });
    cardRow->addWidget(stockSwitch_, 0, Qt::AlignVCenter);
    column->addWidget(card);

    create_ = new BusyButton(theme.colorScheme, content_);
    create_->setObjectName(QStringLiteral("addBusinessCreate"));
    setButtonVariant(create_, AppButtonVariant::filled);
    create_->setMinimumHeight(44);
    connect(create_, &QPushButton::clicked, this, [this] { _submit(); });
    column->addWidget(create_);
    column->addStretch(1);

    scroll->setWidget(content_);
    page_->setBody(scroll);
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

// Can be repeated at any time: it rewrites texts and the button state but leaves alone what the
// user entered and whether the name error is visible.
void AddBusinessScreen::refresh() {
    const AppLocalizations& t = textsFor(this);
    page_->setTitle(t.newBusiness());
    intro_->setText(t.addAnotherStoreDescription());
    nameLabel_->setText(t.businessName());
    name_->setPlaceholderText(t.businessNameExample());
    name_->setAccessibleName(t.businessName());
    nameError_->setText(t.enterAName());
    currencyLabel_->setText(t.currency());
    phoneLabel_->setText(t.phoneOptional());
    addressLabel_->setText(t.addressOptional());
    stockTitle_->setText(t.blockSaleWhenOutOfStock());
    stockSubtitle_->setText(t.blockSaleWhenOutOfStockDescription());
    // Busy: the ring alone.
    create_->setIdle(t.createBusiness());
    create_->setBusy(submitting_);
    create_->setEnabled(!submitting_);
}

void AddBusinessScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QMargins padding = screenPadding(this);
    // The column's margins follow the screen padding on each resize, with 8 more above and 24 more
    // below: a top padding of 16 gives a margin of 24.
    content_->layout()->setContentsMargins(padding.left(), padding.top() + 8, padding.right(),
                                           padding.bottom() + 24);
}

void AddBusinessScreen::_submit() {
    // The button is disabled during a submit, but _submit() is public and can be called without
    // it, so a second create is stopped here too.
    if (submitting_) return;
    // Checked only on create, not while typing.
    const QString name = name_->text().trimmed();
    // Set in both directions, so a corrected name also clears the error left by the attempt
    // before.
    nameError_->setVisible(name.isEmpty());
    setInputError(name_, name.isEmpty());
    if (name.isEmpty()) return;
    submitting_ = true;
    refresh();

    BusinessEntity business;
    // Reading the database provider or building the entity can throw. finish() then clears
    // submitting_, without which the button would stay disabled.
    try {
        business = newBusiness(name, container_.read(databaseProvider)->clock().now());
    } catch (...) {
        finish(std::current_exception());
        return;
    }
    const QString phone = phone_->text().trimmed();
    const QString address = address_->toPlainText().trimmed();
    // A blank phone or address is not assigned, so the entity keeps what newBusiness() gave it and
    // no empty text is written over that.
    if (!phone.isEmpty()) business.phone = phone;
    if (!address.isEmpty()) business.address = address;
    business.currency = currency_;
    business.blockSaleWhenOutOfStock = blockSaleWhenOutOfStock_;

    QFuture<QString> created;
    // Catches what is thrown before there is a future to wait for. A failure inside the create
    // itself comes out of done.result() below.
    try {
        created = container_.read(businessRepositoryProvider)->create(business);
    } catch (...) {
        finish(std::current_exception());
        return;
    }
    // The new business is selected whether or not the page is still there to see it.
    ProviderContainer& container = container_;
    // The wait hangs on the container's context, not on this widget, so the callback can run after
    // the page is gone. It therefore takes the container by itself and reaches the page through a
    // QPointer, which turns null when the page is deleted.
    QPointer<AddBusinessScreen> self(this);
    whenFinished(created, container.context(), [&container, self](QFuture<QString> done) {
        std::exception_ptr error;
        try {
            // result() rethrows a failed create, so nothing is selected in that case. An error
            // from set() is reported the same way.
            notifierOf(container, selectedBusinessIdProvider).set(done.result());
        } catch (...) {
            error = std::current_exception();
        }
        if (self == nullptr || !isMounted(self)) return;
        self->finish(error);
    });
}

// Ends an attempt, with a null error meaning success. submitting_ is cleared before refresh(),
// which reads it to free the button. After an error the page stays open with its entries, ready
// for another try.
void AddBusinessScreen::finish(std::exception_ptr error) {
    submitting_ = false;
    refresh();
    if (error) {
        AppSnackBar::error(this, container_,
                           textsFor(this).couldNotCreateBusiness(errorDisplayText(error)));
        return;
    }
    closePushedPage(this);
}

// The caller owns the widget unless it passes a parent, which then deletes it.
QWidget* createAddBusinessScreen(ProviderContainer& container, QWidget* parent) {
    return new AddBusinessScreen(container, parent);
}
