#pragma once

#include <QFuture>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/customers/domain/entities/customer_entity.h"
#include "features/expenses/domain/entities/expense_entity.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/history/history_period.h"
#include "features/sales/domain/history/sales_history_view.h"
#include "features/sales/domain/sale_list_filter.h"
#include "features/sales/presentation/exports/sales_export_format.h"
#include "features/sales/presentation/history/sale_detail_screens.h"
#include "features/sales/presentation/history/sales_list_expense_screens.h"
#include "features/staff/domain/entities/staff_entity.h"
#include "shared/one_shot_timer.h"

class AppErrorHost;
class FlowLayout;
class QAction;
class ManagementPage;
class PeriodChip;
class QBoxLayout;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SalesTimelineDelegate;
class SalesTimelineModel;

// The sales history of the current business: the closed sales of a period, newest first,
// narrowed by cashier, customer, refund state, payment status and a search on the sale
// number; for admins and managers merged with the period's expenses under a totals bar.
class SalesListScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWide = 900;
    static constexpr int kWideSide = 1200;
    static constexpr int kGrid = 820;
    static constexpr std::chrono::milliseconds kLiveReloadDelay{150};

    // `closable` gives the page a back button (when pushed rather than a destination).
    SalesListScreen(ProviderContainer& container,
                    std::vector<SalePaymentStatus> initialPaymentStatuses = {},
                    bool closable = false, QWidget* parent = nullptr,
                    SalesListExpenseScreens expenseScreens = {},
                    SaleDetailScreens detailScreens = {});
    ~SalesListScreen() override;

    // Tests replace the live-reload timer; "now" comes from the container's clock.
    void setTimerFactory(OneShotTimerFactory factory) { timerFactory_ = std::move(factory); }

    // Completes when the load has been applied or dropped.
    QFuture<void> load(bool showLoading = true);
    QFuture<void> refresh();
    SaleListFilter buildFilter() const;

    void setPeriod(HistoryPeriod period);
    void pickCustomDateRange();
    void setCustomRange(HistoryDateRange range);
    void setCashierFilter(std::optional<QString> cashier);
    void setCustomerFilter(std::optional<QString> customer);
    void setRefundFilter(std::optional<bool> refunded);
    void setPaymentStatusFilter(std::vector<SalePaymentStatus> statuses);
    void setSearchText(const QString& text);
    void openEntry(int row);
    // The export menu's action on the rows on screen: a warning when there is neither a
    // sale nor an expense, else the file in the chosen format.
    QFuture<void> exportShown(SalesExportFormat format);

    HistoryPeriod period() const { return period_; }
    const std::optional<HistoryDateRange>& customRange() const { return customRange_; }
    const std::optional<QString>& cashierFilter() const { return cashier_; }
    bool isLoading() const { return loading_; }
    bool isRefreshing() const { return refreshing_; }
    const std::optional<QString>& errorText() const { return error_; }
    const SalesHistoryView& view() const { return view_; }
    bool totalsShown() const;
    bool isWide() const { return wide_; }
    int columns() const { return columns_; }
    SalesTimelineModel* timelineModel() const { return model_; }
    QListView* timelineView() const { return list_; }
    ManagementPage* page() const { return page_; }
    QList<PeriodChip*> periodChips() const { return periodChips_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* cashierField() const { return cashierBox_; }
    QString totalsText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCells();
    void retranslate();
    void onBusinessChanged();
    void subscribeBusiness(const std::optional<QString>& businessId);
    void scheduleLiveReload();
    void rebuildRows();
    void relayout();
    void showBody();
    void refreshStaffBox();
    void refreshCustomerBox();
    void markChips();
    std::optional<StaffEntity> me() const;
    bool seesOnlyOwnSales() const;
    bool isManagerSignedIn() const;
    std::map<QString, QString> staffNames() const;

    ProviderContainer& container_;
    SalesListExpenseScreens expenseScreens_;
    SaleDetailScreens detailScreens_;
    bool closable_;
    std::shared_ptr<Clock> clock_;
    OneShotTimerFactory timerFactory_;
    std::unique_ptr<OneShotTimer> liveReload_;

    HistoryPeriod period_ = HistoryPeriod::today;
    std::optional<HistoryDateRange> customRange_;
    std::optional<QString> cashier_;
    std::optional<QString> customer_;
    std::optional<bool> refunded_;
    std::vector<SalePaymentStatus> paymentStatuses_;  // empty: every sale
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
    bool wide_ = false;
    int columns_ = 1;
    bool laidOut_ = false;

    QStackedWidget* modes_;
    QWidget* noBusiness_;
    QLabel* noBusinessTitle_;
    QLabel* noBusinessText_;
    ManagementPage* page_;
    QToolButton* exportButton_;
    QAction* exportPdf_;
    QAction* exportCsv_;
    QToolButton* transactionsButton_;
    QToolButton* expensesButton_;
    QToolButton* addExpenseButton_;
    QStackedWidget* body_;
    QWidget* loadingView_;
    AppErrorHost* errorHost_;
    QWidget* loadedView_;
    QWidget* content_;
    QBoxLayout* panes_;
    QScrollArea* side_;
    QVBoxLayout* sideColumn_;
    QVBoxLayout* mainColumn_;
    QFrame* filterCard_;
    QLabel* filterTitle_;
    QToolButton* refreshButton_;
    QWidget* refreshSpinner_;
    QList<PeriodChip*> periodChips_;
    QLineEdit* search_;
    QWidget* cashierRow_;
    QComboBox* cashierBox_;
    QProgressBar* staffProgress_;
    QWidget* staffError_ = nullptr;
    QWidget* customerRow_;
    QComboBox* customerBox_;
    QProgressBar* customerProgress_;
    QList<QPushButton*> refundSegments_;
    QList<PeriodChip*> statusChips_;
    QFrame* totals_;
    QLabel* netCaption_;
    QLabel* net_;
    QLabel* receipts_;
    QWidget* refundedBlock_;
    QLabel* refundedCaption_;
    QLabel* refundedTotal_;
    QLabel* refundedCount_;
    QWidget* expensesBlock_;
    QLabel* expensesCaption_;
    QLabel* expensesTotal_;
    QLabel* netAfter_;
    SalesTimelineModel* model_;
    SalesTimelineDelegate* delegate_;
    QListView* list_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;

    ProviderSubscription authSubscription_;
    ProviderSubscription businessIdSubscription_;
    ProviderSubscription businessSubscription_;
    ProviderSubscription salesSubscription_;
    ProviderSubscription expensesSubscription_;
    ProviderSubscription staffSubscription_;
    ProviderSubscription customersSubscription_;
};
