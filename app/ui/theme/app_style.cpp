/*
 * Draws check boxes, switches and drop-down arrows in the theme's colours on top of the Fusion
 * style, and shortens push button labels that do not fit. polish prepares a widget when the style
 * is applied to it; after that, pixelMetric reserves the indicator's space and drawPrimitive fills
 * it, both asking isSwitchCheckBox so that size and shape agree. drawItemText and the tooltip in
 * eventFilter share labelOption and fittedButtonText, so that the full text is offered on hover
 * when the label is cut. Colours are read from theme_ while painting.
 */
#include "ui/theme/app_style.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QToolTip>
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

// With the 52x32 indicator at the origin, the track is 50x30 from (1, 1) and its radius is 15.
void paintSwitch(const QStyleOption& option, QPainter& p, const AppColorScheme& s) {
    const bool on = option.state.testFlag(QStyle::State_On);
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const QRectF track = QRectF(option.rect).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor fill = on ? s.primary : given(s.surfaceContainerHighest, s.surface);
    QColor border = on ? s.primary : s.outline;
    QColor knob = on ? s.onPrimary : s.outline;
    // Disabled colours are faded versions of the surface tones, except the knob of a switch that
    // is on, which stays opaque so that it stands out on its faint track.
    if (!enabled) {
        fill = on ? withOpacity(s.onSurface, 0.12)
                  : withOpacity(given(s.surfaceContainerHighest, s.surface), 0.12);
        border = withOpacity(s.onSurface, 0.12);
        knob = on ? s.surface : withOpacity(s.onSurface, 0.38);
    }
    p.setPen(QPen(border, 2));
    p.setBrush(fill);
    // The two-pixel line is centred one pixel inside the track, so its outer edge falls on the
    // track's edge; the radius shrinks by the same pixel to keep the ends round.
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    // On: a large knob at the end side; off: a smaller one at the start side.
    const qreal diameter = on ? track.height() - 8 : track.height() - 12;
    // On in a left-to-right layout and off in a right-to-left one put the knob at the right; the
    // other two cases put it at the left.
    const bool atRight = on != (option.direction == Qt::RightToLeft);
    // The centre is one track radius from the end, whatever the knob's size. In the 52x32 case
    // that is x = 16 or x = 36, with a knob of 22 when on and 18 when off.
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
    // Checked and partly checked share the filled box; when both states are set, the dash is drawn
    // and not the tick.
    if (on || partial) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        // Grown by one pixel to match the empty box, whose two-pixel outline reaches just as far
        // out: for an 18-pixel indicator both span 0.5 to 17.5.
        p.drawRoundedRect(box.adjusted(-1, -1, 1, 1), 3, 3);
        QPen mark(enabled ? s.onPrimary : s.surface, 2);
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        p.setPen(mark);
        // The accent brush is still set from the box; drawPath would fill the tick's bend with it.
        p.setBrush(Qt::NoBrush);
        const qreal w = box.width();
        if (partial) {
            p.drawLine(QPointF(box.left() + w * 0.25, box.center().y()),
                       QPointF(box.right() - w * 0.25, box.center().y()));
        } else {
            QPainterPath tick;
            // The points are fractions of the width in both directions, which presumes a square
            // box. For a 15-pixel box at 1.5 the tick runs from (4.8, 9.3) by (7.8, 12.3) to
            // (13.5, 6).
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
    // The chevron is at most 10 wide and 5 high and shrinks to fit: in an 8x6 rectangle half is 3,
    // which gives 6 by 3.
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

// The gap the common style leaves between a push button's icon and its text.
constexpr int kIconTextGap = 4;

// A button's text as drawn ("&&" shows one "&", a lone "&" marks a shortcut and shows none).
QString shownText(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Steps over the marker and copies the next character unseen, so the second "&" of a pair
        // survives. "Save && &Print" gives "Save & Print"; a "&" at the very end has nothing after
        // it and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The way back from shownText for text about to be drawn: a literal "&" must be doubled or it
// would be taken for a shortcut marker.
QString escapedText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// What a push button shows of its text where the style lays out its label.
QStyleOptionButton labelOption(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    if (button->menu() != nullptr) option.features |= QStyleOptionButton::HasMenu;
    // Asks the button's own style and not this object, since under a style sheet that is a wrapper
    // which knows the sheet's padding.
    option.rect = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return option;
}

}  // namespace

// Text that fits comes back unchanged, shortcut marker included, so callers detect a cut by
// comparing the result with what they passed in.
QString fittedButtonText(const QString& text, int room, const QFontMetrics& metrics) {
    // Lines of their own are laid out by the one who broke them.
    if (text.isEmpty() || text.contains(QLatin1Char('\n'))) return text;
    // Measured as shown, since markers take no room. A shortened label loses its shortcut
    // underline but keeps a literal "&": "R&&D report" may become "R&&D re…".
    const QString shown = shownText(text);
    if (metrics.horizontalAdvance(shown) <= room) return text;
    return escapedText(metrics.elidedText(shown, Qt::ElideRight, std::max(room, 0)));
}

AppStyle::AppStyle(AppTheme theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), theme_(std::move(theme)) {}

// Asks for no repaint; widgets take the new colours when they are next painted.
void AppStyle::setTheme(AppTheme theme) { theme_ = std::move(theme); }

void AppStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (auto* field = qobject_cast<QLineEdit*>(widget)) keepTextFieldAtLayoutStart(field);
    // A menu's rounded corners show the window below, not a square.
    if (qobject_cast<QMenu*>(widget)) widget->setAttribute(Qt::WA_TranslucentBackground);
    // A drop-down's list opens as a rounded surface whose current choice is highlighted in
    // the theme's colours (the style sheet's item rules), not as a square menu that boxes it.
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
        QAbstractItemDelegate* delegate = box->itemDelegate();
        // Only the combo box's built-in delegates, private Qt classes and so matched by name, are
        // replaced; a delegate set by other code stays. Polishing again changes nothing, as the
        // new delegate matches neither name.
        if (delegate == nullptr || delegate->inherits("QComboMenuDelegate") ||
            delegate->inherits("QComboBoxDelegate")) {
            box->setItemDelegate(new QStyledItemDelegate(box));
        }
        QWidget* popup = box->view()->parentWidget();
        // Translucency has to be set before the popup's native window is created, so a popup that
        // already has one is left alone.
        if (popup != nullptr && !popup->testAttribute(Qt::WA_WState_Created)) {
            popup->setAttribute(Qt::WA_TranslucentBackground);
        }
    }
    // A button whose text ends in an ellipsis tells the whole of it on hover.
    if (qobject_cast<QPushButton*>(widget)) widget->installEventFilter(this);
}

