/*
 * Shows payment lines inside the ReportScreenFrame, which drives it through the protected
 * overrides for loading, clearing, showing, translating and exporting. The public setters change
 * what is asked for, buildFilter() expresses those choices as a SaleListFilter, and lines_ holds
 * the line data behind shownLines(). The payment methods offered for filtering have a state of
 * their own in methods_, apart from the lines.
 */
#pragma once

#include <QFrame>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "features/payments/domain/entities/payment_method_entity.h"
#include "features/sales/domain/entities/sale_entity.h"
#include "features/sales/domain/report_period.h"
#include "features/sales/presentation/history/sale_detail_screens.h"
#include "features/sales/presentation/reports/report_screen_frame.h"
#include "shared/period_filter_model.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class ReportFilterPanel;
class ReportRowsView;

// The payment lines of the current business, one per stored payment split: filtered by
// period, method and refund state, searched by sale number, totalled for admins and managers,
// exported as shown, and opening a line's sale. A cashier sees only lines of their own sales.
class TransactionsListScreen : public ReportScreenFrame {
    Q_OBJECT

public:
    explicit TransactionsListScreen(ProviderContainer& container, QWidget* parent = nullptr,
                                    SaleDetailScreens detailScreens = {});

    void setPeriod(SalesReportPeriod period);
    void pickCustomRange();
    void setMethodFilter(std::optional<QString> method);
    // Three states: true for refunded lines, false for lines not refunded, and nullopt for no
    // restriction.
    void setRefundFilter(std::optional<bool> refunded);
    void setSearchText(const QString& text);

    SaleListFilter buildFilter() const;
    SalesReportPeriod period() const { return periods_.period(); }
    // Refers to the member itself, so the value seen through it changes with the filter; copy it
    // to keep an earlier choice.
    const std::optional<QString>& methodFilter() const { return method_; }
    std::vector<PaymentTransactionLineEntity> shownLines() const;

    ReportFilterPanel* filterPanel() const { return filters_; }
    QComboBox* methodBox() const { return methodBox_; }
    QLineEdit* searchField() const { return search_; }
    ReportRowsView* rows() const { return rows_; }
    QWidget* totalsBar() const { return totals_; }
    QWidget* emptyState() const { return empty_; }
    QString netTotalText() const;
    QString lineCountText() const;
    QString refundedTotalText() const;
    QString refundedCountText() const;
    bool refundedBlockShown() const;

protected:
    // A virtual call made while the ReportScreenFrame constructor runs does not reach these
    // overrides, so a first load has to be started later than that.
    void startLoad(const QString& businessId, int generation) override;
    void clearRows() override;
    void showContent() override;
    void retranslate() override;
    void exportRows(SalesExportFormat format) override;

private:
    void followMethods();
    void showMethods();
    bool seesTotals() const;

    SaleDetailScreens detailScreens_;
    // The first argument lists the periods on offer and the second is the one selected at the
    // start, so a new screen opens on today.
    PeriodFilterModel periods_{
        {DayPeriod::today, DayPeriod::week, DayPeriod::month, DayPeriod::custom}, DayPeriod::today};
    std::optional<QString> method_;
    std::vector<PaymentTransactionLineEntity> lines_;
    std::optional<QString> methodsFor_;
    // Starts as loading, so that before the first answer the state cannot be mistaken for an empty
    // list of methods.
    AsyncValue<std::vector<PaymentMethodEntity>> methods_ =
        AsyncValue<std::vector<PaymentMethodEntity>>::loading();
    // Members are destroyed in reverse order, so both subscriptions go before methods_ and lines_,
    // and before the base class deletes the child widgets.
    ProviderSubscription methodsSubscription_;
    ProviderSubscription authSubscription_;

    // These pointers have no initialiser: the constructor must set each one before any code that
    // reads it can run.
    ReportFilterPanel* filters_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QLabel* methodLabel_;
    QStackedWidget* methodHost_;
    QComboBox* methodBox_;
    QProgressBar* methodsLoading_;
    QWidget* methodsError_;
    QFrame* totals_;
    QLabel* netCaption_;
    QLabel* net_;
    QLabel* lineCount_;
    QWidget* refundedBlock_;
    QLabel* refundedCaption_;
    QLabel* refundedTotal_;
    QLabel* refundedCount_;
    QStackedWidget* listHost_;
    ReportRowsView* rows_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
};

// The screen as the dashboard's transactions tile and the sales history's button push it.
QWidget* createPaymentTransactionsScreen(ProviderContainer& container, QWidget* parent = nullptr,
                                         SaleDetailScreens detailScreens = {});
