#pragma once

#include <QDialog>
#include <QFuture>
#include <optional>

class AppLocalizations;
struct AppTheme;
class QLabel;
class QLineEdit;
class QPushButton;

// The text of the catalogue that titles an amount dialog, looked up again when the language
// changes (&AppLocalizations::discount, &AppLocalizations::amountPaidNow, ...).
using AmountDialogTitle = QString (AppLocalizations::*)() const;

// The small decimal-amount dialog of the cart's discount and of checkout: one field that
// keeps only digits with at most one decimal point, Cancel and OK. OK and Enter give the
// field as a number (0 when it is not one); Cancel, Escape and a tap beside it give none.
class AmountInputDialog : public QDialog {
    Q_OBJECT
public:
    AmountInputDialog(const AppTheme& theme, AmountDialogTitle title, double initialAmount,
                      QWidget* parent);

    QLineEdit* field() const { return field_; }
    double value() const;

private:
    void retranslate();

    AmountDialogTitle title_;
    QLabel* heading_;
    QLabel* caption_;
    QLineEdit* field_;
    QPushButton* cancel_;
    QPushButton* ok_;
};

// Opens the dialog over `context`'s window; none when it is cancelled or closed.
QFuture<std::optional<double>> showAmountDialog(const AppTheme& theme, QWidget* context,
                                                AmountDialogTitle title, double initialAmount);

// Shows the dialog and, when it returns an amount while `context` is still shown, hands the
// amount to `action`.
void editCartAmountDialog(const AppTheme& theme, QWidget* context,
                          std::function<void(double)> action, AmountDialogTitle title,
                          double initialAmount);
