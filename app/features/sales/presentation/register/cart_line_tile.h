#pragma once

#include <QFrame>
#include <functional>

#include "features/sales/domain/entities/cart_line.h"

class ElidedLabel;
struct AppTheme;
class QLabel;
class QToolButton;

// One line of the cart panel: name and line total, then unit price, -, the quantity, + and
// remove. + is drawn faded and does nothing while it is not enabled.
class CartLineTile : public QFrame {
    Q_OBJECT
public:
    CartLineTile(const AppTheme& theme, std::function<void()> onPlus, std::function<void()> onMinus,
                 std::function<void()> onRemove, QWidget* parent = nullptr);

    void setLine(const CartLine& line, const QString& currency, bool plusEnabled, bool touch);
    const QString& productId() const { return productId_; }
    // The remove button's tooltip in the language of the tile's window now.
    void retranslate();

private:
    QString productId_;
    ElidedLabel* name_;
    QLabel* total_;
    QLabel* unitPrice_;
    QLabel* quantity_;
    QToolButton* minus_;
    QToolButton* plus_;
    QToolButton* remove_;
};
