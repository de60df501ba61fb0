#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/theme/app_theme.h"

// The charts of the business reports, painted from the chart model's scales.

class ReportDonutChart : public QWidget {
public:
    ReportDonutChart(const AppTheme& theme, std::vector<double> values, std::vector<QColor> colors,
                     QString centre, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTheme theme_;
    std::vector<double> values_;
    std::vector<QColor> colors_;
    QString centre_;
};

class ReportLineChart : public QWidget {
public:
    ReportLineChart(const AppTheme& theme, std::vector<double> values, std::vector<QString> labels,
                    QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTheme theme_;
    std::vector<double> values_;
    std::vector<QString> labels_;
};

class ReportColumnChart : public QWidget {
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
    QRectF columnRect(size_t index) const;

    std::vector<double> counts_;
    std::vector<QString> labels_;
    std::vector<QString> tips_;
};

// A rounded track with a gradient bar filled to a fraction.
class ReportBarTrack : public QWidget {
public:
    ReportBarTrack(const AppTheme& theme, double fraction, int height = 10,
                   QWidget* parent = nullptr);
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTheme theme_;
    double fraction_;
};
