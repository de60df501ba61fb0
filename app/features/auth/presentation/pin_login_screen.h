#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/staff/domain/entities/staff_entity.h"

class QComboBox;
class QKeyEvent;
class QScrollArea;
class QVBoxLayout;

// The lock screen: choose the business (preselected when the device holds only one), tap
// your name among its active staff, type the PIN on the keypad or the keyboard and unlock. A
// correct PIN selects that business app-wide and signs the member in; the session gate then
// shows the shell. A wrong PIN clears the entry and keeps the member selected.
class PinLoginScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideBreakpoint = 900;

    PinLoginScreen(ProviderContainer& container, std::vector<BusinessEntity> businesses,
                   QWidget* parent = nullptr);
    ~PinLoginScreen() override;

    // The gate's list changed. A selection that is still listed stays; with none left (or
    // none made) the only business is preselected; a business that vanished is cleared.
    void setBusinesses(std::vector<BusinessEntity> businesses);

    std::optional<QString> selectedBusinessId() const { return _selectedBusinessId; }
    std::optional<QString> selectedStaffId() const { return _selectedStaffId; }
    QString pin() const { return _pin; }
    bool isBusy() const { return _busy; }
    bool isWideLayout() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend struct PinLoginScreenTestAccess;

    static QString _initialsForDisplayName(const QString& displayName);
    static QString _staffRoleLabel(StaffRole role);

    void _login();
    void _clearPin();
    void _backspace();
    void _appendDigit(const QString& digit);
    // True when the key was one of the PIN entry's.
    bool _handlePhysicalKey(QKeyEvent* event);
    std::optional<StaffEntity> _resolvedStaff() const;

    void selectBusiness(const std::optional<QString>& businessId);
    void selectStaff(const QString& staffId);
    void backToStaff();
    void followStaffList();
    void applyLayout();
    void refresh();
    void refreshHeader();
    void refreshBusinessControl();
    void refreshSection();
    void refreshPinSection();
    void retranslate();
    void focusPinEntry();
    void dropPinFocus();
    std::vector<StaffEntity> activeStaff() const;

    ProviderContainer& container_;
    std::vector<BusinessEntity> businesses_;
    std::optional<QString> _selectedBusinessId;
    std::optional<QString> _selectedStaffId;
    QString _pin;
    bool _busy = false;
    bool wide_ = false;

    AsyncValue<std::vector<StaffEntity>> staff_ = AsyncValue<std::vector<StaffEntity>>::loading();
    std::optional<QString> followedBusinessId_;
    ProviderSubscription staffSubscription_;

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* row_ = nullptr;
    QWidget* brandPanel_ = nullptr;
    QWidget* card_ = nullptr;
    QVBoxLayout* headerSlot_ = nullptr;
    QVBoxLayout* businessSlot_ = nullptr;
    QVBoxLayout* sectionSlot_ = nullptr;
    QWidget* header_ = nullptr;
    QString headerKey_;
    QWidget* businessControl_ = nullptr;
    QComboBox* businessDropdown_ = nullptr;
    QWidget* section_ = nullptr;
    QString sectionKey_;
    QWidget* footer_ = nullptr;
    // The PIN section's parts while it is shown.
    QPointer<QWidget> pinEntry_;
    QPointer<QWidget> keypad_;
    QPointer<QWidget> unlockButton_;
    QPointer<QWidget> backButton_;
};
