/*
 * Declares the page that shows one product's stock adjustments, and the function that makes it.
 * The public setters change the one filter_ and refresh, and the accessors hand out the widgets
 * the page itself uses, without giving up ownership. Feed updates and resizing lead to the private
 * refresh() too, which reads filter_, clock_ and twoColumns_.
 */
#pragma once

#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/inventory/domain/entities/stock_adjustment_entity.h"
#include "features/inventory/domain/stock_history_filter.h"
#include "features/inventory/presentation/stock_history_widgets.h"
#include "features/inventory/providers/stock_adjustments_stream_provider.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/staff/domain/entities/staff_entity.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "shared/list_page.h"

class PillChip;
class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class StockHistoryCardList;
class StockSectionLabel;
class StockSummaryTiles;

// The stock movements of one product: the newest 500, filtered by period and direction,
// summed up, listed newest first, exported as CSV or printed.
class ProductStockHistoryScreen : public ListPage {
    Q_OBJECT

public:
    // Page width from which the side column stands beside the list; 720 itself counts as wide.
    static constexpr int kTwoColumns = 720;
    // Width left for the list, not that of the page, from which its cards go in two columns.
    static constexpr int kGridList = 560;

    ProductStockHistoryScreen(ProviderContainer& container, ProductEntity product,
                              QWidget* parent = nullptr);

    void setRange(StockHistoryRange range);  // custom opens the picker
    void setDirection(StockHistoryDirection direction);
    void resetFilters();
    void exportAs(StockHistoryExportFormat format);

    const StockHistoryFilter& filter() const { return filter_; }
    // Returns a new vector at each call, empty when the rows are not loaded or none match.
    std::vector<StockAdjustmentEntity> filteredRows() const;
    QList<PillChip*> rangePills() const { return rangePills_; }
    QList<PillChip*> directionPills() const { return directionPills_; }
    StockSummaryTiles* summary() const { return summary_; }
    StockHistoryCardList* list() const { return list_; }
    bool isTwoColumns() const { return twoColumns_; }
    // The filters and summary beside (or above) the list.
    QWidget* sideColumn() const { return sideHost_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate(const AppLocalizations& t);
    void refresh();
    void relayout();
    void pickCustomRange();
    QHash<QString, QString> staffNames() const;

    ProviderContainer& container_;
    ProductEntity product_;
    // "Now" for the filters' bounds.
    std::shared_ptr<Clock> clock_;
    StockHistoryFilter filter_;
    // The constructor's flow callback starts both feeds: rows by product id, staff by business id.
    ListFeed<StockAdjustmentsForProductFamily> rows_{stockAdjustmentsForProductProvider};
    ListFeed<StaffForBusinessFamily> staff_{staffForBusinessProvider};
    // Set by relayout() and read by refresh() for the list width, so relayout() has to run first.
    bool twoColumns_ = false;

    // These pointers have no initial value; the constructor sets them before it calls setFlow(),
    // and their Qt parents own the objects.
    QToolButton* exportMenu_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    QScrollArea* scroll_;
    QBoxLayout* columns_;
    QWidget* sideHost_;
    QVBoxLayout* side_;
    QVBoxLayout* main_;
    QWidget* filtersCard_;
    QLabel* filtersTitle_;
    QPushButton* reset_;
    StockSectionLabel* rangeCaption_;
    StockSectionLabel* directionCaption_;
    // Entry i belongs to entry i of kStockHistoryRanges; the direction pills pair with
    // kStockHistoryDirections in the same way.
    QList<PillChip*> rangePills_;
    QList<PillChip*> directionPills_;
    StockSummaryTiles* summary_;
    QWidget* noMatch_;
    QLabel* noMatchTitle_;
    QLabel* noMatchText_;
    StockHistoryCardList* list_;
};

QWidget* createProductStockHistoryScreen(ProviderContainer& container, QWidget* parent,
                                         const ProductEntity& product);