void AppStyle::unpolish(QWidget* widget) {
    // Stops the tooltip handling once this style no longer serves the button.
    if (qobject_cast<QPushButton*>(widget)) widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool AppStyle::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* button = qobject_cast<QPushButton*>(watched);
        // A button with a tooltip of its own keeps it.
        if (button != nullptr && button->toolTip().isEmpty()) {
            const QStyleOptionButton option = labelOption(button);
            int room = option.rect.width();
            // What is left for the text beside an icon: contents of 120 with a 16-pixel icon leave
            // 120 - 16 - 4 = 100.
            if (!option.icon.isNull()) room -= option.iconSize.width() + kIconTextGap;
            if (fittedButtonText(option.text, room, button->fontMetrics()) != option.text) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                                   shownText(option.text), button);
                event->accept();
                // Ends the handling here, so the button does not process the tooltip event as
                // well.
                return true;
            }
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

bool isSwitchCheckBox(const QWidget* widget) {
    // pixelMetric may be asked without a widget; the answer is then the plain check box size.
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

void AppStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                            bool enabled, const QString& text, QPalette::ColorRole textRole) const {
    // A push button's label is the one text drawn while it paints; the style sheet lays the
    // label out for the whole text, which may run past the button's room.
    const QPaintDevice* device = painter->device();
    // The device type is checked before the cast because a painter can also work on a pixmap or
    // printer. In that case there is no widget, and the text is drawn as it was passed in.
    const QWidget* painted = device != nullptr && device->devType() == QInternal::Widget
                                 ? static_cast<const QWidget*>(device)
                                 : nullptr;
    // A drop-down's choice starts at the start side of its layout, as a field's text does,
    // whatever the script of the choice: a Latin name in an Arabic form sits at the right.
    if (const auto* box = qobject_cast<const QComboBox*>(painted);
        box != nullptr && !(flags & Qt::AlignAbsolute)) {
        // Resolves the start side here and marks it absolute, so it is not mirrored a second time:
        // left alignment in a right-to-left box becomes right plus AlignAbsolute. Flags that are
        // already absolute skip this branch.
        const int sides = int(QStyle::visualAlignment(
            box->layoutDirection(), Qt::Alignment(flags) & Qt::AlignHorizontal_Mask));
        // Swaps the horizontal part only; vertical alignment and the other text flags are kept.
        const int absolute = (flags & ~int(Qt::AlignHorizontal_Mask)) | sides | Qt::AlignAbsolute;
        QProxyStyle::drawItemText(painter, rect, absolute, pal, enabled, text, textRole);
        return;
    }
    const auto* button = qobject_cast<const QPushButton*>(painted);
    // Other text painted on the button, which differs from its label, is not shortened.
    if (button != nullptr && text == button->text()) {
        // The overlap of the given rectangle and the button's contents is the room the label
        // really has. A shortened label is aligned within it, while one that fits keeps the
        // rectangle it was given.
        const QRect room = rect.intersected(labelOption(button).rect);
        const QString fitted = fittedButtonText(text, room.width(), painter->fontMetrics());
        if (fitted != text) {
            QProxyStyle::drawItemText(painter, room, flags, pal, enabled, fitted, textRole);
            return;
        }
    }
    QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const {
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorArrowDown) {
        // The paint helpers change pen, brush and antialiasing without putting them back, so the
        // painter's state is saved around them.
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
    // Elements other than the two handled above keep their Fusion look.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
