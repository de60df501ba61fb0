#pragma once

#include <QFrame>
#include <functional>

#include "shared/app_icon.h"
#include "ui/theme/app_theme.h"

class QCheckBox;
class QLabel;

// One switch row of the checkout (split payment, credit sale): icon, title, an optional
// hint and a switch; a click anywhere on the row flips it. Built once, updated in place.
class CheckoutToggleCard : public QFrame {
public:
    CheckoutToggleCard(const AppTheme& theme, const QString& name, AppIcon icon,
                       std::function<void(bool)> onChange, QWidget* parent);

    void showState(const QString& title, const QString& hint, bool value, bool enabled);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppTheme theme_;
    AppIcon iconId_;
    std::function<void(bool)> onChange_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* hint_;
    QCheckBox* box_;
};
