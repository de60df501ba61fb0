#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "core/state/provider_container.h"

class CategoryIconPicker;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// Asks for a new category of a business: a name and one of the twelve icons. Creates one
// category per press of "Create" (a second press while it runs does nothing), closes with
// its id, or stays open with the error on a failure.
class NewCategoryDialog : public QDialog {
    Q_OBJECT
public:
    NewCategoryDialog(ProviderContainer& container, QString businessId, QWidget* parent);

    QLineEdit* nameField() const { return name_; }
    CategoryIconPicker* picker() const { return picker_; }
    QPushButton* createButton() const { return create_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString nameError() const;
    bool isCreating() const { return creating_; }
    const std::optional<QString>& createdId() const { return createdId_; }

    void submit();

protected:
    // The picker's rows are shown whole: their height is known once the dialog is polished.
    void showEvent(QShowEvent* event) override;

private:
    ProviderContainer& container_;
    QString businessId_;
    QString icon_ = QStringLiteral("restaurant");
    bool creating_ = false;
    std::optional<QString> createdId_;
    QLineEdit* name_;
    QLabel* error_;
    CategoryIconPicker* picker_;
    QScrollArea* scroll_;
    QPushButton* cancel_;
    QPushButton* create_;
};

// Opens the dialog for the business over `parent`; `done` hears the new id, or none when it
// closes without one.
NewCategoryDialog* showNewCategoryDialog(ProviderContainer& container, const QString& businessId,
                                         QWidget* parent,
                                         std::function<void(const std::optional<QString>&)> done);
