#pragma once

#include <QFuture>
#include <QObject>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/task.h"
#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/customers/domain/entities/customer_entity.h"
#include "features/expenses/domain/entities/expense_entity.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/history/history_period.h"
#include "features/sales/domain/history/sales_history_view.h"
#include "features/sales/domain/sale_list_filter.h"
#include "features/staff/domain/entities/staff_entity.h"
#include "shared/one_shot_timer.h"
#include "shared/period_filter_model.h"

// Who sees what of the sales history, by the role signed in.
namespace sales_history_access {
// Cashiers and waiters see their own sales only, and no cashier filter.
bool seesOnlyOwnSales(const std::optional<StaffEntity>& me);
// Admins and managers see the totals bar and the period's expenses beside the sales.
bool seesTotalsAndExpenses(const std::optional<StaffEntity>& me);
// A cashier reaches the payment transactions from the history.
bool reachesTransactions(const std::optional<StaffEntity>& me);
}  // namespace sales_history_access

// The state of the sales history screen without its widgets: the filters and the period, the
// loaded sales and expenses, loading, refreshing and error, the staff and customers the
// filters offer, and the role rules. It follows the current business and reloads, silently,
// when sales or expenses change; the screen binds to its signals.
class SalesHistoryPresenter : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kLiveReloadDelay{150};

    // Starts the first load from the event loop, so a view can bind first.
    SalesHistoryPresenter(ProviderContainer& container,
                          std::vector<SalePaymentStatus> initialPaymentStatuses = {},
                          QObject* parent = nullptr);
    ~SalesHistoryPresenter() override;

    // Tests replace the live-reload timer; "now" comes from the container's clock.
    void setTimerFactory(OneShotTimerFactory factory) { timerFactory_ = std::move(factory); }

    // Completes when the load has been applied or dropped.
    QFuture<void> load(bool showLoading = true);
    // One sync pass, then a load.
    QFuture<void> refresh();
    SaleListFilter buildFilter() const;

    void setPeriod(HistoryPeriod period);
    void setCustomRange(HistoryDateRange range);
    void setCashierFilter(std::optional<QString> cashier);
    void setCustomerFilter(std::optional<QString> customer);
    void setRefundFilter(std::optional<bool> refunded);
    void setPaymentStatusFilter(std::vector<SalePaymentStatus> statuses);
    void setSearchText(const QString& text);

    HistoryPeriod period() const { return periods_.period(); }
    const std::optional<HistoryDateRange>& customRange() const { return periods_.customRange(); }
    const std::optional<QString>& cashierFilter() const { return cashier_; }
    const std::optional<QString>& customerFilter() const { return customer_; }
    const std::optional<bool>& refundFilter() const { return periods_.refunded(); }
    const std::vector<SalePaymentStatus>& paymentStatusFilter() const { return paymentStatuses_; }
    const QString& searchText() const { return search_; }
    // The period filter with its chips' labels and selection.
    const PeriodFilterModel& periods() const { return periods_; }

    bool hasBusiness() const { return businessId_.has_value(); }
    std::optional<BusinessEntity> business() const;
    QString currency() const;
    bool isLoading() const { return loading_; }
    bool isRefreshing() const { return refreshing_; }
    const std::optional<QString>& errorText() const { return error_; }
    const SalesHistoryView& view() const { return view_; }
    bool totalsShown() const;
    const AsyncValue<std::vector<StaffEntity>>& staff() const { return staff_; }
    const AsyncValue<std::vector<CustomerEntity>>& customers() const { return customers_; }
    // Staff ids to names, the signed-in member among them.
    std::map<QString, QString> staffNames() const;

    std::optional<StaffEntity> me() const;
    bool seesOnlyOwnSales() const { return sales_history_access::seesOnlyOwnSales(me()); }
    bool seesTotalsAndExpenses() const { return sales_history_access::seesTotalsAndExpenses(me()); }
    bool reachesTransactions() const { return sales_history_access::reachesTransactions(me()); }
    QDateTime now() const { return clock_->now(); }

signals:
    // The current business came or went.
    void businessChanged();
    // Another member signed in: the role rules may say otherwise.
    void roleChanged();
    // A filter or the search changed.
    void filtersChanged();
    // Loading, refreshing, error or the rows changed.
    void stateChanged();
    void staffChanged();
    void customersChanged();

private:
    void followBusiness();
    void subscribeBusiness(const std::optional<QString>& businessId);
    void onStaff(const AsyncValue<std::vector<StaffEntity>>& next);
    void scheduleLiveReload();
    void rebuildView();
    void applyLoad(int generation, std::vector<SaleEntity> sales,
                   std::vector<ExpenseEntity> expenses);
    void failLoad(int generation, std::exception_ptr error);
    Task<void> runLoad(int generation, QString businessId);
    Task<void> runRefresh(QFuture<void> pass);

    ProviderContainer& container_;
    std::shared_ptr<Clock> clock_;
    OneShotTimerFactory timerFactory_;
    std::unique_ptr<OneShotTimer> liveReload_;

    PeriodFilterModel periods_{
        {DayPeriod::today, DayPeriod::week, DayPeriod::month, DayPeriod::custom}, DayPeriod::today};
    std::optional<QString> cashier_;
    std::optional<QString> customer_;
    std::vector<SalePaymentStatus> paymentStatuses_;  // empty: every sale
    QString search_;

    bool loading_ = true;
    bool refreshing_ = false;
    std::optional<QString> error_;
    std::vector<SaleEntity> sales_;
    std::vector<ExpenseEntity> expenses_;
    int loadGeneration_ = 0;
    std::optional<QString> businessId_;
    SalesHistoryView view_;
    AsyncValue<std::vector<StaffEntity>> staff_ = AsyncValue<std::vector<StaffEntity>>::loading();
    AsyncValue<std::vector<CustomerEntity>> customers_ =
        AsyncValue<std::vector<CustomerEntity>>::loading();

    ProviderSubscription authSubscription_;
    ProviderSubscription businessIdSubscription_;
    ProviderSubscription businessSubscription_;
    ProviderSubscription salesSubscription_;
    ProviderSubscription expensesSubscription_;
    ProviderSubscription staffSubscription_;
    ProviderSubscription customersSubscription_;
};
