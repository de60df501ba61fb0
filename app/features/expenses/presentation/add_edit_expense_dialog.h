#pragma once

#include <QDateTime>
#include <QDialog>
#include <QFuture>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/expenses/domain/entities/expense_entity.h"
#include "features/payments/domain/entities/payment_method_entity.h"

class BusyButton;
class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// Records a new expense or changes one: a fixed category or a typed one under "Other", an
// amount, a date, an optional payment method and an optional note.
class AddEditExpenseDialog : public QDialog {
    Q_OBJECT

public:
    AddEditExpenseDialog(ProviderContainer& container, QString businessId, QString currencyCode,
                         std::optional<ExpenseEntity> existing, QWidget* parent);

    void submit();
    // The date picker's answer: the chosen day at local midnight.
    void pickDay(const QDate& day);
    void pickDate();
    bool isSaving() const { return saving_; }

    const QString& selectedCategory() const { return selectedCategory_; }
    const QDateTime& expenseDate() const { return expenseDate_; }
    const std::optional<QString>& selectedPaymentMethod() const { return paymentMethod_; }
    // The payment method names offered, "None" excluded.
    QStringList paymentChoices() const;

    QComboBox* categoryField() const { return category_; }
    QLineEdit* customCategoryField() const { return customCategory_; }
    QLineEdit* amountField() const { return amount_; }
    QPushButton* dateField() const { return date_; }
    QComboBox* paymentField() const { return payment_; }
    QPlainTextEdit* noteField() const { return note_; }
    BusyButton* submitButton() const { return submit_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshPaymentChoices();
    void refreshCategory();
    void setSaving(bool saving);
    QWidget* notices() const;

    ProviderContainer& container_;
    QString businessId_;
    QString currencyCode_;
    std::optional<ExpenseEntity> existing_;
    QString selectedCategory_;
    QDateTime expenseDate_;
    std::optional<QString> paymentMethod_;
    AsyncValue<std::vector<PaymentMethodEntity>> methods_ =
        AsyncValue<std::vector<PaymentMethodEntity>>::loading();
    bool saving_ = false;

    QToolButton* close_;
    QBoxLayout* firstPair_;
    QBoxLayout* secondPair_;
    QComboBox* category_;
    QLineEdit* amount_;
    QWidget* customBox_;
    QLineEdit* customCategory_;
    QPushButton* date_;
    QWidget* paymentBox_;
    QComboBox* payment_;
    QPlainTextEdit* note_;
    QPushButton* cancel_;
    BusyButton* submit_;
    ProviderSubscription methodsSubscription_;
};

// Opens the expense dialog over `context` for admins and managers; for anyone else (or
// nobody signed in) it shows nothing and the returned future is already finished. The
// future finishes when the dialog closes, however it closes.
QFuture<void> showAddEditExpenseDialog(QWidget* context, ProviderContainer& container,
                                       const QString& businessId, const QString& currencyCode,
                                       std::optional<ExpenseEntity> existing = std::nullopt);
