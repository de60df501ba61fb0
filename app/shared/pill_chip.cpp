#include "shared/pill_chip.h"

#include <QEvent>

#include "shared/button_label.h"
#include "shared/ui_motion.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/apply_app_theme.h"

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
    lookKind_ = look;
    takeColours(theme.colorScheme);
    look_ = new LookBlend(this, kSelectionMilliseconds, [this](double) { applyLook(); });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { look_->moveTo(on ? 1 : 0); });
    look_->jumpTo(0);
}

void PillChip::takeColours(const AppColorScheme& scheme) {
    const PillGround ground = groundOf(scheme, lookKind_);
    border_ = ground.border;
    background_ = ground.background;
    text_ = ground.text;
    primary_ = scheme.primary;
    onPrimary_ = scheme.onPrimary;
    madeIn_ = appliedThemeBrightness();
}

void PillChip::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // A switch of the theme reaches the pill as a new palette.
    if (event->type() == QEvent::PaletteChange && madeIn_ != appliedThemeBrightness()) {
        applyLook();
    }
}

void PillChip::applyLook() {
    const double shown = look_->shown();
    // Taken anew from the roles, which a colour alone may not name.
    if (madeIn_ != appliedThemeBrightness()) takeColours(appliedAppTheme().colorScheme);
    // The application's sheet gives chips a minimum width of none, and every polish (each
    // step of the blend is one) would reset a minimum set from code; so the room of the bold
    // label is part of the pill's own sheet, and the pill keeps one size while it blends.
    setStyleSheet(
        QStringLiteral("QPushButton { border-radius: 15px; padding: 0px 14px; min-height: 30px; "
                       "min-width: %5px; border: 1px solid %1; background: %2; color: %3; "
                       "font-weight: %4; }")
            .arg(blendedColor(border_, primary_, shown).name(QColor::HexArgb),
                 blendedColor(background_, primary_, shown).name(QColor::HexArgb),
                 blendedColor(text_, onPrimary_, shown).name(QColor::HexArgb),
                 isChecked() ? QStringLiteral("700") : QStringLiteral("500"))
            .arg(labelRoom_));
}

void PillChip::setSelected(bool selected) {
    setChecked(selected);
    // Measured in the font the style sheet gives the button, which a pill not yet polished
    // does not carry: the application font is narrower than the buttons' label font.
    ensurePolished();
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    // As a push button measures its label, so its size hint asks for no more than this.
    const int room = QFontMetrics(bold).size(Qt::TextShowMnemonic, text()).width() +
                     (icon().isNull() ? 0 : iconSize().width() + 4);
    if (room == labelRoom_) return;
    labelRoom_ = room;
    applyLook();
}

void PillChip::setLabel(const QString& label, const QIcon& icon) {
    setText(buttonLabel(label));
    setIcon(icon);
    setSelected(isChecked());
}

double PillChip::shownSelection() const { return look_->shown(); }
