#include "ui/theme/app_style.h"

#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include "ui/theme/app_style_roles.h"
#include "ui/theme/text_field_start.h"

namespace {

constexpr int kSwitchWidth = 52;
constexpr int kSwitchHeight = 32;
constexpr int kCheckSize = 18;

QColor given(const QColor& color, const QColor& fallback) {
    return color.isValid() ? color : fallback;
}

void paintSwitch(const QStyleOption& option, QPainter& p, const AppColorScheme& s) {
    const bool on = option.state.testFlag(QStyle::State_On);
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const QRectF track = QRectF(option.rect).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor fill = on ? s.primary : given(s.surfaceContainerHighest, s.surface);
    QColor border = on ? s.primary : s.outline;
    QColor knob = on ? s.onPrimary : s.outline;
    if (!enabled) {
        fill = on ? withOpacity(s.onSurface, 0.12)
                  : withOpacity(given(s.surfaceContainerHighest, s.surface), 0.12);
        border = withOpacity(s.onSurface, 0.12);
        knob = on ? s.surface : withOpacity(s.onSurface, 0.38);
    }
    p.setPen(QPen(border, 2));
    p.setBrush(fill);
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // On: a large knob at the end side; off: a smaller one at the start side.
    const qreal diameter = on ? track.height() - 8 : track.height() - 12;
    const bool atRight = on != (option.direction == Qt::RightToLeft);
    const qreal centreX = atRight ? track.right() - radius : track.left() + radius;
    p.setPen(Qt::NoPen);
    p.setBrush(knob);
    p.drawEllipse(QPointF(centreX, track.center().y()), diameter / 2, diameter / 2);
}

void paintCheckBox(const QStyleOption& option, QPainter& p, const AppColorScheme& s) {
    const bool on = option.state.testFlag(QStyle::State_On);
    const bool partial = option.state.testFlag(QStyle::State_NoChange);
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const QRectF box = QRectF(option.rect).adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor accent = enabled ? s.primary : withOpacity(s.onSurface, 0.38);
    if (on || partial) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), 3, 3);
        QPen mark(enabled ? s.onPrimary : s.surface, 2);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        p.setPen(mark);
        p.setBrush(Qt::NoBrush);
        const qreal w = box.width();
        if (partial) {
            p.drawLine(QPointF(box.left() + w * 0.25, box.center().y()),
                       QPointF(box.right() - w * 0.25, box.center().y()));
        } else {
            QPainterPath tick;
            tick.moveTo(box.left() + w * 0.22, box.top() + w * 0.52);
            tick.lineTo(box.left() + w * 0.42, box.top() + w * 0.72);
            tick.lineTo(box.left() + w * 0.80, box.top() + w * 0.30);
            p.drawPath(tick);
        }
        return;
    }
    p.setPen(QPen(enabled ? s.onSurfaceVariant : withOpacity(s.onSurface, 0.38), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 2.5, 2.5);
}

void paintChevron(const QStyleOption& option, QPainter& p, const AppColorScheme& s) {
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const QRectF r = QRectF(option.rect);
    const qreal half = std::min<qreal>(5, std::min(r.width(), r.height()) / 2);
    QPen pen(enabled ? s.onSurfaceVariant : withOpacity(s.onSurface, 0.38), 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    QPainterPath chevron;
    chevron.moveTo(c.x() - half, c.y() - half / 2);
    chevron.lineTo(c.x(), c.y() + half / 2);
    chevron.lineTo(c.x() + half, c.y() - half / 2);
    p.drawPath(chevron);
}

}  // namespace

AppStyle::AppStyle(AppTheme theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), theme_(std::move(theme)) {}

void AppStyle::setTheme(AppTheme theme) { theme_ = std::move(theme); }

void AppStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (auto* field = qobject_cast<QLineEdit*>(widget)) keepTextFieldAtLayoutStart(field);
    // A menu's rounded corners show the window below, not a square.
    if (qobject_cast<QMenu*>(widget)) widget->setAttribute(Qt::WA_TranslucentBackground);
}

bool isSwitchCheckBox(const QWidget* widget) {
    return widget != nullptr &&
           widget->property(kAppRoleProperty).toString() == QLatin1String("switch");
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                          const QWidget* widget) const {
    switch (metric) {
        case PM_IndicatorWidth:
            return isSwitchCheckBox(widget) ? kSwitchWidth : kCheckSize;
        case PM_IndicatorHeight:
            return isSwitchCheckBox(widget) ? kSwitchHeight : kCheckSize;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorArrowDown) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (element == PE_IndicatorArrowDown) {
            paintChevron(*option, *painter, theme_.colorScheme);
        } else if (isSwitchCheckBox(widget)) {
            paintSwitch(*option, *painter, theme_.colorScheme);
        } else {
            paintCheckBox(*option, *painter, theme_.colorScheme);
        }
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
