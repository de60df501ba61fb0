#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QPushButton;

// The checkout's payment method tiles, two a row; the chosen one is highlighted. The tiles
// are made once for the business's methods and restyled when the choice changes.
class CheckoutMethodGrid : public QWidget {
public:
    CheckoutMethodGrid(const QStringList& methods, std::function<void(const QString&)> onSelect,
                       QWidget* parent);

    void showState(const QString& selected);

private:
    QStringList methods_;
    std::vector<QPushButton*> tiles_;
};
