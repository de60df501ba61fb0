/*
 * A checkable button styled as a pill, whose minimum width is measured from its bold label so that
 * selecting it does not change the space it needs.
 */
#include "features/sales/presentation/history/period_chip.h"

#include "core/theme/app_style_roles.h"
#include "shared/button_label.h"

PeriodChip::PeriodChip(const AppTheme& theme, const QString& objectName, QWidget* parent)
    : QPushButton(parent) {
    setObjectName(objectName);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(13, 13));
    setButtonVariant(this, AppButtonVariant::chip);
    const AppColorScheme& scheme = theme.colorScheme;
    QColor outline = scheme.outline;
    outline.setAlphaF(0.35);
    setStyleSheet(
        QStringLiteral("QPushButton { border-radius: 15px; padding: 0px 14px; min-height: 30px; "
                       "border: 1px solid %1; background: %2; color: %3; font-weight: 500; }"
                       "QPushButton:checked { background: %4; color: %5; border-color: %4; "
                       "font-weight: 700; }")
            .arg(outline.name(QColor::HexArgb), scheme.surfaceContainerHighest.name(),
                 scheme.onSurface.name(), scheme.primary.name(), scheme.onPrimary.name()));
}

void PeriodChip::setSelected(bool selected) {
    setChecked(selected);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    // Measured in bold even when not selected. Padding and border take 30 of the 32 pixels, and an
    // icon adds 18: a 40-pixel label needs 72, or 90 with an icon.
    setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text()) + 32 + (icon().isNull() ? 0 : 18));
}

void PeriodChip::setLabel(const QString& label, const QIcon& icon) {
    setText(buttonLabel(label));
    setIcon(icon);
    // Keeps the selected state and measures the width again for the new text and icon.
    setSelected(isChecked());
}
