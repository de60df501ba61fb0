/*
 * Shows the customers of the current business as tiles and lets the user add, edit or delete them.
 * The business id selects a feed of customers; each change of the feed ends in showBody(), which
 * picks the loading, error, empty or content view and hands the rows to the list. Tiles only emit
 * what the user asked for, and the screen answers with the form sheet or a confirmation. Neither a
 * save nor a delete touches the rows here: the list changes when the feed brings the customers
 * again.
 */
#include "features/customers/presentation/customers_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/utils/when_finished.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/customers/domain/customer_display_name.h"
#include "features/customers/presentation/customer_form_sheet.h"
#include "features/customers/providers/customer_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/button_label.h"
#include "shared/confirm_dialog.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// From this page width on, the list's side margins are 24 instead of 16: a width of 720 gets 24,
// 719 still 16.
constexpr int kWideMargins = 720;

}  // namespace

// Builds the widgets without a customer; show() fills them, and can do so again for another one.
// The theme is kept as a copy because show() needs its colours after the constructor has returned.
CustomerTile::CustomerTile(const AppTheme& theme, QWidget* parent)
    : TapCard(parent), theme_(theme) {
    setObjectName(QStringLiteral("customerTile"));
    markAsCard(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(14);
    icon_ = new QLabel(this);
    icon_->setFixedSize(40, 40);
    icon_->setAlignment(Qt::AlignCenter);
    // The radius is half the label's fixed 40 pixels, which makes the background a circle.
    icon_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 20px; }")
                             .arg(theme.colorScheme.primaryContainer.name()));
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    name_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, this);
    name_->setObjectName(QStringLiteral("customerName"));
    name_->setFont(fontOf(theme.textTheme.titleMedium, true));
    nameRow->addWidget(name_);
    badge_ = makeLabel(theme, QString(), theme.textTheme.labelSmall, this, Tone::primary);
    badge_->setObjectName(QStringLiteral("customerDefaultBadge"));
    badge_->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 2px 8px; }")
            .arg(theme.colorScheme.primaryContainer.name()));
    nameRow->addWidget(badge_);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    phone_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, this, Tone::muted);
    phone_->setObjectName(QStringLiteral("customerPhone"));
    texts->addWidget(phone_);
    email_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, this, Tone::muted);
    email_->setObjectName(QStringLiteral("customerEmail"));
    texts->addWidget(email_);
    row->addLayout(texts, 1);
    auto makeButton = [&](const char* name, AppIcon icon) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setIcon(appIcon(icon, theme.colorScheme.onSurfaceVariant, 20));
        row->addWidget(button);
        return button;
    };
    edit_ = makeButton("customerEditButton", AppIcon::edit);
    delete_ = makeButton("customerDeleteButton", AppIcon::deleteOutline);
    // The handlers read customer_ at the moment of the click, so a tile filled again reports the
    // customer it shows now, not the first one.
    connect(edit_, &QToolButton::clicked, this, [this] { emit editRequested(customer_); });
    connect(delete_, &QToolButton::clicked, this, [this] { emit deleteRequested(customer_); });
    // The walk-in customer does not react to taps.
    connect(this, &TapCard::tapped, this, [this] {
        // Hiding the buttons is not enough for the walk-in customer, since the card itself still
        // sends taps.
        if (!customer_.isWalkIn) emit editRequested(customer_);
    });
}

