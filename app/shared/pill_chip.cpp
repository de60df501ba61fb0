#include "shared/pill_chip.h"

#include "shared/button_label.h"
#include "ui/theme/app_style_roles.h"

namespace {

struct PillGround {
    QColor border;
    QColor background;
    QColor text;
};

PillGround groundOf(const AppColorScheme& scheme, PillChipLook look) {
    switch (look) {
        case PillChipLook::outlined:
            return {scheme.outlineVariant, scheme.surfaceContainerLow, scheme.onSurfaceVariant};
        case PillChipLook::raised:
            break;
    }
    QColor faint = scheme.outline;
    faint.setAlphaF(0.35);
    return {faint, scheme.surfaceContainerHighest, scheme.onSurface};
}

}  // namespace

PillChip::PillChip(const AppTheme& theme, PillChipLook look, const QString& objectName,
                   QWidget* parent)
    : QPushButton(parent) {
    setObjectName(objectName);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(13, 13));
    setButtonVariant(this, AppButtonVariant::chip);
    const AppColorScheme& scheme = theme.colorScheme;
    const PillGround ground = groundOf(scheme, look);
    setStyleSheet(
        QStringLiteral("QPushButton { border-radius: 15px; padding: 0px 14px; min-height: 30px; "
                       "border: 1px solid %1; background: %2; color: %3; font-weight: 500; }"
                       "QPushButton:checked { background: %4; color: %5; border-color: %4; "
                       "font-weight: 700; }")
            .arg(ground.border.name(QColor::HexArgb), ground.background.name(), ground.text.name(),
                 scheme.primary.name(), scheme.onPrimary.name()));
}

void PillChip::setSelected(bool selected) {
    setChecked(selected);
    // Measured in the font the style sheet gives the button, which a pill not yet polished
    // does not carry: the application font is narrower than the buttons' label font.
    ensurePolished();
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text()) + 32 + (icon().isNull() ? 0 : 18));
}

void PillChip::setLabel(const QString& label, const QIcon& icon) {
    setText(buttonLabel(label));
    setIcon(icon);
    setSelected(isChecked());
}
