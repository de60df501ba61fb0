/*
 * Shows an administrator the payment methods of the current business and lets them add, rename and
 * remove them. The session and the business id pass through the flow's gate; an open business is
 * followed by methods_, whose changes run refreshBody and fill the tiles. Edits go the other way:
 * a tile's signal or the floating button opens a dialog, its answer starts a repository write, and
 * a snack bar tells how that ended. The writes never touch the tiles themselves; a changed list
 * reaches them through the followed value.
 */
#include "features/payments/presentation/payment_methods_screen.h"

#include <QGridLayout>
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
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/payments/domain/payment_method_name.h"
#include "features/payments/presentation/payment_method_name_dialog.h"
#include "features/payments/providers/payment_method_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/avatar.h"
#include "shared/centred_box.h"
#include "shared/confirm_dialog.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Runs a write and reports it on `context` while that still exists.
template <class T>
void reportWrite(QWidget* context, ProviderContainer& container, std::function<QFuture<T>()> write,
                 QString success) {
    // The write may finish after the widget is gone, so the callback below uses this guard and not
    // the raw pointer.
    QPointer<QWidget> guard(context);
    QFuture<T> future;
    try {
        // The write can already fail while it is being started, when there is no future yet to
        // carry the error; that is reported at once and ends here.
        future = write();
    } catch (...) {
        AppSnackBar::error(
            context, container,
            textsFor(context).unexpectedError(userFacingErrorText(std::current_exception())));
        return;
    }
    // The container is captured by reference, so it has to outlive the write.
    whenFinished(future, context, [guard, &container, success](QFuture<T> done) {
        // Leaving the screen drops only the message; the write itself is not cancelled.
        if (!guard || !isMounted(guard)) return;
        try {
            // The future is finished by now. The call is made because it rethrows an exception
            // stored in the future, and it works for QFuture<void> too, which has no result to
            // read.
            done.waitForFinished();
            AppSnackBar::success(guard, container, success);
        } catch (...) {
            AppSnackBar::error(
                guard, container,
                textsFor(guard).unexpectedError(userFacingErrorText(std::current_exception())));
        }
    });
}

}  // namespace

// Lays out an empty tile; its number, name and tooltips come from show, which has to run before
// the tile's signals carry a real method.
PaymentMethodTile::PaymentMethodTile(const AppTheme& theme, QWidget* parent) : TapCard(parent) {
    setObjectName(QStringLiteral("paymentMethodTile"));
    setCursor(Qt::PointingHandCursor);
    // The selector names this object, so the line is drawn under the tile and not under the labels
    // and buttons inside it.
    setStyleSheet(QStringLiteral("#paymentMethodTile { border-bottom: 1px solid %1; }")
                      .arg(theme.colorScheme.outlineVariant.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(14);
    position_ = new Avatar(theme, QString(), 36, this);
    position_->setObjectName(QStringLiteral("paymentMethodPosition"));
    row->addWidget(position_);
    name_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, this);
    name_->setObjectName(QStringLiteral("paymentMethodName"));
    row->addWidget(name_, 1);
    // Each call appends its button to the row, so the order of the calls is the order on screen.
    auto makeButton = [&](const char* name, AppIcon icon) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoRaise(true);
        button->setIcon(appIcon(icon, theme.colorScheme.onSurfaceVariant, 20));
        row->addWidget(button);
        return button;
    };
    rename_ = makeButton("paymentMethodRename", AppIcon::edit);
    remove_ = makeButton("paymentMethodRemove", AppIcon::deleteOutline);
    // The handlers read method_ when they are clicked, so a tile that was filled again reports the
    // method it shows now.
    connect(rename_, &QToolButton::clicked, this, [this] { emit renameRequested(method_); });
    connect(remove_, &QToolButton::clicked, this, [this] { emit removeRequested(method_); });
    connect(this, &TapCard::tapped, this, [this] { emit renameRequested(method_); });
}

