#pragma once

#include <QDialog>
#include <QFrame>
#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/task.h"
#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/customers/domain/entities/customer_entity.h"
#include "ui/theme/app_theme.h"

class CustomerRepository;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The checkout's customer row: the selected customer (the walk-in customer when none) from
// the business's live customer list; a tap opens the picker and reports the choice, none for
// the walk-in customer. A dismissed picker reports nothing.
class CustomerSelectorRow : public QFrame {
    Q_OBJECT
public:
    CustomerSelectorRow(ProviderContainer& container, QString businessId,
                        std::optional<CustomerEntity> selected,
                        std::function<void(std::optional<CustomerEntity>)> onChanged,
                        QWidget* parent = nullptr);

    // The list as it stood when the row was last drawn; empty while loading or failed.
    const std::vector<CustomerEntity>& customers() const { return customers_; }
    void openPicker();
    // Shows another selection without making the row again.
    void setSelected(std::optional<CustomerEntity> selected);
    void retranslate();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    ProviderContainer& container_;
    QString businessId_;
    std::optional<CustomerEntity> selected_;
    std::function<void(std::optional<CustomerEntity>)> onChanged_;
    std::vector<CustomerEntity> customers_;
    ProviderSubscription subscription_;
    QLabel* icon_;
    QLabel* caption_;
    QLabel* name_;
};

// The customer picker: search, a list, and quick add of a new customer who is selected at
// once. Closes with the chosen (or new) customer, or with nothing.
class CustomerPickerSheet : public QDialog {
    Q_OBJECT
public:
    // `clock` stamps a customer made by quick add.
    CustomerPickerSheet(const AppTheme& theme, std::vector<CustomerEntity> customers,
                        std::optional<CustomerEntity> selected, QString businessId,
                        std::shared_ptr<CustomerRepository> repository,
                        std::shared_ptr<Clock> clock, QWidget* parent);

    std::optional<CustomerEntity> chosen() const { return chosen_; }
    // The customers listed for the current search text, in the order received.
    std::vector<CustomerEntity> filtered() const;
    bool isQuickAddMode() const { return quickAdd_; }
    bool isSaving() const { return saving_; }

    void setQuickAddMode(bool on);
    void quickAdd();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void refreshList();
    void choose(const CustomerEntity& customer);
    Task<void> runQuickAdd(CustomerEntity customer);

    AppTheme theme_;
    std::vector<CustomerEntity> customers_;
    std::optional<CustomerEntity> selected_;
    QString businessId_;
    std::shared_ptr<CustomerRepository> repository_;
    std::shared_ptr<Clock> clock_;
    std::optional<CustomerEntity> chosen_;
    QString query_;
    bool quickAdd_ = false;
    bool saving_ = false;
    QLabel* title_;
    QPushButton* modeButton_;
    QLineEdit* search_;
    QWidget* quickForm_;
    QLineEdit* nameField_;
    QLineEdit* phoneField_;
    QPushButton* addButton_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
};

QFuture<std::optional<CustomerEntity>> showCustomerPicker(
    const AppTheme& theme, QWidget* context, std::vector<CustomerEntity> customers,
    std::optional<CustomerEntity> selected, QString businessId,
    std::shared_ptr<CustomerRepository> repository, std::shared_ptr<Clock> clock);
