#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "features/sales/domain/history/history_period.h"
#include "ui/theme/app_theme.h"

class QCalendarWidget;
class QLabel;
class QPushButton;

// Picks a range of whole days on one calendar: the first click sets the first day, the
// second the last (an earlier second click swaps them). Only days within the limits can be
// chosen; Apply answers the range.
class DateRangeDialog : public QDialog {
    Q_OBJECT

public:
    DateRangeDialog(const AppTheme& theme, HistoryDateRange initial, QDate firstDay, QDate lastDay,
                    QWidget* parent);

    void pickDay(const QDate& day);
    const HistoryDateRange& range() const { return range_; }
    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* applyButton() const { return apply_; }
    QDate minimumDay() const;
    QDate maximumDay() const;

private:
    void showRange();

    AppTheme theme_;
    HistoryDateRange range_;
    bool pickingLast_ = false;
    QCalendarWidget* calendar_;
    QLabel* rangeText_;
    QPushButton* apply_;
};

// Opens the picker window-modal; `answer` runs once with the range, or none when cancelled.
void pickHistoryDateRange(const AppTheme& theme, QWidget* parent,
                          const std::optional<HistoryDateRange>& stored, const QDateTime& now,
                          std::function<void(std::optional<HistoryDateRange>)> answer);
