#pragma once

#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/inventory/domain/entities/stock_adjustment_entity.h"
#include "features/inventory/domain/stock_history_filter.h"
#include "features/inventory/presentation/stock_history_widgets.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/staff/domain/entities/staff_entity.h"

class AppErrorHost;
class ManagementPage;
class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class StockHistoryCardList;
class StockSectionLabel;
class StockSummaryTiles;

// The stock movements of one product: the newest 500, filtered by period and direction,
// summed up, listed newest first, exported as CSV or printed.
class ProductStockHistoryScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTwoColumns = 720;
    static constexpr int kGridList = 560;

    ProductStockHistoryScreen(ProviderContainer& container, ProductEntity product,
                              QWidget* parent = nullptr);

    void setRange(StockHistoryRange range);  // custom opens the picker
    void setDirection(StockHistoryDirection direction);
    void resetFilters();
    void exportAs(StockHistoryExportFormat format);

    const StockHistoryFilter& filter() const { return filter_; }
    std::vector<StockAdjustmentEntity> filteredRows() const;
    ManagementPage* page() const { return page_; }
    QList<QPushButton*> rangePills() const { return rangePills_; }
    QList<QPushButton*> directionPills() const { return directionPills_; }
    StockSummaryTiles* summary() const { return summary_; }
    StockHistoryCardList* list() const { return list_; }
    bool isTwoColumns() const { return twoColumns_; }
    // "loading", "error", "empty" or "content".
    QString mode() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void refresh();
    void relayout();
    void pickCustomRange();
    QHash<QString, QString> staffNames() const;

    ProviderContainer& container_;
    ProductEntity product_;
    // "Now" for the filters' bounds.
    std::shared_ptr<Clock> clock_;
    StockHistoryFilter filter_;
    AsyncValue<std::vector<StockAdjustmentEntity>> rows_ =
        AsyncValue<std::vector<StockAdjustmentEntity>>::loading();
    AsyncValue<std::vector<StaffEntity>> staff_ = AsyncValue<std::vector<StaffEntity>>::loading();
    bool twoColumns_ = false;

    ManagementPage* page_;
    QToolButton* exportMenu_;
    QStackedWidget* body_;
    QWidget* loading_;
    AppErrorHost* errorHost_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    QScrollArea* scroll_;
    QBoxLayout* columns_;
    QVBoxLayout* side_;
    QVBoxLayout* main_;
    QWidget* filtersCard_;
    QLabel* filtersTitle_;
    QPushButton* reset_;
    StockSectionLabel* rangeCaption_;
    StockSectionLabel* directionCaption_;
    QList<QPushButton*> rangePills_;
    QList<QPushButton*> directionPills_;
    StockSummaryTiles* summary_;
    QWidget* noMatch_;
    QLabel* noMatchTitle_;
    QLabel* noMatchText_;
    StockHistoryCardList* list_;

    ProviderSubscription rowsSubscription_;
    ProviderSubscription staffSubscription_;
};

QWidget* createProductStockHistoryScreen(ProviderContainer& container, QWidget* parent,
                                         const ProductEntity& product);
