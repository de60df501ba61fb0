#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "features/sales/domain/cart/checkout_payment.h"
#include "features/sales/domain/cart/payment_split_rules.h"
#include "ui/theme/app_theme.h"

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The split payment editor of the checkout and of the balance dialog: whether the lines meet
// their rules (and by how much they miss the amount due), one line per payment (method and
// amount), and the actions to balance, add and remove lines. Lines are kept across updates;
// only a line that goes away is removed, so a control in use stays put.
class SplitPaymentEditor : public QWidget {
public:
    struct Actions {
        std::function<void(size_t, const QString&)> setMethod;
        std::function<void(size_t)> editAmount;
        std::function<void(size_t)> remove;
        std::function<void()> balance;
        std::function<void()> add;
    };

    SplitPaymentEditor(const AppTheme& theme, QString currency, QStringList methods,
                       Actions actions, QWidget* parent);

    void showState(const std::vector<CartPaymentSplit>& splits, const PaymentSplitRules& rules);
    // The buttons' words and the methods' names in the language of the editor's window now.
    void retranslate();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The status and the balance button side by side while both fit, else one above the
    // other, so neither is cut.
    void arrangeStatusRow();

    struct Line {
        QWidget* card;
        QComboBox* method;
        QPushButton* amount;
        QToolButton* remove;
    };
    Line makeLine(size_t index);

    AppTheme theme_;
    QString currency_;
    QStringList methods_;
    Actions actions_;
    QBoxLayout* statusRow_;
    QLabel* status_;
    QPushButton* balance_;
    QPushButton* add_;
    QVBoxLayout* lines_;
    std::vector<Line> shown_;
};
