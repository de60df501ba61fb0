#pragma once

#include <QFrame>
#include <QList>
#include <optional>

#include "shared/period_filter_model.h"
#include "ui/theme/app_theme.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The filter card of the payment lines list and the tax and service report: a header with
// a refresh button, the period chips (today, 7 days, 30 days, custom), a place for the
// screen's own controls, and the all / active / refunded segments. It only reports taps;
// the screen keeps the state in `periods` and shows it back with showState().
class ReportFilterPanel : public QFrame {
    Q_OBJECT

public:
    ReportFilterPanel(const AppTheme& theme, const PeriodFilterModel& periods,
                      QWidget* parent = nullptr);

    void retranslate();
    void showState();
    // Adds a control between the period chips and the refund segments.
    void addControl(QWidget* widget);
    // Adds a control below the refund segments.
    void addTrailingControl(QWidget* widget);

    QList<QPushButton*> periodChips() const { return chips_; }
    QList<QPushButton*> refundSegments() const { return segments_; }
    QToolButton* refreshButton() const { return refresh_; }

signals:
    void periodChosen(DayPeriod period);
    void customRangeRequested();
    void refundFilterChosen(std::optional<bool> refunded);
    void refreshRequested();

private:
    void fitToText();

    const PeriodFilterModel& periods_;
    QLabel* title_;
    QToolButton* refresh_;
    QVBoxLayout* column_;
    int controlsAt_ = 0;
    QList<QPushButton*> chips_;
    QList<QPushButton*> segments_;
};

// Two or three exclusive buttons in a row, one always checked.
QList<QPushButton*> makeSegments(int count, QWidget* parent, const QString& objectName);
// Gives each segment at least the width of its label drawn bold and its icon; call it again
// after the labels change.
void fitSegmentsToText(const QList<QPushButton*>& segments);
