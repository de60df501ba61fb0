/*
 * Declares the widget for a filterable list page: filter controls, totals and a model-backed list
 * view, with filter values and loading kept in a presenter. Loading state and view data are read
 * straight from that presenter, while the controls are kept as raw pointers so that later updates
 * can reach them. The build methods create the parts from a theme and the other private methods
 * work on what was built, so building has to come first. Accessors open the main controls and the
 * layout state to outside code.
 */
#pragma once

#include <QFuture>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/sales/presentation/exports/sales_export_format.h"
#include "features/sales/presentation/history/sale_detail_screens.h"
#include "features/sales/presentation/history/sales_history_presenter.h"
#include "features/sales/presentation/history/sales_list_expense_screens.h"
#include "ui/theme/app_theme.h"

// Forward declarations are enough here because these types appear only as pointers; code that
// calls into a widget returned by an accessor must include that widget's own header.
class AppErrorHost;
class FlowLayout;
class QAction;
class ManagementPage;
class PillChip;
class QBoxLayout;
class QComboBox;
class QFrame;
class QLayout;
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

    // `closable` gives the page a back button (when pushed rather than a destination).
    SalesListScreen(ProviderContainer& container,
                    std::vector<SalePaymentStatus> initialPaymentStatuses = {},
                    bool closable = false, QWidget* parent = nullptr,
                    SalesListExpenseScreens expenseScreens = {},
                    SaleDetailScreens detailScreens = {});

    // The filters, the loads and the role rules the screen shows.
    SalesHistoryPresenter* presenter() const { return presenter_; }
    bool isLoading() const { return presenter_->isLoading(); }
    // The reference leads into the presenter's data, so it must not be kept longer than this
    // screen's presenter lives.
    const SalesHistoryView& view() const { return presenter_->view(); }

    void pickCustomDateRange();
    void openEntry(int row);
    // The export menu's action on the rows on screen: a warning when there is neither a
    // sale nor an expense, else the file in the chosen format.
    QFuture<void> exportShown(SalesExportFormat format);

    bool isWide() const { return wide_; }
    int columns() const { return columns_; }
    SalesTimelineModel* timelineModel() const { return model_; }
    QListView* timelineView() const { return list_; }
    ManagementPage* page() const { return page_; }
    QList<PillChip*> periodChips() const { return periodChips_; }
    QLineEdit* searchField() const { return search_; }
    QList<QPushButton*> refundSegments() const { return refundSegments_; }
    QComboBox* cashierField() const { return cashierBox_; }
    QString totalsText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Qt calls this before the watched object sees the event, and returning true withholds the
    // event from it. Events can arrive as soon as a filter is installed, even during construction,
    // so it must not touch pointers that are not yet set.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildNoBusinessPage(const AppTheme& theme);
    void buildAppBarActions(const AppTheme& theme);
    QWidget* buildPanes();
    QFrame* buildFilterCard(const AppTheme& theme);
    QLayout* buildFilterHeader(const AppTheme& theme);
    QWidget* buildPeriodChips(const AppTheme& theme);
    QWidget* buildSearchField(const AppTheme& theme);
    // Hands the new combo box and progress bar back through `box` and `progress`, so one builder
    // can serve several pairs of members. `set` is the presenter setter for the choice; its
    // optional argument lets "no choice" differ from an empty string.
    QWidget* buildPickerRow(QComboBox*& box, QProgressBar*& progress, const QString& name,
                            void (SalesHistoryPresenter::*set)(std::optional<QString>));
    QLayout* buildRefundSegments(const AppTheme& theme);
    QWidget* buildStatusChips(const AppTheme& theme);
    QFrame* buildTotalsBar(const AppTheme& theme);
    QListView* buildTimeline(const AppTheme& theme);
    QWidget* buildEmptyState(const AppTheme& theme);
    void bindPresenter();

    void placeCells();
    void retranslate();
    void showMode();
    void relayout();
    void showBody();
    void rebuildRows();
    void showTotals();
    void refreshStaffBox();
    void refreshCustomerBox();
    void showFilters();
    void markFilters();

    // Held by reference, so the container must outlive the screen. Members initialise in
    // declaration order, which makes the container and both screen sets ready before presenter_.
    ProviderContainer& container_;
    SalesListExpenseScreens expenseScreens_;
    SaleDetailScreens detailScreens_;
    bool closable_;
    SalesHistoryPresenter* presenter_;
    // False and 1 are also valid results of a layout pass, so these two cannot show whether one
    // has run; laidOut_ starts false separately.
    bool wide_ = false;
    int columns_ = 1;
    bool laidOut_ = false;

    // The class declares no destructor, so it does not delete what these raw pointers refer to;
    // that is left to Qt parents.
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
    QScrollArea* mainScroll_;
    QVBoxLayout* sideColumn_;
    QVBoxLayout* mainColumn_;
    QFrame* filterCard_;
    QLabel* filterTitle_;
    QToolButton* refreshButton_;
    QWidget* refreshSpinner_;
    QList<PillChip*> periodChips_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QWidget* cashierRow_;
    QComboBox* cashierBox_;
    QProgressBar* staffProgress_;
    // The only widget pointer with a default: it is null until assigned, so test it before use.
    QWidget* staffError_ = nullptr;
    QWidget* customerRow_;
    QComboBox* customerBox_;
    QProgressBar* customerProgress_;
    QList<QPushButton*> refundSegments_;
    QList<PillChip*> statusChips_;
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
    // The delegate casts the index's model straight to SalesTimelineModel, so the view must be
    // given this model itself and not a proxy around it.
    SalesTimelineModel* model_;
    SalesTimelineDelegate* delegate_;
    QListView* list_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
};
