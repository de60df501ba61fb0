#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "ui/theme/app_theme.h"

class QVariantAnimation;

// The charts of the business reports, painted from the chart model's scales.

// A chart's values, which move to new ones linearly over 150 ms: a report built again after a
// load hands each new chart the values its predecessor showed, and the chart animates from
// them. Without earlier values the chart shows its own at once.
class ReportChart : public QWidget {
public:
    static constexpr int kTransitionMs = 150;

    const std::vector<double>& values() const { return values_; }
    // What is painted now: on the way from the earlier values to values().
    std::vector<double> shownValues() const;
    // Starts the transition from `earlier` (missing values count as 0).
    void animateFrom(const std::vector<double>& earlier);
    const QVariantAnimation* transition() const { return transition_; }

protected:
    ReportChart(std::vector<double> values, QWidget* parent);

private:
    std::vector<double> values_;
    std::vector<double> earlier_;
    QVariantAnimation* transition_;
};

// Hands each chart below `report` the values of the chart of the same name below `earlier`.
void animateReportChartsFrom(QWidget* earlier, QWidget* report);

class ReportDonutChart : public ReportChart {
public:
    ReportDonutChart(const AppTheme& theme, std::vector<double> values, std::vector<QColor> colors,
                     QString centre, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTheme theme_;
    std::vector<QColor> colors_;
    QString centre_;
};

class ReportLineChart : public ReportChart {
public:
    ReportLineChart(const AppTheme& theme, std::vector<double> values, std::vector<QString> labels,
                    QWidget* parent = nullptr);
    // The point under `pos` (within the touch distance), if any.
    std::optional<size_t> pointAt(const QPointF& pos) const;
    // The tooltip of a point: its value.
    QString tipAt(size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF plotRect() const;
    QPointF pointOf(size_t index, const std::vector<double>& values) const;

    AppTheme theme_;
    std::vector<QString> labels_;
};

class ReportColumnChart : public ReportChart {
public:
    // counts in ranking order; labels under each column; tips shown on hover.
    ReportColumnChart(const AppTheme& theme, std::vector<double> counts,
                      std::vector<QString> labels, std::vector<QString> tips,
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    AppTheme theme_;
    QRectF plotRect() const;
    QRectF columnRect(size_t index, const std::vector<double>& counts) const;

    std::vector<QString> labels_;
    std::vector<QString> tips_;
};

// A rounded track with a gradient bar filled to a fraction.
class ReportBarTrack : public QWidget {
public:
    ReportBarTrack(const AppTheme& theme, double fraction, int height = 10,
                   QWidget* parent = nullptr);
    double fraction() const { return fraction_; }
    void setFraction(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTheme theme_;
    double fraction_;
};
