#include "shared/pos_chip.h"

#include <QPainter>
#include <QVariantAnimation>

#include "shared/layout_start_text.h"
#include "shared/ui_motion.h"

namespace {

constexpr int kPadding = 14;
constexpr int kIconSize = 18;
constexpr int kIconGap = 6;

QColor blend(const QColor& from, const QColor& to, qreal t) {
    auto channel = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()), channel(from.alpha(), to.alpha()));
}

}  // namespace

PosChip::PosChip(const AppTheme& theme, const QString& label, std::optional<AppIcon> icon,
                 QWidget* parent)
    : QAbstractButton(parent), theme_(theme), glyph_(icon), fade_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("posChip"));
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Repainted as the pointer enters and leaves, for the hover fill.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fade_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        selection_ = value.toReal();
        update();
    });
    setLabel(label);
}

void PosChip::setLabel(const QString& label) {
    if (label == text()) return;
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void PosChip::setIconGlyph(std::optional<AppIcon> icon) {
    glyph_ = icon;
    updateGeometry();
    update();
}

void PosChip::setSelected(bool selected, bool animated) {
    const bool changed = selected != isChecked();
    setChecked(selected);
    const qreal target = selected ? 1.0 : 0.0;
    if (!changed && fade_->state() != QAbstractAnimation::Running) {
        selection_ = target;
        update();
        return;
    }
    fade_->setStartValue(selection_);
    fade_->setEndValue(target);
    startMotion(fade_, animated ? kColourMilliseconds : 0);
}

QFont PosChip::labelFont() const {
    QFont font = theme_.textTheme.labelLarge.font(this->font());
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize PosChip::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    int width = kPadding * 2 + metrics.horizontalAdvance(text());
    if (glyph_) width += kIconSize + kIconGap;
    return QSize(width, kHeight);
}

void PosChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme& p = theme_.colorScheme;
    const qreal t = selection_;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor idleFill = underMouse() ? p.surfaceContainerHigh : p.surface;
    painter.setPen(QPen(blend(p.outlineVariant, p.primary, t), 1));
    painter.setBrush(blend(idleFill, p.primary, t));
    painter.drawRoundedRect(box, 8, 8);
    const QColor content = blend(p.onSurfaceVariant, p.onPrimary, t);

    // Icon then label from the start side; the chip is exactly as wide as they need.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = kPadding;
    if (glyph_) {
        const QRectF iconRect(rtl ? width() - x - kIconSize : x, (height() - kIconSize) / 2.0,
                              kIconSize, kIconSize);
        paintAppIcon(painter, iconRect, *glyph_, content);
        x += kIconSize + kIconGap;
    }
    const QRectF textRect(rtl ? kPadding : x, 0, width() - x - kPadding, height());
    painter.setFont(labelFont());
    painter.setPen(content);
    painter.drawText(
        textRect,
        layoutAlignedTextFlags(layoutDirection(), text(), Qt::AlignLeading | Qt::AlignVCenter),
        text());
}
