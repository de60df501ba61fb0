#include "features/customers/presentation/customers_list_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/state/listen_into.h"
#include "core/utils/when_finished.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/customers/presentation/customer_form_sheet.h"
#include "features/customers/providers/customer_repository_provider.h"
#include "features/customers/providers/customers_stream_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_error_host.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/button_label.h"
#include "shared/circular_progress_indicator.h"
#include "shared/confirm_dialog.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

constexpr int kWideMargins = 720;

enum class Icon { personAdd, person, shop, edit, remove, group };

QIcon iconOf(Icon icon, const QColor& color, int size = 22) {
    switch (icon) {
        case Icon::personAdd:
            return appIcon(AppIcon::personAdd, color, size);
        case Icon::person:
            return appIcon(AppIcon::person, color, size);
        case Icon::group:
            return appIcon(AppIcon::groupOff, color, size);
        case Icon::shop:
            return appIcon(AppIcon::storefront, color, size);
        case Icon::edit:
            return appIcon(AppIcon::edit, color, size);
        case Icon::remove:
            return appIcon(AppIcon::deleteOutline, color, size);
    }
    return QIcon();
}

}  // namespace

CustomerTile::CustomerTile(const AppTheme& theme, QWidget* parent) : QFrame(parent), theme_(theme) {
    setObjectName(QStringLiteral("customerTile"));
    markAsCard(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(14);
    icon_ = new QLabel(this);
    icon_->setFixedSize(40, 40);
    icon_->setAlignment(Qt::AlignCenter);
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
    auto makeButton = [&](const char* name, Icon icon) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setIcon(iconOf(icon, theme.colorScheme.onSurfaceVariant, 20));
        row->addWidget(button);
        return button;
    };
    edit_ = makeButton("customerEditButton", Icon::edit);
    delete_ = makeButton("customerDeleteButton", Icon::remove);
    connect(edit_, &QToolButton::clicked, this, [this] { emit editRequested(customer_); });
    connect(delete_, &QToolButton::clicked, this, [this] { emit deleteRequested(customer_); });
}

void CustomerTile::show(const CustomerEntity& customer) {
    customer_ = customer;
    const AppLocalizations& texts = textsFor(this);
    const AppColorScheme& scheme = theme_.colorScheme;
    icon_->setPixmap(
        iconOf(customer.isWalkIn ? Icon::shop : Icon::person, scheme.onPrimaryContainer)
            .pixmap(22, 22));
    name_->setText(customer.name);
    badge_->setText(texts.defaultLabel());
    badge_->setVisible(customer.isWalkIn);
    const QString phone = customer.phone.value_or(QString());
    const QString email = customer.email.value_or(QString());
    phone_->setText(phone);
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
    if (!phone_->isHidden()) out << phone_->text();
    if (!email_->isHidden()) out << email_->text();
    return out;
}

void CustomerTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (customer_.isWalkIn) return;
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        emit editRequested(customer_);
    }
}

