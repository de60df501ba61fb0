#pragma once

#include <QDialog>
#include <QFuture>
#include <optional>

class QLineEdit;

// The small decimal-amount dialog of the cart's discount and of checkout: one field that
// keeps only digits with at most one decimal point, Cancel and OK. OK and Enter give the
// field as a number (0 when it is not one).
class AmountInputDialog : public QDialog {
    Q_OBJECT
public:
    AmountInputDialog(const QString& title, double initialAmount, QWidget* parent);

    QLineEdit* field() const { return field_; }
    double value() const;

private:
    QLineEdit* field_;
};

// Opens the dialog over `context`'s window; none when it is cancelled or closed.
QFuture<std::optional<double>> showAmountDialog(QWidget* context, const QString& title,
                                                double initialAmount);

// Shows the dialog and, when it returns an amount while `context` is still shown, hands the
// amount to `action`.
void editCartAmountDialog(QWidget* context, std::function<void(double)> action,
                          const QString& title, double initialAmount);