// Runs again for a tile that stays in the list, since its position, its name or the language may
// have changed. The kept copy holds the name as stored; only the label is localized, so a rename
// starts from the stored text.
void PaymentMethodTile::show(const PaymentMethodEntity& method, int position) {
    method_ = method;
    const AppLocalizations& texts = textsFor(this);
    // The avatar's initials serve as the place for the list number, which the caller counts from
    // 1.
    position_->setInitials(QString::number(position));
    name_->setText(localizedPaymentMethodName(texts, method.name));
    rename_->setToolTip(texts.rename());
    remove_->setToolTip(texts.remove());
}

QString PaymentMethodTile::positionText() const { return position_->initials(); }
QString PaymentMethodTile::nameText() const { return name_->text(); }

// Makes all the widgets first and hands over the flow last, because the flow's callbacks write to
// the title, the side card, the empty panel and the tiles.
PaymentMethodsScreen::PaymentMethodsScreen(ProviderContainer& container, QWidget* parent)
    : ListPage(container, QStringLiteral("payments"), parent), container_(container) {
    setObjectName(QStringLiteral("paymentMethodsScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    connect(page()->floatingButton(), &QPushButton::clicked, this, [this] { addMethod(); });

    CentredBox* centred = makeCentredContent(1040, this, &content_);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(16, 12, 16, 0);
    row->setSpacing(16);
    sideCard_ = new QFrame(content_);
    sideCard_->setObjectName(QStringLiteral("paymentsSideCard"));
    markAsCard(sideCard_);
    sideCard_->setFixedWidth(320);
    auto* side = new QVBoxLayout(sideCard_);
    side->setContentsMargins(16, 16, 16, 16);
    side->setSpacing(8);
    auto* wallet = new QLabel(sideCard_);
    wallet->setPixmap(
        appIcon(AppIcon::accountBalanceWallet, theme.colorScheme.primary, 32).pixmap(32, 32));
    side->addWidget(wallet);
    sideTitle_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, sideCard_);
    sideTitle_->setFont(fontOf(theme.textTheme.titleMedium, true));
    side->addWidget(sideTitle_);
    sideText_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, sideCard_, Tone::muted);
    sideText_->setWordWrap(true);
    side->addWidget(sideText_);
    // Aligned to the top, so the card keeps its own height and does not stretch along the list.
    row->addWidget(sideCard_, 0, Qt::AlignTop);

    listScroll_ = new QScrollArea(content_);
    listScroll_->setObjectName(QStringLiteral("paymentsListPanel"));
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->viewport()->setAutoFillBackground(false);
    listScroll_->setWidgetResizable(true);
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(listScroll_);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 72);
    // The tiles and the empty panel share this column, and refreshBody shows one of them at a
    // time.
    tilesHost_ = new QWidget(inner);
    tilesGrid_ = new QGridLayout(tilesHost_);
    tilesGrid_->setContentsMargins(0, 0, 0, 0);
    tilesGrid_->setSpacing(0);
    innerColumn->addWidget(tilesHost_);
    auto* emptyIcon = new QLabel;
    emptyIcon->setPixmap(appIcon(AppIcon::payments, theme.colorScheme.outline, 48).pixmap(48, 48));
    const ListEmptyState empty = makeListEmptyState(theme, QStringLiteral("payments"), emptyIcon,
                                                    QMargins(24, 48, 24, 24), false, inner);
    empty_ = empty.panel;
    emptyTitle_ = empty.title;
    emptyText_ = empty.text;
    innerColumn->addWidget(empty_);
    // Takes up the height that is left, so a short list stays at the top.
    innerColumn->addStretch(1);
    listScroll_->setWidget(inner);
    row->addWidget(listScroll_, 1);
    setContent(centred);
    // The list places its tiles in this grid, and tiles() reads them back from it.
    tiles_ = std::make_unique<KeyedWidgetList<PaymentMethodTile>>(tilesGrid_);

    // The gate below reads both of these values, so a change in either has to make the page decide
    // again.
    refreshOn(authSessionProvider);
    refreshOn(effectiveBusinessIdProvider);
    relayout();
    setFlow({
        [this] {
            const std::optional<StaffEntity> me = container_.read(authSessionProvider);
            const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
            // The role is judged before the business: someone who is not an administrator, or is
            // not signed in, is refused even when no business is chosen.
            if (!me || me->role != StaffRole::admin) return ListGate::refused();
            return businessId ? ListGate::open(*businessId) : ListGate::noBusiness();
        },
        [this](const AppLocalizations& texts) {
            page()->setTitle(texts.paymentMethods());
            refusedText()->setText(texts.onlyAdministratorsCanManageStoreSettings());
            QPushButton* add = page()->floatingButton();
            add->setToolTip(texts.addPaymentMethod());
            // The theme is read again here, so the icon takes the colour of the theme in use when
            // the texts are set.
            add->setIcon(
                appIcon(AppIcon::add, container_.read(appThemeProvider).colorScheme.onPrimary, 24));
            sideTitle_->setText(texts.paymentMethods());
            sideText_->setText(texts.addAtLeastOneMethodForCheckout());
            emptyTitle_->setText(texts.noPaymentMethods());
            emptyText_->setText(texts.addAtLeastOneMethodForCheckout());
        },
        [this](const std::optional<QString>& id) {
            // A change in the followed list goes straight to refreshBody, without passing the gate
            // again.
            methods_.follow(container_, id, [this] { refreshBody(); });
        },
        [this] { refreshBody(); },
    });
}