// Sets each customer-dependent property both ways, never just switching something on, so a tile
// that showed the walk-in customer before loses the badge and gets its buttons back for an
// ordinary one.
void CustomerTile::show(const CustomerEntity& customer) {
    customer_ = customer;
    const AppLocalizations& texts = textsFor(this);
    const AppColorScheme& scheme = theme_.colorScheme;
    icon_->setPixmap(appIcon(customer.isWalkIn ? AppIcon::storefront : AppIcon::person,
                             scheme.onPrimaryContainer, 22)
                         .pixmap(22, 22));
    name_->setText(customerDisplayName(texts, customer));
    badge_->setText(texts.defaultLabel());
    badge_->setVisible(customer.isWalkIn);
    const QString phone = customer.phone.value_or(QString());
    const QString email = customer.email.value_or(QString());
    phone_->setText(phone);
    // An empty line is hidden rather than left blank, so it takes no height; the list's shape
    // function relies on the same test.
    phone_->setVisible(!phone.isEmpty());
    email_->setText(email);
    email_->setVisible(!email.isEmpty());
    edit_->setVisible(!customer.isWalkIn);
    delete_->setVisible(!customer.isWalkIn);
    edit_->setToolTip(texts.editCustomer());
    delete_->setToolTip(texts.delete_());
    setCursor(customer.isWalkIn ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QString CustomerTile::nameText() const { return name_->text(); }

QStringList CustomerTile::detailLines() const {
    QStringList out;
    // isHidden() tells whether the line itself was hidden by show(); isVisible() would also be
    // false for a filled line whenever the tile or its window is not on screen.
    if (!phone_->isHidden()) out << phone_->text();
    if (!email_->isHidden()) out << email_->text();
    return out;
}

CustomersListScreen::CustomersListScreen(ProviderContainer& container, QWidget* parent)
    : ListPage(container, QStringLiteral("customers"), parent), container_(container) {
    setObjectName(QStringLiteral("customersListScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    connect(page()->floatingButton(), &QPushButton::clicked, this, [this] { showEditSheet(); });

    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(appIcon(AppIcon::groupOff, theme.colorScheme.outline, 56).pixmap(56, 56));
    const ListEmptyState empty = makeListEmptyState(theme, QStringLiteral("customers"), emptyIcon,
                                                    QMargins(9, 9, 9, 9), true, this);
    emptyTitle_ = empty.title;
    emptyTitle_->setFont(fontOf(theme.textTheme.titleLarge, true));
    emptyText_ = empty.text;
    emptyAdd_ = new QPushButton(empty.panel);
    emptyAdd_->setObjectName(QStringLiteral("customersEmptyAddButton"));
    setButtonVariant(emptyAdd_, AppButtonVariant::filled);
    connect(emptyAdd_, &QPushButton::clicked, this, [this] { showEditSheet(); });
    // Under the line, above the closing stretch.
    empty.column->insertWidget(empty.column->count() - 1, emptyAdd_, 0, Qt::AlignHCenter);
    setEmpty(empty.panel);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    listColumn_ = new QVBoxLayout(inner);
    list_ = new LazyRowList(inner);
    list_->setSpacing(8, 8);
    // The first function makes a tile and connects it once, the second fills it for a row. The
    // cast in the second holds because the first makes nothing but CustomerTile.
    list_->setRowWidgets(
        [this](QWidget* parent) -> QWidget* {
            auto* tile = new CustomerTile(container_.read(appThemeProvider), parent);
            connect(tile, &CustomerTile::editRequested, this,
                    [this](const CustomerEntity& customer) { showEditSheet(customer); });
            connect(tile, &CustomerTile::deleteRequested, this,
                    &CustomersListScreen::confirmDelete);
            return tile;
        },
        [this](QWidget* tile, int row) { static_cast<CustomerTile*>(tile)->show(rows_.at(row)); });
    // The tile's height depends only on which of its lines show.
    list_->setShape([this](int row) {
        // The key has one digit for the phone and one for the email: "10" is a phone only, "11"
        // both, "00" neither. An empty string counts as none, as in CustomerTile::show(), and the
        // two tests have to stay alike or rows of different heights would share a key.
        const CustomerEntity& c = rows_.at(row);
        return QStringLiteral("%1%2")
            .arg(c.phone.value_or(QString()).isEmpty() ? 0 : 1)
            .arg(c.email.value_or(QString()).isEmpty() ? 0 : 1);
    });
    // The row functions above index rows_ directly, so the model given to the list has to be that
    // same object.
    list_->setModel(&rows_);
    listColumn_->addWidget(list_);
    listColumn_->addSpacing(72);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    listColumn_->addStretch(1);
    scroll->setWidget(inner);
    setContent(scroll);

    // The gate below reads this provider, so a change of business has to send the page through its
    // flow again.
    refreshOn(effectiveBusinessIdProvider);
    // The functions give the page, in this order, the gate for the current business, the texts,
    // the feed to follow for an id, and the drawing of the body. Texts are set there and not in
    // the constructor, so they can be set again.
    setFlow({
        [this] { return ListGate::forBusiness(container_.read(effectiveBusinessIdProvider)); },
        [this](const AppLocalizations& texts) {
            page()->setTitle(texts.customers());
            QPushButton* add = page()->floatingButton();
            add->setText(buttonLabel(texts.addCustomer()));
            add->setIcon(appIcon(AppIcon::personAdd,
                                 container_.read(appThemeProvider).colorScheme.onPrimary, 22));
            emptyTitle_->setText(texts.noCustomersYet());
            emptyText_->setText(texts.addCustomersToTrackPurchasesAndOfferCreditSales());
            emptyAdd_->setText(buttonLabel(texts.addFirstCustomer()));
        },
        [this](const std::optional<QString>& id) {
            customers_.follow(container_, id, [this] { showBody(); });
        },
        [this] { showBody(); },
    });
}

// Draws whatever the feed holds now, and does nothing without a business. The rows are read only
// after showState() has returned true, because value().value() needs customers that have loaded.
void CustomersListScreen::showBody() {
    if (!businessId()) return;
    const AppLocalizations& texts = textsFor(this);
    if (!showState(
            customers_.value(),
            [&texts](const QString& error) { return texts.couldNotLoadCustomers(error); },
            customers_.retry(container_))) {
        return;
    }
    // Set before the choice of view, so an empty result also clears the rows of an earlier feed.
    // The walk-in customer counts as a row like the others.
    rows_.setRows(customers_.value().value());
    if (rows_.rows().empty()) {
        showEmpty();
    } else {
        showContent();
    }
}

void CustomersListScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    const int side = width() >= kWideMargins ? 24 : 16;
    listColumn_->setContentsMargins(side, 12, side, 12);
}

QList<CustomerTile*> CustomersListScreen::tiles() const {
    // The rows are not cleared while an error or loading view shows, so the list could still hold
    // earlier tiles.
    if (mode() != QLatin1String("content")) return {};
    return list_->rowWidgetsAs<CustomerTile>();
}

// Without a customer the sheet opens for a new one. The business id is the page's current one, and
// without it nothing opens.
void CustomersListScreen::showEditSheet(std::optional<CustomerEntity> customer) {
    if (!businessId()) return;
    openCustomerFormSheet(container_, *businessId(), std::move(customer), this);
}

// The customer comes by reference, possibly from a tile that is refilled or deleted while the
// question is open, so both callbacks capture a copy. The QPointer likewise turns null if the
// screen is destroyed before the answer or the end of the write.
void CustomersListScreen::confirmDelete(const CustomerEntity& customer) {
    const AppLocalizations& texts = textsFor(this);
    ConfirmRequest request;
    request.title = texts.deleteCustomer();
    request.text = texts.removeCustomerConfirmation(customer.name);
    request.cancelLabel = texts.cancel();
    request.confirmLabel = texts.delete_();
    request.destructive = true;
    QPointer<CustomersListScreen> self(this);
    askToConfirm(this, container_.read(appThemeProvider), request, [self, customer](bool yes) {
        if (!yes || !self || !isMounted(self)) return;
        QFuture<void> write;
        try {
            // Uses the customer's own business id, not the page's current one, so a change of
            // business while the question is open cannot misdirect the delete.
            write = self->container_.read(customerRepositoryProvider)
                        ->deleteCustomer(customer.businessId, customer.id);
        } catch (...) {
            AppSnackBar::error(self, self->container_,
                               textsFor(self).couldNotDeleteCustomer(
                                   userFacingErrorText(std::current_exception())));
            return;
        }
        whenFinished(write, self.data(), [self, customer](QFuture<void> done) {
            // Checked a second time because the screen may have gone away while the write ran; the
            // delete then stands, only without a notice.
            if (!self || !isMounted(self)) return;
            try {
                // Rethrows a failed delete, such as "Customer not found", so the success notice is
                // skipped.
                done.waitForFinished();
                AppSnackBar::success(self, self->container_,
                                     textsFor(self).customerRemoved(customer.name));
            } catch (...) {
                AppSnackBar::error(self, self->container_,
                                   textsFor(self).couldNotDeleteCustomer(
                                       userFacingErrorText(std::current_exception())));
            }
        });
    });
}

// Returns the screen as a plain QWidget; the parent owns it, or the caller if there is none.
QWidget* createCustomersListScreen(ProviderContainer& container, QWidget* parent) {
    return new CustomersListScreen(container, parent);
}
