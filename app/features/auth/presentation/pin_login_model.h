#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "core/async/task.h"
#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/staff/domain/entities/staff_entity.h"

// The lock screen's state without its widgets: the businesses to choose from and the one
// chosen (preselected when there is only one), its staff as they load, the member chosen, the
// PIN typed and the sign-in in flight. A correct PIN selects that business app-wide and signs
// the member in; a wrong one clears the PIN and keeps the member. Nothing changes while a
// sign-in is in flight. changed() tells every change but the PIN's, pinChanged() that one.
class PinLoginModel : public QObject {
    Q_OBJECT

public:
    // Why a sign-in was not started.
    enum class Refusal { none, busy, noBusiness, noStaff, shortPin };

    PinLoginModel(ProviderContainer& container, std::vector<BusinessEntity> businesses,
                  QObject* parent = nullptr);
    ~PinLoginModel() override;

    // Whether the screen is still there to be signed in from: a sign-in whose screen went
    // while the PIN was checked goes no further. Shown unless told otherwise.
    void setShown(std::function<bool()> shown) { shown_ = std::move(shown); }

    const std::vector<BusinessEntity>& businesses() const { return businesses_; }
    // The list changed. A selection that is still listed stays; with none left (or none
    // made) the only business is preselected; a business that vanished is cleared.
    void setBusinesses(std::vector<BusinessEntity> businesses);

    const std::optional<QString>& selectedBusinessId() const { return businessId_; }
    const std::optional<QString>& selectedStaffId() const { return staffId_; }
    const QString& pin() const { return pin_; }
    bool isBusy() const { return busy_; }
    const AsyncValue<std::vector<StaffEntity>>& staff() const { return staff_; }
    std::vector<StaffEntity> activeStaff() const;
    // The member chosen, once the staff list holds them.
    std::optional<StaffEntity> resolvedStaff() const;

    // Each answers whether it changed anything.
    void selectBusiness(const std::optional<QString>& businessId);
    bool selectStaff(const QString& staffId);
    bool backToStaff();
    bool appendDigit(const QString& digit);
    bool backspace();
    bool clearPin();

    // Checks the PIN of the member chosen and signs them in.
    Refusal login();

signals:
    void changed();
    void pinChanged();
    // Another business was chosen (or none): the member and the PIN went with it.
    void businessSelected();
    void wrongPin();
    void loginFailed(std::exception_ptr error);

private:
    void followStaffList();
    Task<void> runLogin(QString businessId, QString staffId, QString pin);

    ProviderContainer& container_;
    std::function<bool()> shown_ = [] { return true; };
    std::vector<BusinessEntity> businesses_;
    std::optional<QString> businessId_;
    std::optional<QString> staffId_;
    QString pin_;
    bool busy_ = false;
    AsyncValue<std::vector<StaffEntity>> staff_ = AsyncValue<std::vector<StaffEntity>>::loading();
    std::optional<QString> followedBusinessId_;
    bool following_ = false;
    ProviderSubscription staffSubscription_;
};
