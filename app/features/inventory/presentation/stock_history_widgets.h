#pragma once

#include <QDate>
#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "features/inventory/domain/stock_history_filter.h"
#include "shared/app_icon.h"
#include "shared/lazy_row_list.h"
#include "ui/theme/app_theme.h"

class ElidedLinesLabel;
class FlowLayout;
class PillChip;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class AppLocalizations;

// The pieces the stock screens share: the filter pills, captions, the four figures, movement
// cards and their list, the export menu and the date-range picker.

// The order the range and direction pills stand in.
inline constexpr StockHistoryRange kStockHistoryRanges[] = {
    StockHistoryRange::today, StockHistoryRange::last7Days, StockHistoryRange::last30Days,
    StockHistoryRange::last90Days, StockHistoryRange::custom};
inline constexpr StockHistoryDirection kStockHistoryDirections[] = {
    StockHistoryDirection::all, StockHistoryDirection::stockIn, StockHistoryDirection::stockOut};

// The range pills, one for each of kStockHistoryRanges, in a row that scrolls sideways; they
// are added to `pills` in that order, and a click hands its range to `onPick`.
QWidget* makeStockRangeStrip(const AppTheme& theme, QList<PillChip*>& pills,
                             std::function<void(StockHistoryRange)> onPick, QWidget* parent);

// The filters card of a stock screen: a tune icon, the title and the reset button in its head,
// then what the screen adds to `column` (`spacing` apart).
struct StockFiltersCard {
    QFrame* card;
    QVBoxLayout* column;
    QLabel* title;
    QPushButton* reset;
};
StockFiltersCard makeStockFiltersCard(const AppTheme& theme, const QString& objectName, int spacing,
                                      std::function<void()> onReset, QWidget* parent);
// The reset button's label, kept whole: the title beside it wraps instead.
void setStockResetLabel(QPushButton* reset, const QString& label);

// A caption with a small accent bar in the primary colour.
class StockSectionLabel : public QWidget {
public:
    explicit StockSectionLabel(const AppTheme& theme, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* label_;
};

// Changes, added, removed and the net change, side by side.
// Four equal tiles in one row, or two by two where the row is too narrow for the longest word
// of a label (German has long ones) or the widest value.
class StockSummaryTiles : public QFrame {
public:
    explicit StockSummaryTiles(const AppTheme& theme, QWidget* parent = nullptr);
    void show(const StockHistorySummary& summary, const AppLocalizations& t);
    using QFrame::show;
    // The four values as shown, in order.
    QStringList values() const;
    int columns() const { return columns_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int tileWidth() const;
    int rowWidth(int columns) const;
    void arrange();

    AppTheme theme_;
    QGridLayout* grid_;
    QList<QVBoxLayout*> tiles_;
    QList<QFrame*> dividers_;
    QList<QLabel*> values_;
    QList<QLabel*> labels_;
    int columns_ = 0;
};

// What one movement card shows.
struct StockHistoryCardContent {
    bool addition = false;  // quantityDelta > 0; anything else is drawn as a removal
    QString title;
    QString quantity;  // "+5", "-3", "0"
    QString date;
    QList<std::pair<AppIcon, QString>> details;  // a line or tag each
    QString note;                                // trimmed; empty hides the box
};

class StockHistoryCard : public QFrame {
public:
    explicit StockHistoryCard(const AppTheme& theme, QWidget* parent = nullptr);
    void show(const StockHistoryCardContent& content);
    using QFrame::show;
    const StockHistoryCardContent& content() const { return content_; }

private:
    AppTheme theme_;
    StockHistoryCardContent content_;
    QFrame* stripe_;
    QLabel* badge_;
    ElidedLinesLabel* title_;
    QLabel* quantity_;
    QLabel* date_;
    FlowLayout* detailsFlow_;
    QList<QLabel*> details_;
    QLabel* note_;
};

// A movement card's content under the key of its row.
struct StockHistoryListRow {
    QString key;
    StockHistoryCardContent content;
};

// The cards of a filtered list, in `columns` columns; in a grid every card has `gridHeight`.
// Only the cards in sight are widgets: a journal of thousands of movements costs a screenful.
class StockHistoryCardList : public LazyRowList {
public:
    explicit StockHistoryCardList(const AppTheme& theme, QWidget* parent = nullptr);
    void show(const std::vector<QString>& keys, int columns, int gridHeight,
              const std::function<StockHistoryCardContent(int)>& content);
    using QWidget::show;
    // The cards made now: those in sight, in list order.
    QList<StockHistoryCard*> cards() const;

private:
    AppTheme theme_;
    RowsModel<StockHistoryListRow> rows_;
};

enum class StockHistoryExportFormat { pdf, csv };

// The share button of the app bar with its two entries, "Export PDF" and "Download
// spreadsheet"; texts are set by retranslateStockExportMenu.
QToolButton* makeStockExportMenu(const AppTheme& theme, QWidget* parent,
                                 std::function<void(StockHistoryExportFormat)> onChosen);
void retranslateStockExportMenu(QToolButton* button, const AppLocalizations& t);

// The date-range picker: returns the picked days, or none when cancelled. Days can be picked
// from 1 January 2020 to 1 January of the year after next.
using StockDateRangePicker = std::function<std::optional<StockHistoryDays>(
    QWidget* parent, const StockHistoryDays& initial, const AppLocalizations& t)>;
std::optional<StockHistoryDays> pickStockHistoryDays(QWidget* parent,
                                                     const StockHistoryDays& initial,
                                                     const AppLocalizations& t);
// The picker the stock screens ask: pickStockHistoryDays, unless a test overrides it.
extern const Provider<StockDateRangePicker> stockDateRangePickerProvider;
// Asks the picker for custom days, from the filter's own (or the default ones); none when
// cancelled or when `screen` went away while it asked.
std::optional<StockHistoryDays> pickStockCustomDays(ProviderContainer& container, QWidget* screen,
                                                    const StockHistoryFilter& filter,
                                                    const QDateTime& now);
QDate firstPickableDay();
QDate lastPickableDay(const QDate& today);

// A centred icon, title and line: the "no business" and "access restricted" panels.
QWidget* makeStockNoticePanel(const AppTheme& theme, AppIcon icon, const QColor& iconColor,
                              QLabel** title, QLabel** text, const QString& objectName,
                              QWidget* parent);