CustomersListScreen::CustomersListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("customersListScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    modes_ = new QStackedWidget(this);
    root->addWidget(modes_);
    noBusiness_ =
        makeCentredMessage(theme, QString(), modes_, QStringLiteral("customersNoBusinessText"));
    modes_->addWidget(noBusiness_);
    page_ = new ManagementPage(theme, modes_);
    connect(page_->floatingButton(), &QPushButton::clicked, this, [this] { showEditSheet(); });
    body_ = new QStackedWidget(page_);
    loading_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loading_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);

    empty_ = new QWidget(body_);
    empty_->setObjectName(QStringLiteral("customersEmptyState"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(empty_);
    emptyIcon->setPixmap(iconOf(Icon::group, theme.colorScheme.outline, 56).pixmap(56, 56));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    emptyTitle_ = makeLabel(theme, QString(), theme.textTheme.titleLarge, empty_);
    emptyTitle_->setObjectName(QStringLiteral("customersEmptyTitle"));
    emptyTitle_->setFont(fontOf(theme.textTheme.titleLarge, true));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyText_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, empty_, Tone::muted);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    emptyColumn->addWidget(emptyText_);
    emptyAdd_ = new QPushButton(empty_);
    emptyAdd_->setObjectName(QStringLiteral("customersEmptyAddButton"));
    setButtonVariant(emptyAdd_, AppButtonVariant::filled);
    connect(emptyAdd_, &QPushButton::clicked, this, [this] { showEditSheet(); });
    emptyColumn->addWidget(emptyAdd_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    body_->addWidget(empty_);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll);
    listColumn_ = new QVBoxLayout(list_);
    auto* tilesHost = new QWidget(list_);
    tilesGrid_ = new QGridLayout(tilesHost);
    tilesGrid_->setContentsMargins(0, 0, 0, 0);
    tilesGrid_->setSpacing(8);
    listColumn_->addWidget(tilesHost);
    listColumn_->addSpacing(72);
    listColumn_->addStretch(1);
    scroll->setWidget(list_);
    body_->addWidget(scroll);
    page_->setBody(body_);
    modes_->addWidget(page_);
    tiles_ = std::make_unique<KeyedWidgetList<CustomerTile>>(tilesGrid_);

    businessSubscription_ = container_.listen(
        effectiveBusinessIdProvider,
        [this](const std::optional<QString>*, const std::optional<QString>&) { refresh(); });
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

void CustomersListScreen::refresh() {
    const AppLocalizations& texts = textsFor(this);
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    noBusiness_->setText(texts.noBusinessSelected());
    page_->setTitle(texts.customers());
    if (!businessId) {
        subscribeBusiness(std::nullopt);
        modes_->setCurrentWidget(noBusiness_);
        return;
    }
    QPushButton* add = page_->floatingButton();
    add->setText(buttonLabel(texts.addCustomer()));
    add->setIcon(iconOf(Icon::personAdd, container_.read(appThemeProvider).colorScheme.onPrimary));
    page_->setFloatingVisible(true);
    emptyTitle_->setText(texts.noCustomersYet());
    emptyText_->setText(texts.addCustomersToTrackPurchasesAndOfferCreditSales());
    emptyAdd_->setText(buttonLabel(texts.addFirstCustomer()));
    modes_->setCurrentWidget(page_);
    subscribeBusiness(businessId);
    refreshBody();
}

void CustomersListScreen::subscribeBusiness(const std::optional<QString>& businessId) {
    if (businessId == businessId_) return;
    businessId_ = businessId;
    customersSubscription_ = {};
    customers_ = AsyncValue<std::vector<CustomerEntity>>::loading();
    if (!businessId) return;
    const auto& provider = customersForBusinessProvider(*businessId);
    customersSubscription_ =
        listenInto(container_, provider, customers_, [this] { refreshBody(); });
}

void CustomersListScreen::refreshBody() {
    if (!businessId_) return;
    const AppLocalizations& texts = textsFor(this);
    if (!customers_.hasValue()) {
        if (!customers_.hasError()) {
            body_->setCurrentWidget(loading_);
            return;
        }
        const QString businessId = *businessId_;
        errorHost_->showError(
            container_.read(appThemeProvider),
            texts.couldNotLoadCustomers(userFacingErrorText(customers_.error())),
            [this, businessId] { container_.invalidate(customersForBusinessProvider(businessId)); },
            QStringLiteral("customersErrorPanel"));
        body_->setCurrentWidget(errorHost_);
        return;
    }
    const std::vector<CustomerEntity>& customers = customers_.value();
    if (customers.empty()) {
        tiles_->sync({}, 1, {}, {});
        body_->setCurrentWidget(empty_);
        return;
    }
    body_->setCurrentIndex(3);
    std::vector<QString> keys;
    for (const CustomerEntity& customer : customers) keys.push_back(customer.id);
    tiles_->sync(
        keys, 1,
        [this](QWidget* parent) {
            auto* tile = new CustomerTile(container_.read(appThemeProvider), parent);
            connect(tile, &CustomerTile::editRequested, this,
                    [this](const CustomerEntity& customer) { showEditSheet(customer); });
            connect(tile, &CustomerTile::deleteRequested, this,
                    &CustomersListScreen::confirmDelete);
            return tile;
        },
        [&](CustomerTile* tile, int index) { tile->show(customers[index]); });
}

void CustomersListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = width() >= kWideMargins ? 24 : 16;
    listColumn_->setContentsMargins(side, 12, side, 12);
}

QList<CustomerTile*> CustomersListScreen::tiles() const {
    QList<CustomerTile*> out;
    if (body_->currentIndex() != 3) return out;
    for (int i = 0; i < tilesGrid_->count(); ++i) {
        if (auto* tile = qobject_cast<CustomerTile*>(tilesGrid_->itemAt(i)->widget())) out << tile;
    }
    return out;
}

void CustomersListScreen::showEditSheet(std::optional<CustomerEntity> customer) {
    if (!businessId_) return;
    openCustomerFormSheet(container_, *businessId_, std::move(customer), this);
}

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
            write = self->container_.read(customerRepositoryProvider)
                        ->deleteCustomer(customer.businessId, customer.id);
        } catch (...) {
            AppSnackBar::error(self, self->container_,
                               textsFor(self).couldNotDeleteCustomer(
                                   userFacingErrorText(std::current_exception())));
            return;
        }
        whenFinished(write, self.data(), [self, customer](QFuture<void> done) {
            if (!self || !isMounted(self)) return;
            try {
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

QWidget* createCustomersListScreen(ProviderContainer& container, QWidget* parent) {
    return new CustomersListScreen(container, parent);
}