void PaymentMethodsScreen::refreshBody() {
    // Without a business there is no list to draw.
    if (!businessId()) return;
    const AppLocalizations& texts = textsFor(this);
    // The value is unwrapped only past this check. Until then methods_ may hold no list, as after
    // a failed load, where the error text and the retry handed over here are what counts.
    if (!showState(
            methods_.value(),
            [&texts](const QString& error) { return texts.couldNotLoadPaymentMethods(error); },
            methods_.retry(container_))) {
        return;
    }
    showContent();
    const std::vector<PaymentMethodEntity>& methods = methods_.value().value();
    std::vector<QString> keys;
    for (const PaymentMethodEntity& method : methods) keys.push_back(method.id);
    // Tiles are matched by method id. The first callback makes a tile and the second fills it; its
    // index fits methods because keys was filled in the same order, and index 0 is shown as 1.
    tiles_->sync(
        keys, 1,
        [this](QWidget* parent) {
            auto* tile = new PaymentMethodTile(container_.read(appThemeProvider), parent);
            // Connected where the tile is made and not where it is filled: filling happens on
            // every refresh, and a second connection would open two dialogs for one tap.
            connect(tile, &PaymentMethodTile::renameRequested, this,
                    &PaymentMethodsScreen::editMethod);
            connect(tile, &PaymentMethodTile::removeRequested, this,
                    &PaymentMethodsScreen::confirmDelete);
            return tile;
        },
        [&](PaymentMethodTile* tile, int index) { tile->show(methods[index], index + 1); });
    // An empty list swaps the tiles for the empty panel.
    tilesHost_->setVisible(!methods.empty());
    empty_->setVisible(methods.empty());
}

void PaymentMethodsScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    // Runs on every resize, but does work only when the width crosses the limit between the two
    // layouts.
    relayout();
}

void PaymentMethodsScreen::relayout() {
    const bool wide = width() >= kWideLayout;
    // laidOut_ lets the first call through whatever wide_ starts as; later calls stop here while
    // the layout stays the same. A width of exactly kWideLayout counts as wide.
    if (laidOut_ && wide == wide_) return;
    laidOut_ = true;
    wide_ = wide;
    sideCard_->setVisible(wide);
    // Wide, the list stands in a card beside the side card, in the app's card look.
    if (wide) {
        markAsCard(listScroll_);
    } else {
        unmarkAsCard(listScroll_);
    }
}

