/*
 * Loads one period's sales and expenses for the current business, filters them and turns them into
 * the view a history screen shows. Changes to the business, the filters or the stored tables all
 * lead to load(), which asks the repositories, and its result passes through applyLoad() into
 * rebuildView(). Loads may overlap, so each takes a number from loadGeneration_ and only the
 * newest may store its rows or its error. Search text works on the rows already in memory. The
 * role of the signed-in member decides whose sales are requested and whether expenses are read.
 */
#include "features/sales/presentation/history/sales_history_presenter.h"

#include <QPointer>
#include <QPromise>
#include <algorithm>
#include <utility>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/clock_provider.h"
#include "core/providers/table_changes_provider.h"
#include "core/state/listen_into.h"
#include "core/sync/sync_service_provider.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/customers/providers/customers_stream_provider.h"
#include "features/expenses/providers/expense_repository_provider.h"
#include "features/sales/presentation/history/release_off_ui_thread.h"
#include "features/sales/providers/sales_repository_provider.h"
#include "features/staff/providers/staff_stream_provider.h"

namespace sales_history_access {

// False when nobody is signed in, as are the two checks below, so a true result here guarantees
// that `me` holds a member. buildFilter() relies on that when it dereferences the member.
bool seesOnlyOwnSales(const std::optional<StaffEntity>& me) {
    return me && (me->role == StaffRole::cashier || me->role == StaffRole::waiter);
}

bool seesTotalsAndExpenses(const std::optional<StaffEntity>& me) {
    return me && (me->role == StaffRole::admin || me->role == StaffRole::manager);
}

bool reachesTransactions(const std::optional<StaffEntity>& me) {
    return me && me->role == StaffRole::cashier;
}

}  // namespace sales_history_access

namespace {

// The first value a stream delivers, or its first error.
template <class T>
QFuture<T> firstValue(Stream<T> stream) {
    // Both callbacks and this function share the promise, the flag and the subscription through
    // shared pointers, because the stream may deliver long after the function has returned.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    auto subscription = std::make_shared<std::optional<StreamSubscription>>();
    auto done = std::make_shared<bool>(false);
    *subscription = stream.listen(
        [promise, done, subscription](const T& value) {
            // A watched stream can deliver again, but the promise may be finished only once, so
            // later events are dropped.
            if (*done) return;
            *done = true;
            promise->addResult(value);
            promise->finish();
            if (*subscription) (*subscription)->cancel();
        },
        [promise, done](std::exception_ptr error) {
            if (*done) return;
            *done = true;
            promise->setException(error);
            promise->finish();
        });
    // A stream may deliver inside listen(), before its return value is stored. The callback then
    // finds no subscription to cancel, so it is cancelled here.
    if (*done && *subscription) (*subscription)->cancel();
    return promise->future();
}

}  // namespace

