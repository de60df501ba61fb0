/*
 * Maps a kitchen status to its label, colour and icon and paints that look as a pill. The badge
 * builds its stored look in refresh() alone; the constructor, both setters and a language change
 * go through it, so sizing and painting work from the ready look. sizeHint() and paintEvent()
 * share the same paddings and icon size, so they must be changed together.
 */
#include "shared/kitchen_status_badge.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <iterator>

#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/ui_support.h"

namespace {
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kGreen(0x2E, 0x7D, 0x32);

}  // namespace

KitchenStatusLook kitchenStatusLook(KitchenItemStatus status, const AppColorScheme& colors,
                                    const QObject* textContext) {
    const AppLocalizations& t = textsFor(textContext);
    // The label is held as a member function pointer, so only the chosen row's text is fetched.
    struct Look {
        KitchenItemStatus status;
        QString (AppLocalizations::*label)() const;
        QColor color;
        AppIcon icon;
    };
    // In rank order.
    const Look looks[] = {
        {KitchenItemStatus::newItem, &AppLocalizations::kitchenStatusNew, colors.primary,
         AppIcon::newReleases},
        {KitchenItemStatus::preparing, &AppLocalizations::kitchenStatusPreparing, kOrange,
         AppIcon::soupKitchen},
        {KitchenItemStatus::ready, &AppLocalizations::kitchenStatusReady, kGreen,
         AppIcon::notificationsActive},
        {KitchenItemStatus::completed, &AppLocalizations::kitchenStatusCompleted, colors.outline,
         AppIcon::checkCircle},
    };
    // Starts at the last row, so a status the table lacks shows as completed; the returned look
    // then carries that row's status, not the one asked for.
    const Look* look = &looks[std::size(looks) - 1];
    for (const Look& candidate : looks) {
        if (candidate.status == status) look = &candidate;
    }
    return {look->status, (t.*(look->label))(), look->color, look->icon};
}

KitchenStatusBadge::KitchenStatusBadge(const AppTheme& theme, KitchenItemStatus status,
                                       bool compact, QWidget* parent)
    : QFrame(parent), theme_(theme), status_(status), compact_(compact) {
    setObjectName(QStringLiteral("kitchenStatusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(fontOf(theme_.textTheme.labelSmall, true));
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

void KitchenStatusBadge::setStatus(KitchenItemStatus status) {
    status_ = status;
    refresh();
}

void KitchenStatusBadge::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    refresh();
}

QString KitchenStatusBadge::labelText() const { return look_.label; }

void KitchenStatusBadge::refresh() {
    look_ = kitchenStatusLook(status_, theme_.colorScheme, this);
    setAccessibleName(look_.label);
    // A new label or form may change the width, so the layout has to ask sizeHint() again;
    // update() alone would repaint at the old size.
    updateGeometry();
    update();
}

// Full: 9 across and 5 down around the 14 icon, a 5 gap and the label; compact: 7 and 3
// around the label alone.
QSize KitchenStatusBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    const int text = metrics.horizontalAdvance(look_.label);
    // With a label 40 wide and a font 12 high, the compact form is 54 x 18 and the full form 77 x
    // 24, where the icon's 14 outweighs the text's 12.
    if (compact_) return {7 + text + 7, 3 + metrics.height() + 3};
    return {9 + 14 + 5 + text + 9, 5 + std::max(14, metrics.height()) + 5};
}

void paintKitchenStatusPill(QPainter* painter, const QRectF& rect, const QColor& color) {
    QColor fill = color;
    fill.setAlphaF(0.12);
    QColor border = color;
    border.setAlphaF(0.35);
    // The painter belongs to the caller, so its pen, brush and render hint are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(border, 1));
    painter->setBrush(fill);
    // Inset by half the pen's width, so the border stays inside rect: 77 x 24 becomes 76 x 23,
    // with a corner radius of 11.5.
    const QRectF pill = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = pill.height() / 2;
    painter->drawRoundedRect(pill, radius, radius);
    painter->restore();
}

void KitchenStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintKitchenStatusPill(&painter, QRectF(rect()), look_.color);
    const bool rtl = isRightToLeft();
    QRect text = rect().adjusted(compact_ ? 7 : 9 + 14 + 5, 0, compact_ ? -7 : -9, 0);
    if (!compact_) {
        QRect icon(9, (height() - 14) / 2, 14, 14);
        if (rtl) {
            // Painted parts are not mirrored by Qt. In a badge 77 wide the icon moves from x 9 to
            // x 54 and the text area starts at 9 instead of 28. The compact form needs no such
            // step, as its paddings are equal.
            icon.moveLeft(width() - 9 - 14);
            text = rect().adjusted(9, 0, -(9 + 14 + 5), 0);
        }
        appIcon(look_.icon, look_.color, 14).paint(&painter, icon);
    }
    painter.setFont(font());
    painter.setPen(look_.color);
    painter.drawText(text, Qt::AlignCenter, look_.label);
}