// The tiles on show, in grid order; none while the list is hidden.
QList<PaymentMethodTile*> PaymentMethodsScreen::tiles() const {
    QList<PaymentMethodTile*> out;
    // Asked relative to this page, so the answer does not depend on the window being on screen. It
    // is also false when a widget between the page and the host is hidden.
    if (!tilesHost_->isVisibleTo(this)) return out;
    for (int i = 0; i < tilesGrid_->count(); ++i) {
        // Passes over anything that is not a tile; an item without a widget gives null, which the
        // cast hands on as null.
        if (auto* tile = qobject_cast<PaymentMethodTile*>(tilesGrid_->itemAt(i)->widget())) {
            out << tile;
        }
    }
    return out;
}

void PaymentMethodsScreen::addMethod() {
    if (!businessId()) return;
    // The local variable hides the method of the same name, hence the qualified call. The id is
    // fixed when the dialog opens, so switching business meanwhile does not send the new method
    // elsewhere.
    const QString businessId = *ListPage::businessId();
    const AppLocalizations& texts = textsFor(this);
    QPointer<PaymentMethodsScreen> self(this);
    askPaymentMethodName(container_.read(appThemeProvider), this, texts.addPaymentMethod(),
                         QString(), [self, businessId](std::optional<QString> name) {
                             // No name means the dialog was cancelled. The page may also have gone
                             // or been left while the dialog was open, and then nothing is
                             // written.
                             if (!name || !self || !isMounted(self)) return;
                             ProviderContainer& container = self->container_;
                             reportWrite<int64_t>(
                                 self, container,
                                 [&container, businessId, name] {
                                     return container.read(paymentMethodRepositoryProvider)
                                         ->create(businessId, *name);
                                 },
                                 textsFor(self).paymentMethodAdded());
                         });
}

void PaymentMethodsScreen::editMethod(const PaymentMethodEntity& method) {
    const AppLocalizations& texts = textsFor(this);
    // The answer below keeps its own copy of the method: the reference belongs to the tile, which
    // may be filled with another state or deleted while the dialog is open.
    QPointer<PaymentMethodsScreen> self(this);
    // The stored name, not its translation: a seeded "Cash" reads "Cash" in every language.
    askPaymentMethodName(
        container_.read(appThemeProvider), this, texts.renamePaymentMethod(), method.name,
        [self, method](std::optional<QString> name) {
            if (!name || !self || !isMounted(self)) return;
            // Starts from the whole entity and changes only the name, because update writes the
            // sort order and the removal time back from what it is given.
            PaymentMethodEntity renamed = method;
            renamed.name = *name;
            ProviderContainer& container = self->container_;
            reportWrite<void>(
                self, container,
                [&container, renamed] {
                    return container.read(paymentMethodRepositoryProvider)->update(renamed);
                },
                textsFor(self).saved());
        });
}

void PaymentMethodsScreen::confirmDelete(const PaymentMethodEntity& method) {
    const AppLocalizations& texts = textsFor(this);
    ConfirmRequest request;
    request.title = texts.removePaymentMethodQuestion();
    request.text = texts.removePaymentMethodDescription(method.name);
    request.cancelLabel = texts.cancel();
    request.confirmLabel = texts.remove();
    // As with renaming, the answer holds a copy of the method and a guarded pointer to the page,
    // since both the tile and the page can go before the question is answered.
    QPointer<PaymentMethodsScreen> self(this);
    askToConfirm(this, container_.read(appThemeProvider), request, [self, method](bool yes) {
        if (!yes || !self || !isMounted(self)) return;
        ProviderContainer& container = self->container_;
        // The business id comes from the method and not from the current selection, so the removal
        // stays with the business the tile was showing. Whether this is the last method is not
        // checked here: the repository refuses that, and its error is shown in the snack bar.
        reportWrite<void>(
            self, container,
            [&container, method] {
                return container.read(paymentMethodRepositoryProvider)
                    ->softDelete(method.businessId, method.id);
            },
            textsFor(self).paymentMethodRemoved());
    });
}

// The parent owns the new screen; with a null parent the caller does.
QWidget* createPaymentMethodsScreen(ProviderContainer& container, QWidget* parent) {
    return new PaymentMethodsScreen(container, parent);
}
