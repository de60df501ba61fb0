/*
 * Keeps two item lists for the current business, queue and history, and shows them on two tab
 * pages. The flow set in the constructor hands the business id to subscribeBusiness, whose
 * listener stores each new queue value and calls showItems, the one place that passes items to the
 * views. The history joins later: showItems subscribes to it once its tab is the current one. A
 * press on a queue item runs _advanceItem, which keeps the id in busyItemIds_ until the
 * repository's future ends.
 */
#include "features/kitchen/presentation/kitchen_display_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/async/future_of.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/utils/when_finished.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/kitchen/presentation/kitchen_display_layout.h"
#include "features/kitchen/presentation/kitchen_items_view.h"
#include "features/restaurant/providers/kitchen_providers.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/centred_tab_bar.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme_provider.h"

KitchenDisplayScreen::KitchenDisplayScreen(ProviderContainer& container, QWidget* parent)
    : ListPage(container, QStringLiteral("kitchen"), parent), container_(container) {
    setObjectName(QStringLiteral("kitchenDisplayScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    // The kitchen's home: nothing to go back to.
    page()->backButton()->hide();
    page()->addTrailing(new AppBarAccountSlot(page()));
    // Under the app bar, where the tabs would be.
    setNoBusinessNotice(noBusinessText(), ListNoticePlace::body);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabs_ = new CentredTabBar(content);
    tabs_->setObjectName(QStringLiteral("kitchenTabs"));
    tabs_->setExpanding(true);
    tabs_->setDrawBase(true);
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    tintTabIcons();
    column->addWidget(tabs_);
    tabPages_ = new QStackedWidget(content);
    queue_ = new KitchenItemsView(
        theme, QString(),
        [this] {
            // Reads businessId_ when called, so the callback made once here serves whichever
            // business is current by then.
            if (businessId_) container_.invalidate(kitchenQueueProvider(*businessId_));
        },
        KitchenItemsView::Cards::widgets, tabPages_);
    queue_->setObjectName(QStringLiteral("kitchenQueueView"));
    history_ = new KitchenItemsView(
        theme, QString(),
        [this] {
            if (businessId_) {
                container_.invalidate(
                    kitchenHistoryProvider(kitchenHistoryKey(*businessId_, historyPages_)));
            }
        },
        KitchenItemsView::Cards::painted, tabPages_);
    history_->setObjectName(QStringLiteral("kitchenHistoryView"));
    tabPages_->addWidget(queue_);
    tabPages_->addWidget(history_);
    column->addWidget(tabPages_, 1);
    setContent(content);
    // Qt runs slots in the order they were connected: the page is switched first, because
    // showItems below asks tabPages_ which page is current.
    connect(tabs_, &QTabBar::currentChanged, tabPages_, &QStackedWidget::setCurrentIndex);
    connect(tabs_, &QTabBar::currentChanged, this, [this] { tintTabIcons(); });
    // The history's cards are made when its tab is first looked at, not with the queue.
    connect(tabs_, &QTabBar::currentChanged, this, [this] { showItems(); });
    history_->setOnScrolledToEnd([this] { showMoreHistory(); });

    refreshOn(effectiveBusinessIdProvider);
    setFlow({
        [this] { return ListGate::forBusiness(container_.read(effectiveBusinessIdProvider)); },
        [this](const AppLocalizations& t) {
            page()->setTitle(t.kitchenRole());
            tabs_->setTabText(0, t.kitchenQueue());
            tabs_->setTabText(1, t.kitchenHistory());
            queue_->setEmptyText(t.noKitchenOrders());
            history_->setEmptyText(t.noKitchenHistory());
        },
        [this](const std::optional<QString>& id) { subscribeBusiness(id); },
        [this] {
            showContent();
            showItems();
        },
    });
}

void KitchenDisplayScreen::resizeEvent(QResizeEvent* event) {
    ListPage::resizeEvent(event);
    const bool narrow = window()->width() < 600;
    tabs_->setFixedHeight(narrow ? 42 : 48);
    // The items are passed on again only when the window crosses 600, not at each step of a
    // resize: from 640 to 610 nothing happens, from 610 to 590 the rows turn compact.
    if (narrow != compactRows_) {
        compactRows_ = narrow;
        showItems();
    }
}

void KitchenDisplayScreen::subscribeBusiness(const std::optional<QString>& businessId) {
    if (businessId == businessId_) return;
    businessId_ = businessId;
    queueSubscription_ = {};
    historySubscription_ = {};
    // With the flag down, the next showItems on the history tab subscribes under the new id. Both
    // lists go back to loading, so the former business's orders do not stay in them.
    historyWatched_ = false;
    queueItems_ = AsyncValue<std::vector<KitchenOrderItem>>::loading();
    historyItems_ = AsyncValue<std::vector<KitchenOrderItem>>::loading();
    if (!businessId) return;
    using Items = AsyncValue<std::vector<KitchenOrderItem>>;
    queueSubscription_ = container_.listen(kitchenQueueProvider(*businessId),
                                           [this](const Items*, const Items& next) {
                                               queueItems_ = next;
                                               showItems();
                                           });
    queueItems_ = container_.read(kitchenQueueProvider(*businessId));
    historyPages_ = 1;
}

// Watched from its first look on: until then no status press reads the served orders again.
void KitchenDisplayScreen::subscribeHistory() {
    // Needs businessId_ set, which both callers check. The flag goes up before listening, so a
    // showItems run from within listen would not subscribe a second time.
    historyWatched_ = true;
    using Items = AsyncValue<std::vector<KitchenOrderItem>>;
    const auto& provider = kitchenHistoryProvider(kitchenHistoryKey(*businessId_, historyPages_));
    historySubscription_ = container_.listen(provider, [this](const Items*, const Items& next) {
        // While a longer page loads, the shorter one stays on screen.
        if (next.isLoading() && !next.hasValue() && historyItems_.hasValue()) return;
        historyItems_ = next;
        showItems();
    });
    const Items now = container_.read(provider);
    // The listener's rule again: going from one page to two, a loading value without data leaves
    // the first page's orders in place, while data or an error replaces them.
    if (!(now.isLoading() && !now.hasValue() && historyItems_.hasValue())) historyItems_ = now;
}

// The next page, once the one on screen came back full: a shorter one is all there is.
void KitchenDisplayScreen::showMoreHistory() {
    if (!businessId_ || !historyItems_.hasValue()) return;
    const size_t orders = groupKitchenItemsBySale(historyItems_.value()).size();
    // The limit counts orders, so the items are grouped by sale first. It also stops repeated
    // calls: once the page count goes from 1 to 2, the first page's orders kept on screen fall
    // short of two pages until the longer list arrives.
    if (orders < size_t(historyPages_) * size_t(kKitchenHistoryPageOrders)) return;
    ++historyPages_;
    subscribeHistory();
    showItems();
}

void KitchenDisplayScreen::showItems() {
    if (!businessId_) return;
    // Copied into the press callback, so that a press is written to the business its card was
    // shown for.
    const QString businessId = *businessId_;
    queue_->setItems(
        queueItems_, busyItemIds_,
        [this, businessId](const KitchenOrderItem& item) { _advanceItem(businessId, item); },
        compactRows_);
    if (tabPages_->currentWidget() == history_) {
        if (!historyWatched_) subscribeHistory();
        history_->setItems(historyItems_, {}, {}, compactRows_);
    }
}

void KitchenDisplayScreen::_advanceItem(const QString& businessId, const KitchenOrderItem& item) {
    const std::optional<KitchenItemStatus> next = item.nextStatus();
    // An item without a next status has nowhere to go, and one whose id is busy still has a change
    // under way; either press is dropped.
    if (!next || busyItemIds_.contains(item.itemId)) return;
    busyItemIds_.insert(item.itemId);
    showItems();
    QPointer<KitchenDisplayScreen> self(this);
    const QString itemId = item.itemId;
    const QFuture<void> change = futureOf([&] {
        return container_.read(kitchenRepositoryProvider)
            ->updateItemStatus(businessId, itemId, *next);
    });
    whenFinished(change, this, [self, itemId](QFuture<void> done) {
        if (!self) return;
        try {
            // The future has finished by now; this call is here because it throws a failed
            // update's exception again, for the catch to show.
            done.waitForFinished();
        } catch (...) {
            AppSnackBar::info(
                self, self->container_,
                textsFor(self).kitchenUpdateFailed(userFacingErrorText(std::current_exception())));
        }
        // Reached after success and failure alike, so a failed item can be pressed again.
        self->busyItemIds_.remove(itemId);
        self->showItems();
    });
}

void KitchenDisplayScreen::tintTabIcons() {
    // The selected tab's icon in its label's colour, the others in theirs.
    const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
    const AppIcon icons[] = {AppIcon::kitchen, AppIcon::history};
    // The icons stand in the order the tabs were added: queue, then history.
    for (int i = 0; i < tabs_->count() && i < int(std::size(icons)); ++i) {
        const QColor color = i == tabs_->currentIndex() ? scheme.primary : scheme.onSurfaceVariant;
        tabs_->setTabIcon(i, appIcon(icons[i], color, 20));
    }
}
