/*
 * Declares the journal screen as a ListPage that holds one filter and three per-business feeds:
 * adjustments, products and staff. Callers drive it through the public filter setters and
 * exportAs(), and read the outcome back through filteredRows(), listHeading(), activeFilterTexts()
 * and mode(). The widget getters hand out the screen's own children, so a caller can operate the
 * same controls a user sees.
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
#include "features/business/domain/entities/business_entity.h"
#include "features/inventory/domain/entities/stock_adjustment_entity.h"
#include "features/inventory/domain/stock_history_filter.h"
#include "features/inventory/presentation/stock_history_exports.h"
#include "features/inventory/presentation/stock_history_widgets.h"
#include "features/inventory/providers/stock_adjustments_stream_provider.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/providers/products_stream_provider.h"
#include "features/staff/domain/entities/staff_entity.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "shared/list_page.h"

// Forward declarations are enough here because the header names these types only through pointers,
// also inside QList. Holding one by value, or calling a method on one inline, would need its full
// header.
class PillChip;
class FlowLayout;
class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class StockHistoryCardList;
class StockSectionLabel;
class StockSummaryTiles;

// The journal of stock movements of the current business for admins and managers: the newest
// 200, filtered by product, reason, direction and period, summed up, listed as cards and
// exported as CSV or PDF.
class StockAdjustmentHistoryScreen : public ListPage {
    Q_OBJECT

public:
    static constexpr int kTwoColumns = 1080;
    static constexpr int kTwoCardColumns = 920;
    static constexpr int kThreeCardColumns = 1300;

    explicit StockAdjustmentHistoryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void setProductFilter(std::optional<QString> productId);
    void setReasonFilter(std::optional<QString> reasonCode);
    void setDirection(StockHistoryDirection direction);
    void setRange(StockHistoryRange range);  // custom opens the picker
    void resetFilters();
    void exportAs(StockHistoryExportFormat format);

    // A reference to the live filter, not a snapshot; copy it to compare the state before and
    // after a setter call.
    const StockHistoryFilter& filter() const { return filter_; }
    // Returned by value, so a caller may keep or reorder the rows without touching the screen.
    std::vector<StockAdjustmentEntity> filteredRows() const;
    QComboBox* productBox() const { return productBox_; }
    QComboBox* reasonBox() const { return reasonBox_; }
    QList<PillChip*> rangePills() const { return rangePills_; }
    QList<PillChip*> directionPills() const { return directionPills_; }
    // The active filter chips' labels, or the default line when there is none.
    QStringList activeFilterTexts() const;
    QList<QToolButton*> activeFilterCloseButtons() const { return chipCloses_; }
    StockSummaryTiles* summary() const { return summary_; }
    StockHistoryCardList* list() const { return list_; }
    QString listHeading() const;
    bool isTwoColumns() const { return twoColumns_; }
    // "noBusiness", "restricted", "loading", "error" or "content".
    QString mode() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate(const AppLocalizations& t);
    void refreshContent();
    void relayout();
    void pickCustomRange();
    void rebuildChips(const AppLocalizations& t);
    std::vector<ProductEntity> productChoices() const;
    StockHistoryNames names() const;

    // Held as a reference, so the container has to outlive the screen.
    ProviderContainer& container_;
    // "Now" for the filters' bounds.
    std::shared_ptr<Clock> clock_;
    StockHistoryFilter filter_;
    // The feeds are members by value, each tied to its provider family right at the declaration.
    // That is why the provider headers are included in full above rather than forward declared.
    ListFeed<StockAdjustmentsForBusinessFamily> rows_{stockAdjustmentsForBusinessProvider};
    ListFeed<ProductsForBusinessFamily> products_{productsForBusinessProvider};
    ListFeed<StaffForBusinessFamily> staff_{staffForBusinessProvider};
    bool twoColumns_ = false;
    bool filling_ = false;

    // The pointers from here on have no initialisers, unlike the two flags above. Each one must be
    // assigned during construction before a method or getter reads it.
    QToolButton* exportMenu_;
    QWidget* noBusiness_;
    QLabel* noBusinessTitle_;
    QLabel* noBusinessText_;
    QWidget* restricted_;
    QLabel* restrictedTitle_;
    QLabel* restrictedText_;
    QScrollArea* scroll_;
    QBoxLayout* columns_;
    QVBoxLayout* side_;
    QVBoxLayout* main_;
    QWidget* sideHost_;
    QFrame* banner_;
    QLabel* bannerTitle_;
    QLabel* bannerText_;
    StockSummaryTiles* summary_;
    QFrame* filterPanel_;
    QLabel* filterTitle_;
    QPushButton* reset_;
    QLabel* productLabel_;
    QComboBox* productBox_;
    QLabel* reasonLabel_;
    QComboBox* reasonBox_;
    StockSectionLabel* directionCaption_;
    StockSectionLabel* rangeCaption_;
    QList<PillChip*> rangePills_;
    QList<PillChip*> directionPills_;
    QFrame* chipsBar_;
    QWidget* chipsHost_;
    FlowLayout* chipsFlow_;
    QList<QWidget*> chips_;
    QList<QToolButton*> chipCloses_;
    QWidget* defaultLine_;
    QLabel* defaultLineText_;
    QLabel* heading_;
    QWidget* noMatch_;
    QLabel* noMatchTitle_;
    QLabel* noMatchText_;
    StockHistoryCardList* list_;
};

// Has the signature of a history screen factory: the stock adjustment form falls back to this
// function when it is given no factory, calls it with a null parent and pushes the result as a
// page.
QWidget* createStockAdjustmentHistoryScreen(ProviderContainer& container, QWidget* parent);
