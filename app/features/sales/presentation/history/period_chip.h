#pragma once

#include <QPushButton>

#include "core/theme/app_theme.h"

// A pill of a single-choice chip row (periods, payment statuses): filled with the primary
// colour and bold while selected. It has no disabled state.
class PeriodChip : public QPushButton {
    Q_OBJECT

public:
    PeriodChip(const AppTheme& theme, const QString& objectName, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    void setLabel(const QString& label, const QIcon& icon = QIcon());
};
