#pragma once

#include <QDialog>
#include <optional>

#include "core/state/provider_container.h"
#include "features/customers/domain/entities/customer_entity.h"

class BusyButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// Adds a customer or edits one: full name (required), phone, email and note. Validates
// only when submitted; closes itself after a successful save, without a notice.
class CustomerFormSheet : public QDialog {
    Q_OBJECT

public:
    CustomerFormSheet(ProviderContainer& container, QString businessId,
                      std::optional<CustomerEntity> customer, QWidget* parent);

    void submit();
    bool isSaving() const { return saving_; }

    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    QLineEdit* emailField() const { return email_; }
    QPlainTextEdit* noteField() const { return note_; }
    QLabel* nameError() const { return nameError_; }
    BusyButton* submitButton() const { return submit_; }
    QPushButton* cancelButton() const { return cancel_; }
    QToolButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setSaving(bool saving);

    ProviderContainer& container_;
    QString businessId_;
    std::optional<CustomerEntity> customer_;
    bool saving_ = false;
    QLineEdit* name_;
    QLabel* nameError_;
    QLineEdit* phone_;
    QLineEdit* email_;
    QPlainTextEdit* note_;
    QToolButton* close_;
    QPushButton* cancel_;
    BusyButton* submit_;
};

// Opens the sheet at the bottom of `parent`'s window, closed by a tap beside it, and returns at
// once; it deletes itself when it closes.
CustomerFormSheet* openCustomerFormSheet(ProviderContainer& container, const QString& businessId,
                                         std::optional<CustomerEntity> customer, QWidget* parent);
