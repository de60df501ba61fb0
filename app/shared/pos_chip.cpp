/*
 * Paints a selectable chip by hand and sizes it from the same constants and font that the painting
 * uses. Setters change the text, glyph or selection and ask for a new layout or repaint; a
 * LookBlend moves a value between 0 and 1, and each step triggers paintEvent(), which mixes the
 * idle and selected colours by it. sizeHint() and paintEvent() must agree on paddings and font, or
 * the label no longer fits.
 */
#include "shared/pos_chip.h"

#include <QPainter>

#include "shared/enter_presses.h"
#include "shared/layout_start_text.h"
#include "shared/ui_motion.h"
#include "ui/theme/apply_app_theme.h"

namespace {

constexpr int kPadding = 14;
constexpr int kIconSize = 18;
constexpr int kIconGap = 6;

}  // namespace

PosChip::PosChip(const AppTheme& theme, const QString& label, std::optional<AppIcon> icon,
                 QWidget* parent)
    : QAbstractButton(parent),
      theme_(theme),
      glyph_(icon),
      look_(new LookBlend(
          this, kColourMilliseconds, [this](double) { update(); }, QEasingCurve::InOutCubic)) {
    setObjectName(QStringLiteral("posChip"));
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    pressOnEnter(this);
    setCursor(Qt::PointingHandCursor);
    // Repainted as the pointer enters and leaves, for the hover fill.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    look_->jumpTo(0);
    setLabel(label);
}

void PosChip::setLabel(const QString& label) {
    if (label == text()) return;
    setText(label);
    setAccessibleName(label);
    // The size policy is fixed, so the layout gives the chip a new width only when told that its
    // hint has changed.
    updateGeometry();
    update();
}

void PosChip::setIconGlyph(std::optional<AppIcon> icon) {
    glyph_ = icon;
    updateGeometry();
    update();
}

void PosChip::setSelected(bool selected, bool animated) {
    // A click does not toggle the chip, because nextCheckState() does nothing; the checked state
    // changes when the owner calls this.
    setChecked(selected);
    const double target = selected ? 1 : 0;
    if (animated) {
        look_->moveTo(target);
    } else {
        look_->jumpTo(target);
    }
}

QFont PosChip::labelFont() const {
    QFont font = theme_.textTheme.labelLarge.font(this->font());
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize PosChip::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // A label 50 px wide gives 28 + 50 = 78, or 102 with an icon and its gap.
    int width = kPadding * 2 + metrics.horizontalAdvance(text());
    if (glyph_) width += kIconSize + kIconGap;
    return QSize(width, kHeight);
}

void PosChip::paintEvent(QPaintEvent*) {
    // Built in one theme, painted in the one on show.
    adoptAppliedTheme(theme_, madeIn_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme& p = theme_.colorScheme;
    const qreal t = look_->shown();
    // Half a pixel in on each side, so the 1 px outline is centred on whole pixels and not cut at
    // the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor idleFill = underMouse() ? p.surfaceContainerHigh : p.surface;
    painter.setPen(QPen(blendedColor(p.outlineVariant, p.primary, t), 1));
    // Hovering alters only the idle end of the blend, so a fully selected chip looks the same
    // under the pointer.
    painter.setBrush(blendedColor(idleFill, p.primary, t));
    painter.drawRoundedRect(box, 8, 8);
    if (hasFocus()) {
        // The ring of the app's other buttons: its width in the on-surface colour, which stands
        // out from the outline and from the selected fill alike.
        painter.setPen(QPen(p.onSurface, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    const QColor content = blendedColor(p.onSurfaceVariant, p.onPrimary, t);

    // Icon then label from the start side; the chip is exactly as wide as they need.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = kPadding;
    if (glyph_) {
        const QRectF iconRect(rtl ? width() - x - kIconSize : x, (height() - kIconSize) / 2.0,
                              kIconSize, kIconSize);
        paintAppIcon(painter, iconRect, *glyph_, content);
        x += kIconSize + kIconGap;
    }
    // With the 102 px chip, left to right, the icon starts at 14 and the text at 38, 50 px wide.
    // Right to left, the text starts at 14 and ends at 64, and the icon sits at 70.
    const QRectF textRect(rtl ? kPadding : x, 0, width() - x - kPadding, height());
    painter.setFont(labelFont());
    painter.setPen(content);
    painter.drawText(
        textRect,
        layoutAlignedTextFlags(layoutDirection(), text(), Qt::AlignLeading | Qt::AlignVCenter),
        text());
}
