#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/theme/app_theme.h"

class QPushButton;

// The checkout's payment method tiles, flowing in rows 10 px apart; the chosen one has a
// highlighted frame, bold text and a check mark. The tiles are made once for the business's
// methods and repainted when the choice or the language changes.
class CheckoutMethodGrid : public QWidget {
public:
    CheckoutMethodGrid(const AppTheme& theme, const QStringList& methods,
                       std::function<void(const QString&)> onSelect, QWidget* parent);

    void showState(const QString& selected);

private:
    QStringList methods_;
    std::vector<QPushButton*> tiles_;
};
