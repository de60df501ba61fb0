#pragma once

#include <QWidget>

#include "core/state/provider_container.h"

class BusyButton;
class ManagementPage;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Adds a further business to the device: name, currency, phone, address and the stock rule.
// On success the new business becomes the selected one and the page closes. Who may open it
// is the dashboard's decision.
class AddBusinessScreen : public QWidget {
    Q_OBJECT

public:
    explicit AddBusinessScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void _submit();
    bool isSubmitting() const { return submitting_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void finish(std::exception_ptr error);

    ProviderContainer& container_;
    QString currency_ = QStringLiteral("USD");
    bool blockSaleWhenOutOfStock_ = true;
    bool submitting_ = false;

    ManagementPage* page_;
    QWidget* content_;
    QLabel* intro_;
    QLabel* nameLabel_;
    QLineEdit* name_;
    QLabel* nameError_;
    QLabel* currencyLabel_;
    QComboBox* currencyField_;
    QLabel* phoneLabel_;
    QLineEdit* phone_;
    QLabel* addressLabel_;
    QPlainTextEdit* address_;
    QLabel* stockTitle_;
    QLabel* stockSubtitle_;
    QCheckBox* stockSwitch_;
    BusyButton* create_;
};

QWidget* createAddBusinessScreen(ProviderContainer& container, QWidget* parent);
