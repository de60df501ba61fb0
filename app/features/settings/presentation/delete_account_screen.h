#pragma once

#include <QWidget>

#include "core/async/task.h"
#include "core/state/provider_container.h"
#include "features/staff/domain/entities/staff_entity.h"

class ManagementPage;
class QLabel;
class QLineEdit;
class QPushButton;
class BusyButton;

// Deletes the signed-in member's business on the sync server and wipes the device, once the
// user has typed the confirmation word. The page does not close itself.
class DeleteAccountScreen : public QWidget {
    Q_OBJECT

public:
    // The same in every language.
    static constexpr const char* kConfirmationWord = "DELETE";

    explicit DeleteAccountScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void _deleteAccount();

    QLineEdit* confirmField() const { return confirmController_; }
    BusyButton* deleteButton() const { return delete_; }
    bool isDeleting() const { return deleting_; }
    bool isConfirmed() const { return confirmed_; }

private:
    Task<void> runDelete(StaffEntity staff);
    void refresh();

    ProviderContainer& container_;
    bool deleting_ = false;
    bool confirmed_ = false;

    ManagementPage* page_;
    QLabel* heading_;
    QLabel* items_;
    QLabel* warning_;
    QLabel* typeWord_;
    QLineEdit* confirmController_;
    BusyButton* delete_;
};

QWidget* createDeleteAccountScreen(ProviderContainer& container, QWidget* parent);
