/*
 * Paints the report charts and a progress-like bar with QPainter. The charts share a base class
 * that holds the final values and an animation running from 0 to 1; each step asks for a repaint,
 * and the paint code draws the blended values of that moment. Scales are computed from the same
 * blended values, so grid and shapes move together, while tooltips read the final values. To carry
 * an animation over to a rebuilt report, the old widgets must still exist when
 * animateReportChartsFrom() runs.
 */
#include "features/dashboard/presentation/report_charts.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "features/dashboard/domain/reports/report_chart_model.h"
#include "shared/plain_tool_tip.h"

namespace {

// The colour is taken by value, so the caller's theme colour keeps its own alpha.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// A default-constructed QColor is invalid, so a scheme without a tertiary colour falls back to the
// secondary one.
QColor accentEnd(const AppColorScheme& c) {
    return c.tertiary.isValid() ? c.tertiary : c.secondary;
}

// The scale's top and gridStep must be above zero: the first is a divisor, and a zero step would
// never end the loop.
void drawGrid(QPainter& p, const QRectF& plot, const ChartScale& scale, const QColor& outline) {
    p.setPen(QPen(withAlpha(outline, 0.12), 1));
    // Repeated adding gathers rounding errors: three steps of 0.1 give slightly more than 0.3. The
    // small tolerance keeps the top line from being lost.
    for (double v = 0; v <= scale.top + 1e-9; v += scale.gridStep) {
        // Widget y grows downwards, so 0 sits on the bottom edge and a value of 5 with a top of 10
        // lies halfway up.
        const double y = plot.bottom() - v / scale.top * plot.height();
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

// How far from a point a hover still touches it, in pixels across.
constexpr double kTouchDistance = 10;

// A value as the chart's tooltip writes it: as a decimal, a whole number with ".0".
QString valueText(double value) {
    // Two decimals are always written, so stripping zeros stops at the point at the latest: 12.5
    // goes from "12.50" to "12.5", and 100 from "100.00" to "100.", then "100.0".
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text += QLatin1Char('0');
    return text;
}

}  // namespace

ReportChart::ReportChart(std::vector<double> values, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), transition_(new QVariantAnimation(this)) {
    transition_->setDuration(kTransitionMs);
    transition_->setEasingCurve(QEasingCurve::Linear);
    // Both ends are 1, meaning "arrived", until animateFrom() sets a real range.
    transition_->setStartValue(1.0);
    transition_->setEndValue(1.0);
    connect(transition_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// The result always has as many entries as values_; surplus earlier ones are ignored. Going from
// 10 to 20, a quarter of the way gives 12.5.
std::vector<double> ReportChart::shownValues() const {
    // Outside a transition the exact final values are returned, without any blending error.
    if (transition_->state() != QAbstractAnimation::Running) return values_;
    const double t = transition_->currentValue().toDouble();
    std::vector<double> out(values_.size());
    for (size_t i = 0; i < values_.size(); ++i) {
        const double from = i < earlier_.size() ? earlier_[i] : 0.0;
        out[i] = from + (values_[i] - from) * t;
    }
    return out;
}

void ReportChart::animateFrom(const std::vector<double>& earlier) {
    // Equal values would animate nothing, so no transition is started.
    if (earlier == values_) return;
    earlier_ = earlier;
    // QVariantAnimation ignores start() while it is running, so it is stopped first to begin again
    // at 0.
    transition_->stop();
    transition_->setStartValue(0.0);
    transition_->setEndValue(1.0);
    transition_->start();
    update();
}

namespace {

// The charts below `root` (no meta-object of their own, so found by their C++ type).
std::vector<ReportChart*> chartsBelow(QWidget* root) {
    std::vector<ReportChart*> out;
    // The search covers every depth below root but not root itself.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (auto* chart = dynamic_cast<ReportChart*>(w)) out.push_back(chart);
    }
    return out;
}

}  // namespace

// Charts pair up by object name, and the first old chart with that name wins. The constructors set
// one name per chart kind, so charts of the same kind in one report need distinct names to be
// paired separately.
void animateReportChartsFrom(QWidget* earlier, QWidget* report) {
    if (!earlier || !report) return;
    const std::vector<ReportChart*> before = chartsBelow(earlier);
    for (ReportChart* chart : chartsBelow(report)) {
        for (const ReportChart* old : before) {
            if (old->objectName() == chart->objectName()) {
                // Takes what the old chart shows right now: if it was stopped at 12.5 on its way
                // to 20, the new one starts at 12.5 without a jump.
                chart->animateFrom(old->shownValues());
                break;
            }
        }
    }
}

ReportDonutChart::ReportDonutChart(const AppTheme& theme, std::vector<double> values,
                                   std::vector<QColor> colors, QString centre, QWidget* parent)
    : ReportChart(std::move(values), parent),
      theme_(theme),
      colors_(std::move(colors)),
      centre_(std::move(centre)) {
    setObjectName(QStringLiteral("reportDonutChart"));
    // Leaves room for the ring, which is 104 pixels across at its outer edge.
    setFixedSize(114, 114);
}

void ReportDonutChart::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_;
    const DonutModel model = donutModel(shownValues());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double sum = 0;
    for (double v : model.values) sum += v;
    const QPointF centre = rect().center() + QPointF(0.5, 0.5);
    // The arc is stroked along the middle radius, 43, with a pen 18 wide, so the ink covers radii
    // 34 to 52.
    const double inner = 34, outer = 34 + 18;
    const QRectF ring(centre.x() - (inner + outer) / 2, centre.y() - (inner + outer) / 2,
                      inner + outer, inner + outer);
    // Turns a gap of 3 pixels along the middle radius into an angle, about 4 degrees. A single
    // slice gets no gap, so its ring stays closed.
    const double gapDegrees =
        model.values.size() > 1 ? 3.0 / (M_PI * (inner + outer) / 2) * 180 : 0;
    double angle = 90;  // the top, counter-clockwise positive in Qt
    for (size_t i = 0; i < model.values.size(); ++i) {
        // Values 1 and 3 give spans of 90 and 270 degrees, drawn as about 86 and 266 after the
        // gap.
        const double span = model.values[i] / sum * 360;
        // Colours repeat when there are more slices than colours; with none given, all slices use
        // the primary colour.
        QPen pen(colors_.empty() ? theme.colorScheme.primary : colors_[i % colors_.size()], 18);
        // Qt's default square cap would extend each arc by half the pen width, 9 pixels, and cover
        // the gap.
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // A slice narrower than the gap would get a negative length and run backwards, so at least
        // a sliver is drawn.
        const double drawn = std::max(0.1, span - gapDegrees);
        // Qt measures arcs in sixteenths of a degree, so the start at 90 becomes 1440; the
        // negative length runs clockwise.
        p.drawArc(ring, int(std::lround(angle * 16)), int(std::lround(-drawn * 16)));
        // Moves on by the full span, not the drawn part, which leaves the gap at the end of the
        // slice.
        angle -= span;
    }
    p.setPen(theme.colorScheme.onSurface);
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const QRectF top(0, height() / 2.0 - 18, width(), 18);
    p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, centre_);
    QFont small = font();
    // QFontInfo gives the real pixel size even when the font was set in points, where
    // QFont::pixelSize() is -1. A size of 15 becomes 12, and 10 would become 8 but is held at 9.
    small.setPixelSize(std::max(9, QFontInfo(font()).pixelSize() * 4 / 5));
    p.setFont(small);
    p.setPen(theme.colorScheme.onSurfaceVariant);
    p.drawText(QRectF(0, height() / 2.0, width(), 16), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(std::llround(model.total)));
}

ReportLineChart::ReportLineChart(const AppTheme& theme, std::vector<double> values,
                                 std::vector<QString> labels, QWidget* parent)
    : ReportChart(std::move(values), parent), theme_(theme), labels_(std::move(labels)) {
    setObjectName(QStringLiteral("reportLineChart"));
    setFixedHeight(180);
    setMinimumWidth(120);
    setMouseTracking(true);
}

// At the fixed height of 180 the plot is 150 high; the 22 pixels below it hold the labels.
QRectF ReportLineChart::plotRect() const { return QRectF(8, 8, width() - 16, height() - 8 - 22); }

// The index must be below values.size(). The scale comes from the vector passed in, so one paint
// must use the same vector for every point and for the grid. With a plot 284 wide, three points
// lie at x 8, 150 and 292.
QPointF ReportLineChart::pointOf(size_t index, const std::vector<double>& values) const {
    const QRectF plot = plotRect();
    const ChartScale scale = lineChartScale(values);
    const size_t n = values.size();
    // A single month sits in the middle: its range is 0 to 0.
    const double x =
        n == 1 ? plot.center().x() : plot.left() + double(index) / double(n - 1) * plot.width();
    // Negative values are drawn on the baseline.
    return {x, plot.bottom() - std::max(0.0, values[index]) / scale.top * plot.height()};
}

// Only the horizontal distance counts, so the pointer may be at any height. The x positions depend
// on the number of values and not their size, so this also holds during a transition.
std::optional<size_t> ReportLineChart::pointAt(const QPointF& pos) const {
    std::optional<size_t> nearest;
    double best = kTouchDistance;
    for (size_t i = 0; i < values().size(); ++i) {
        const double distance = std::abs(pointOf(i, values()).x() - pos.x());
        // With "<=" a distance of exactly 10 still counts, and the later of two equally near
        // points wins.
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

QString ReportLineChart::tipAt(size_t index) const {
    return index < values().size() ? valueText(values()[index]) : QString();
}

bool ReportLineChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<size_t> point = pointAt(help->pos())) {
            QToolTip::showText(help->globalPos(), plainToolTip(tipAt(*point)), this);
            return true;
        }
        QToolTip::hideText();
        // Ignoring the event lets Qt offer it to the parent widget; returning true keeps the base
        // class from handling it here.
        event->ignore();
        return true;
    }
    return ReportChart::event(event);
}

