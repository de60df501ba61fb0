#pragma once

#include <QPushButton>

#include "ui/theme/app_theme.h"

// The ground of an unselected pill: an outline on the low container (stock and expense
// filters), or a faint outline on the highest container (sales filters).
enum class PillChipLook { outlined, raised };

// A pill of a single-choice chip row (periods, payment statuses, stock filters): filled with
// the primary colour and bold while selected. It is always wide enough for its bold label and
// icon, so selecting it never cuts its text and a narrow row scrolls rather than squeezes it.
// It has no disabled state.
class PillChip : public QPushButton {
    Q_OBJECT

public:
    PillChip(const AppTheme& theme, PillChipLook look, const QString& objectName,
             QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    void setLabel(const QString& label, const QIcon& icon = QIcon());
};