SalesHistoryPresenter::SalesHistoryPresenter(ProviderContainer& container,
                                             std::vector<SalePaymentStatus> initialPaymentStatuses,
                                             QObject* parent)
    : QObject(parent),
      container_(container),
      clock_(container.read(clockProvider)),
      timerFactory_(startQtOneShotTimer),
      paymentStatuses_(std::move(initialPaymentStatuses)) {
    authSubscription_ = container_.listen(
        authSessionProvider, [this](const std::optional<StaffEntity>*,
                                    const std::optional<StaffEntity>&) { emit roleChanged(); });
    // The id and the business entity are followed separately because followBusiness() needs both,
    // and either may be the last to arrive.
    businessIdSubscription_ = container_.listen(
        effectiveBusinessIdProvider,
        [this](const std::optional<QString>*, const std::optional<QString>&) { followBusiness(); });
    businessSubscription_ =
        container_.listen(effectiveBusinessProvider,
                          [this](const std::optional<BusinessEntity>*,
                                 const std::optional<BusinessEntity>&) { followBusiness(); });
    followBusiness();
    // Queued, so the first load starts from the event loop after construction, when the creator
    // has had the chance to connect to the signals. followBusiness() above counts on this and
    // starts no load of its own for a business that is already there.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

SalesHistoryPresenter::~SalesHistoryPresenter() {
    if (liveReload_) liveReload_->cancel();
}

std::optional<StaffEntity> SalesHistoryPresenter::me() const {
    return container_.read(authSessionProvider);
}

std::optional<BusinessEntity> SalesHistoryPresenter::business() const {
    return container_.read(effectiveBusinessProvider);
}

QString SalesHistoryPresenter::currency() const {
    const auto current = business();
    return current ? current->currency : QStringLiteral("USD");
}

// Runs on every change of the id or the entity. A change of the entity alone, such as an edited
// name, leaves the subscriptions and the rows alone and only emits businessChanged().
void SalesHistoryPresenter::followBusiness() {
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    const std::optional<BusinessEntity> current = business();
    if (!businessId || !current) {
        subscribeBusiness(std::nullopt);
        // A load still running belongs to the business that is gone.
        ++loadGeneration_;
        emit businessChanged();
        return;
    }
    if (businessId != businessId_) {
        // True only inside the constructor with a business present: no id yet and generation 0, so
        // the queued load will serve it. If the constructor found no business, the branch above
        // raised the generation to 1, and a business that arrives later is loaded from here.
        const bool first = !businessId_.has_value() && loadGeneration_ == 0;
        subscribeBusiness(businessId);
        // Rows of another business must not stay on screen: load the new one at once.
        if (!first) load();
    }
    emit businessChanged();
}

// Drops everything tied to the old business before listening for the new one, so no late staff or
// customer list of the old one can land in the new state. An unchanged id returns early and keeps
// the lists already loaded.
void SalesHistoryPresenter::subscribeBusiness(const std::optional<QString>& businessId) {
    if (businessId == businessId_) return;
    businessId_ = businessId;
    salesSubscription_ = {};
    expensesSubscription_ = {};
    staffSubscription_ = {};
    customersSubscription_ = {};
    staff_ = AsyncValue<std::vector<StaffEntity>>::loading();
    customers_ = AsyncValue<std::vector<CustomerEntity>>::loading();
    if (!businessId) return;
    // The rows on screen are the period's own; these only say that they may have changed.
    const auto reloadOnChange = [this](const AsyncValue<int64_t>*,
                                       const AsyncValue<int64_t>& next) {
        // The loading state of the change counter is no change; only a settled value schedules a
        // reload.
        if (next.hasValue() && !next.isLoading()) scheduleLiveReload();
    };
    salesSubscription_ =
        container_.listen(tableChangesProvider(QStringLiteral("sales")), reloadOnChange);
    expensesSubscription_ =
        container_.listen(tableChangesProvider(QStringLiteral("expenses")), reloadOnChange);
    staffSubscription_ = container_.listen(
        staffForBusinessProvider(*businessId),
        [this](const AsyncValue<std::vector<StaffEntity>>*,
               const AsyncValue<std::vector<StaffEntity>>& next) { onStaff(next); });
    // The listener reports later changes; this read picks up whatever the provider holds now.
    staff_ = container_.read(staffForBusinessProvider(*businessId));
    customersSubscription_ = listenInto(container_, customersForBusinessProvider(*businessId),
                                        customers_, [this] { emit customersChanged(); });
    emit staffChanged();
    emit customersChanged();
}

void SalesHistoryPresenter::onStaff(const AsyncValue<std::vector<StaffEntity>>& next) {
    staff_ = next;
    // A cashier who left the business cannot stay the filter.
    if (next.hasValue() && !seesOnlyOwnSales() && cashier_ &&
        *cashier_ != SaleListFilter::noUserMarker) {
        const auto& members = next.value();
        const bool listed = std::any_of(members.begin(), members.end(),
                                        [this](const StaffEntity& m) { return m.id == *cashier_; });
        if (!listed) setCashierFilter(std::nullopt);
    }
    emit staffChanged();
}

std::map<QString, QString> SalesHistoryPresenter::staffNames() const {
    std::map<QString, QString> names;
    if (staff_.hasValue()) {
        for (const StaffEntity& member : staff_.value()) names[member.id] = member.displayName;
    }
    // Added last, so the signed-in member has a name even while the staff list is loading, and the
    // session's name wins over the list's.
    if (const auto member = me()) names[member->id] = member->displayName;
    return names;
}

SaleListFilter SalesHistoryPresenter::buildFilter() const {
    SaleListFilter filter;
    // The bounds are worked out anew for each load, so a screen left open past midnight gets the
    // period of the new day on its next load.
    const DayPeriodBounds bounds = periods_.bounds(clock_->now());
    filter.from = bounds.from;
    filter.to = bounds.to;
    const auto member = me();
    // For a cashier or waiter the own id replaces any chosen cashier filter; the others get
    // cashier_, where no value means no limit by user.
    filter.userId = sales_history_access::seesOnlyOwnSales(member)
                        ? std::optional<QString>(member->id)
                        : cashier_;
    filter.refunded = periods_.refunded();
    filter.paymentStatuses = paymentStatuses_;
    filter.customerId = customer_;
    return filter;
}

void SalesHistoryPresenter::applyLoad(int generation, std::vector<SaleEntity> sales,
                                      std::vector<ExpenseEntity> expenses) {
    // Example: load 4 is running when the period changes and starts load 5. When 4 finishes, 4 !=
    // 5 and its rows are dropped, whichever of the two ends first.
    if (generation != loadGeneration_) return;
    releaseOffUiThread(std::exchange(sales_, std::move(sales)));
    releaseOffUiThread(std::exchange(expenses_, std::move(expenses)));
    // Cleared before rebuildView(), whose stateChanged makes listeners read it, through
    // totalsShown() among others.
    loading_ = false;
    rebuildView();
}

void SalesHistoryPresenter::failLoad(int generation, std::exception_ptr error) {
    if (generation != loadGeneration_) return;
    error_ = userFacingErrorText(error);
    loading_ = false;
    emit stateChanged();
}

// With showLoading false the current rows stay up without a loading state until the new ones
// replace them. The returned future ends without an exception when the load fails, because
// runLoad() turns the failure into error_; it also ends normally for an outdated load.
QFuture<void> SalesHistoryPresenter::load(bool showLoading) {
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    if (!businessId) return QtFuture::makeReadyFuture();
    const int generation = ++loadGeneration_;
    if (showLoading) {
        loading_ = true;
        error_.reset();
        emit stateChanged();
    }
    return runLoad(generation, *businessId).future();
}

// Takes the id by value: the coroutine outlives the local variable in load() that it comes from.
Task<void> SalesHistoryPresenter::runLoad(int generation, QString businessId) {
    try {
        const SaleListFilter filter = buildFilter();
        QFuture<std::vector<SaleEntity>> listed =
            container_.read(salesRepositoryProvider)->listSalesFiltered(businessId, filter);
        // Awaited as a bare completion and then moved out, not copied: a month of a busy shop
        // is thousands of sales.
        co_await awaitFuture(QFuture<void>(listed), this);
        // Empties the shared result, so `listed` must not be read after this.
        std::vector<SaleEntity> rows = listed.takeResult();
        std::vector<ExpenseEntity> expenses;
        // Other roles get an empty expense list, and the expenses are not even requested. The same
        // filter object cuts both lists, so sales and expenses cover exactly the same bounds.
        if (seesTotalsAndExpenses()) {
            QFuture<std::vector<ExpenseEntity>> all =
                firstValue(container_.read(expenseRepositoryProvider)->watchByBusiness(businessId));
            expenses = expensesInPeriod(co_await awaitFuture(all, this), filter);
        }
        applyLoad(generation, std::move(rows), std::move(expenses));
    } catch (...) {
        failLoad(generation, std::current_exception());
    }
}

// Syncs first and reloads afterwards. A call during a running refresh returns a finished future at
// once and does not wait for the running one.
QFuture<void> SalesHistoryPresenter::refresh() {
    if (refreshing_) return QtFuture::makeReadyFuture();
    refreshing_ = true;
    emit stateChanged();
    // Sales made on other devices arrive with one sync pass; the engine reports its own
    // outcomes, so whatever happens here the list shows the local data.
    QFuture<void> pass;
    try {
        const std::shared_ptr<SyncEngine> engine = container_.read(syncServiceProvider);
        engine->clearRetryBackoff();
        pass = engine->runOnce();
    } catch (...) {
        // If the engine cannot be read or started, a finished pass stands in, so the reload still
        // happens and refreshing_ is still cleared.
        pass = QtFuture::makeReadyFuture();
    }
    return runRefresh(pass).future();
}

Task<void> SalesHistoryPresenter::runRefresh(QFuture<void> pass) {
    try {
        co_await awaitFuture(pass, this);
    } catch (...) {
        // The engine has reported it; the list shows what is here.
    }
    // The load reports its own failure on the screen.
    const QFuture<void> loaded = load();
    // refreshing_ stays set until the reload is over too, so the refresh state covers the sync and
    // the new rows.
    co_await awaitFuture(loaded, this);
    refreshing_ = false;
    emit stateChanged();
}

// Gathers bursts of changes: each call cancels the waiting timer and starts it again. Three
// changes that follow each other faster than kLiveReloadDelay give one load, after the last of
// them.
void SalesHistoryPresenter::scheduleLiveReload() {
    if (liveReload_) liveReload_->cancel();
    QPointer<SalesHistoryPresenter> self(this);
    liveReload_ = timerFactory_(kLiveReloadDelay, [self] {
        if (self) self->load(false);
    });
}

void SalesHistoryPresenter::rebuildView() {
    releaseOffUiThread(std::exchange(view_, buildSalesHistoryView(sales_, expenses_, search_)));
    emit stateChanged();
}

// Like the other filter setters below, stores the choice before load(), since buildFilter() reads
// the members at that moment. filtersChanged goes out first, so the controls can follow before the
// rows arrive.
void SalesHistoryPresenter::setPeriod(HistoryPeriod period) {
    periods_.choose(period);
    emit filtersChanged();
    load();
}

void SalesHistoryPresenter::setCustomRange(HistoryDateRange range) {
    periods_.applyCustomRange(range);
    emit filtersChanged();
    load();
}

void SalesHistoryPresenter::setCashierFilter(std::optional<QString> cashier) {
    cashier_ = std::move(cashier);
    emit filtersChanged();
    load();
}

void SalesHistoryPresenter::setCustomerFilter(std::optional<QString> customer) {
    customer_ = std::move(customer);
    emit filtersChanged();
    load();
}

void SalesHistoryPresenter::setRefundFilter(std::optional<bool> refunded) {
    periods_.setRefunded(refunded);
    emit filtersChanged();
    load();
}

void SalesHistoryPresenter::setPaymentStatusFilter(std::vector<SalePaymentStatus> statuses) {
    paymentStatuses_ = std::move(statuses);
    emit filtersChanged();
    load();
}

// Needs no load, as the search only narrows sales_ and expenses_ in memory. Unchanged text returns
// early and spares the rebuild.
void SalesHistoryPresenter::setSearchText(const QString& text) {
    if (text == search_) return;
    search_ = text;
    emit filtersChanged();
    rebuildView();
}

// A live reload does not set loading_, so the totals stay visible while it runs.
bool SalesHistoryPresenter::totalsShown() const {
    return seesTotalsAndExpenses() && !loading_ && !error_ && !view_.timeline.empty();
}