void ReportLineChart::paintEvent(QPaintEvent*) {
    const AppColorScheme& c = theme_.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const std::vector<double> values = shownValues();
    const QRectF plot = plotRect();
    drawGrid(p, plot, lineChartScale(values), c.outline);
    const size_t n = values.size();
    // An empty chart still shows its grid. Leaving here also protects the n - 1 below, which would
    // wrap around at zero.
    if (n == 0) return;
    QPainterPath line;
    line.moveTo(pointOf(0, values));
    for (size_t i = 1; i < n; ++i) {
        const QPointF a = pointOf(i - 1, values), b = pointOf(i, values);
        // The control points lie 35% of the way in from each end, level with that end. The curve
        // therefore leaves and arrives flat and never rises or dips beyond its two points. For x 8
        // and 108 they are at 43 and 73.
        const double dx = (b.x() - a.x()) * 0.35;
        line.cubicTo(QPointF(a.x() + dx, a.y()), QPointF(b.x() - dx, b.y()), b);
    }
    // A copy of the curve is closed down to the baseline for the fill; the original stays open, so
    // the stroke gets no sides or bottom.
    QPainterPath area = line;
    area.lineTo(pointOf(n - 1, values).x(), plot.bottom());
    area.lineTo(pointOf(0, values).x(), plot.bottom());
    area.closeSubpath();
    QLinearGradient fill(0, plot.top(), 0, plot.bottom());
    fill.setColorAt(0, withAlpha(c.primary, 0.28));
    fill.setColorAt(1, withAlpha(c.primary, 0.02));
    // The order sets the layers: fill, then line, then dots.
    p.fillPath(area, fill);
    p.setPen(QPen(c.primary, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(line);
    // Without this the dots would also be outlined with the thick line pen.
    p.setPen(Qt::NoPen);
    p.setBrush(c.primary);
    for (size_t i = 0; i < n; ++i) p.drawEllipse(pointOf(i, values), 2.8, 2.8);
    QFont small = font();
    small.setPixelSize(std::max(9, QFontInfo(font()).pixelSize() * 17 / 20));
    p.setFont(small);
    p.setPen(c.onSurfaceVariant);
    for (size_t i = 0; i < n; ++i) {
        const QString label = lineChartLabelAt(double(i), labels_);
        if (label.isEmpty()) continue;
        // The box is 60 pixels wide, centred on the point; its offset of 6 and height of 16 use up
        // the 22 pixels below the plot.
        p.drawText(QRectF(pointOf(i, values).x() - 30, plot.bottom() + 6, 60, 16), Qt::AlignCenter,
                   label);
    }
}

ReportColumnChart::ReportColumnChart(const AppTheme& theme, std::vector<double> counts,
                                     std::vector<QString> labels, std::vector<QString> tips,
                                     QWidget* parent)
    : ReportChart(std::move(counts), parent),
      theme_(theme),
      labels_(std::move(labels)),
      tips_(std::move(tips)) {
    setObjectName(QStringLiteral("reportColumnChart"));
    setFixedHeight(220);
    setMinimumWidth(160);
    setMouseTracking(true);
}

QRectF ReportColumnChart::plotRect() const {
    // The 28 pixels on the left hold the axis numbers, those at the bottom the column labels.
    return QRectF(28, 8, width() - 28 - 8, height() - 8 - 28);
}

// Each column is centred in an equal slot: four counts in a plot 264 wide get slots of 66, so the
// first centre is 33 from the left edge. The index must be below counts.size().
QRectF ReportColumnChart::columnRect(size_t index, const std::vector<double>& counts) const {
    const QRectF plot = plotRect();
    const ChartScale scale = columnChartScale(counts);
    const double slot = plot.width() / double(std::max<size_t>(1, counts.size()));
    const double x = plot.left() + slot * (double(index) + 0.5);
    const double h = std::max(0.0, counts[index]) / scale.top * plot.height();
    return QRectF(x - 8, plot.bottom() - h, 16, h);
}

void ReportColumnChart::paintEvent(QPaintEvent*) {
    const AppColorScheme& c = theme_.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const std::vector<double> counts = shownValues();
    const ChartScale scale = columnChartScale(counts);
    drawGrid(p, plot, scale, c.outline);
    QFont small = font();
    small.setPixelSize(std::max(9, QFontInfo(font()).pixelSize() * 4 / 5));
    p.setFont(small);
    p.setPen(c.onSurfaceVariant);
    // Numbers have their own step, so they need not appear at each grid line; it must be above
    // zero for the loop to end.
    const double step = columnChartLabelStep(counts);
    for (double v = 0; v <= scale.top + 1e-9; v += step) {
        const double y = plot.bottom() - v / scale.top * plot.height();
        p.drawText(QRectF(0, y - 8, 24, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(std::llround(v)));
    }
    for (size_t i = 0; i < counts.size(); ++i) {
        const QRectF column = columnRect(i, counts);
        // A zero count draws no column but keeps its label.
        if (column.height() > 0) {
            // The gradient spans the column's own height, so short columns also show both colours.
            QLinearGradient fill(0, column.bottom(), 0, column.top());
            fill.setColorAt(0, c.primary);
            fill.setColorAt(1, accentEnd(c));
            QPainterPath path;
            // In a column lower than 4 pixels the radius shrinks to its height, or the corner
            // would begin below the baseline.
            const double r = std::min(4.0, column.height());
            path.moveTo(column.bottomLeft());
            path.lineTo(column.left(), column.top() + r);
            path.quadTo(column.topLeft(), QPointF(column.left() + r, column.top()));
            path.lineTo(column.right() - r, column.top());
            path.quadTo(column.topRight(), QPointF(column.right(), column.top() + r));
            path.lineTo(column.bottomRight());
            path.closeSubpath();
            p.fillPath(path, fill);
        }
        // There may be fewer labels than columns; the rest stay blank.
        if (i < labels_.size()) {
            p.setPen(c.onSurfaceVariant);
            p.drawText(QRectF(column.center().x() - 40, plot.bottom() + 6, 80, 16), Qt::AlignCenter,
                       labels_[i]);
        }
    }
}

bool ReportColumnChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Stops at the shorter list, so a column without a tip shows none.
        for (size_t i = 0; i < values().size() && i < tips_.size(); ++i) {
            QRectF hit = columnRect(i, values());
            // The hit area reaches the top of the plot, so low and even zero columns can be
            // hovered.
            hit.setTop(plotRect().top());
            // Widens the 16-pixel column to 24; where neighbours overlap, the first one wins.
            if (hit.adjusted(-4, 0, 4, 0).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), plainToolTip(tips_[i]), this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return ReportChart::event(event);
}

ReportBarTrack::ReportBarTrack(const AppTheme& theme, double fraction, int height, QWidget* parent)
    : QWidget(parent), theme_(theme), fraction_(std::clamp(fraction, 0.0, 1.0)) {
    setFixedHeight(height);
    setMinimumWidth(40);
}

void ReportBarTrack::setFraction(double fraction) {
    // Clamped before comparing, so passing 1.5 to a full bar causes no repaint.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == fraction_) return;
    fraction_ = fraction;
    update();
}

void ReportBarTrack::paintEvent(QPaintEvent*) {
    const AppColorScheme& c = theme_.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Half the height as radius makes both ends fully round.
    const double r = height() / 2.0;
    p.setBrush(c.surfaceContainerHighest);
    p.drawRoundedRect(QRectF(rect()), r, r);
    if (fraction_ <= 0) return;
    // The bar grows from the start side of the page, as the text above it reads.
    const double filled = width() * fraction_;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // At a quarter of a 200-pixel track the bar is 50 wide, starting at x 0, or at 150 in a
    // right-to-left layout.
    const QRectF bar(rightToLeft ? width() - filled : 0, 0, filled, height());
    // The gradient is tied to the bar and not the track, so the end colour sits at the tip
    // whatever the fraction.
    QLinearGradient fill(rightToLeft ? bar.topRight() : bar.topLeft(),
                         rightToLeft ? bar.topLeft() : bar.topRight());
    fill.setColorAt(0, c.primary);
    fill.setColorAt(1, accentEnd(c));
    p.setBrush(fill);
    p.drawRoundedRect(bar, r, r);
}
