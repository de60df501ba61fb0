#pragma once

#include <QWidget>
#include <optional>

#include "core/async/task.h"
#include "core/state/provider_container.h"
#include "features/staff/domain/entities/staff_entity.h"

class ManagementPage;
class PinField;
class QLabel;
class Avatar;
class BusyButton;
class QPushButton;
class QStackedWidget;

// Who the signed-in member is (name, role, business) and the change of their own PIN:
// the current PIN proved, the new one entered twice. Open to every role.
class StaffProfileScreen : public QWidget {
    Q_OBJECT

public:
    explicit StaffProfileScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The avatar text: the first letters of the first two words, upper-cased; "?" for none.
    static QString initials(const QString& displayName);

    void updatePin();
    bool isSaving() const { return saving_; }

    ManagementPage* page() const { return page_; }
    PinField* currentPinField() const { return current_; }
    PinField* newPinField() const { return next_; }
    PinField* confirmPinField() const { return confirm_; }
    BusyButton* saveButton() const { return save_; }
    Avatar* avatar() const { return avatar_; }

private:
    void refresh();
    void setSaving(bool saving);
    Task<void> runPinChange(StaffEntity member, QString current, QString next);

    ProviderContainer& container_;
    std::optional<StaffEntity> shown_;
    bool saving_ = false;

    ManagementPage* page_;
    QStackedWidget* body_;
    QWidget* sessionError_;
    QWidget* content_;
    Avatar* avatar_;
    QLabel* name_;
    QLabel* role_;
    QLabel* business_;
    QLabel* status_;
    QLabel* pinTitle_;
    QLabel* pinHint_;
    PinField* current_;
    PinField* next_;
    PinField* confirm_;
    QLabel* currentLabel_;
    QLabel* nextLabel_;
    QLabel* confirmLabel_;
    BusyButton* save_;
    ProviderSubscription authSubscription_;
    ProviderSubscription businessSubscription_;
};
