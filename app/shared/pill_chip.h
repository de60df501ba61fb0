#pragma once

#include <QPushButton>

class LookBlend;

#include "ui/theme/app_theme.h"

// The ground of an unselected pill: an outline on the low container (stock and expense
// filters), or a faint outline on the highest container (sales filters).
enum class PillChipLook { outlined, raised };

// A pill of a single-choice chip row (periods, payment statuses, stock filters): filled with
// the primary colour and bold while selected. It is always wide enough for its bold label and
// icon, so selecting it never cuts its text and a narrow row scrolls rather than squeezes it.
// It has no disabled state. A change of selection blends its colours over 180 ms.
class PillChip : public QPushButton {
    Q_OBJECT

public:
    PillChip(const AppTheme& theme, PillChipLook look, const QString& objectName,
             QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    // Sets the label and makes room for it in bold; a label set otherwise gets its room at
    // the next setSelected.
    void setLabel(const QString& label, const QIcon& icon = QIcon());
    // How far the look is from unselected (0) to selected (1) at this moment.
    double shownSelection() const;

    static constexpr int kSelectionMilliseconds = 180;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyLook();
    // The look's colours from `scheme`'s roles, marked as made in the theme now applied.
    void takeColours(const AppColorScheme& scheme);

    // Roles of the theme the pill was built in, taken anew from the theme on show once the app
    // has switched its theme since `madeIn_`.
    QColor border_, background_, text_, primary_, onPrimary_;
    AppBrightness madeIn_;
    PillChipLook lookKind_;
    LookBlend* look_;
    int labelRoom_ = 0;  // the bold label and its icon, in px
};
