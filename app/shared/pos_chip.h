#pragma once

#include <QAbstractButton>
#include <optional>

#include "shared/app_icon.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/apply_app_theme.h"

class LookBlend;

// One category chip of a scrolling chip row (the register's, the products list's): its label
// after an optional icon, filled in the primary colour while selected and outlined otherwise,
// the change of colour running over 180 ms. It paints itself, so its width always holds the
// whole label and no style sheet for push buttons resizes it: a narrow row scrolls rather than
// squeezes it. A click never takes the keyboard focus from the search field; Tab reaches it,
// its focus shows as a ring, and Space or Enter chooses it. For assistive technology it is a
// checkable button.
class PosChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 34;
    static constexpr int kColourMilliseconds = 180;

    PosChip(const AppTheme& theme, const QString& label, std::optional<AppIcon> icon,
            QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setIconGlyph(std::optional<AppIcon> icon);
    // Selected or not; the colour moves over kColourMilliseconds unless `animated` is false.
    void setSelected(bool selected, bool animated = true);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QFont labelFont() const;

    AppTheme theme_;
    AppBrightness madeIn_ = appliedThemeBrightness();
    std::optional<AppIcon> glyph_;
    LookBlend* look_;  // 0 outlined, 1 filled
};
