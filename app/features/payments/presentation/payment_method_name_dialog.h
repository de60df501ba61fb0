#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "ui/theme/app_theme.h"

class QLineEdit;
class QPushButton;

// Asks for a payment method's name. OK (or Enter) closes it only with a name that is not
// blank, trimmed; Cancel, Escape and closing give none.
class PaymentMethodNameDialog : public QDialog {
    Q_OBJECT

public:
    PaymentMethodNameDialog(const AppTheme& theme, const QString& title, const QString& initial,
                            QWidget* parent);

    QLineEdit* field() const { return field_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    const std::optional<QString>& name() const { return name_; }

private:
    void submit();

    QLineEdit* field_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::optional<QString> name_;
};

// Opens the dialog window-modally and returns at once; `answer` runs once when it closes.
PaymentMethodNameDialog* askPaymentMethodName(const AppTheme& theme, QWidget* parent,
                                              const QString& title, const QString& initial,
                                              std::function<void(std::optional<QString>)> answer);
