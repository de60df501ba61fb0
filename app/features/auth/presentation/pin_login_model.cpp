/*
 * Keeps the choice of business, member and PIN and runs the sign-in. Choosing a business drops the
 * member and the PIN and moves the staff subscription, whose updates arrive through changed().
 * login() checks the input at once and hands copies to the coroutine runLogin(), which reports its
 * outcome by signals; busy_ is set in between and makes the member and digit operations refuse.
 */
#include "features/auth/presentation/pin_login_model.h"

#include <algorithm>

#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/staff/domain/pin_rules.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "features/staff/providers/staff_stream_provider.h"

PinLoginModel::PinLoginModel(ProviderContainer& container, std::vector<BusinessEntity> businesses,
                             QObject* parent)
    : QObject(parent), container_(container), businesses_(std::move(businesses)) {
    // Set directly, since nobody can be connected to the signals yet.
    if (businesses_.size() == 1) businessId_ = businesses_.front().id;
    followStaffList();
}

// The subscription's callback uses this object, so it is closed before the members go.
PinLoginModel::~PinLoginModel() { staffSubscription_.close(); }

void PinLoginModel::setBusinesses(std::vector<BusinessEntity> businesses) {
    businesses_ = std::move(businesses);
    const auto listed = [this](const QString& id) {
        return std::any_of(businesses_.begin(), businesses_.end(),
                           [&](const BusinessEntity& b) { return b.id == id; });
    };
    std::optional<QString> next = businessId_;
    // If the chosen business goes and one other is left, the id is cleared here and that other one
    // is taken below; selectBusiness() then also drops the member and the PIN.
    if (next && !listed(*next)) next.reset();
    if (!next && businesses_.size() == 1) next = businesses_.front().id;
    if (next != businessId_) {
        selectBusiness(next);
    } else {
        emit changed();
    }
}

// Empty as well while the list has no value yet.
std::vector<StaffEntity> PinLoginModel::activeStaff() const {
    std::vector<StaffEntity> out;
    if (const auto* list = staff_.valueOrNull()) {
        for (const StaffEntity& member : *list) {
            if (member.isActive) out.push_back(member);
        }
    }
    return out;
}

std::optional<StaffEntity> PinLoginModel::resolvedStaff() const {
    if (!staffId_) return std::nullopt;
    const auto* list = staff_.valueOrNull();
    if (list == nullptr) return std::nullopt;
    for (const StaffEntity& member : *list) {
        if (member.id == *staffId_) return member;
    }
    return std::nullopt;
}

void PinLoginModel::followStaffList() {
    // At the first call both ids may be empty and so equal; without following_ the list would then
    // stay in its loading state.
    if (following_ && followedBusinessId_ == businessId_) return;
    following_ = true;
    staffSubscription_.close();
    followedBusinessId_ = businessId_;
    if (!businessId_) {
        // No business: an empty list, already loaded, and nothing watched.
        staff_ = AsyncValue<std::vector<StaffEntity>>::data({});
        return;
    }
    // Set before listening, so a value delivered during that call is not overwritten.
    staff_ = AsyncValue<std::vector<StaffEntity>>::loading();
    try {
        staffSubscription_ = container_.listen(
            staffForBusinessProvider(*businessId_),
            [this](const AsyncValue<std::vector<StaffEntity>>*,
                   const AsyncValue<std::vector<StaffEntity>>& next) {
                staff_ = next;
                emit changed();
            },
            true);
    } catch (...) {
        staff_ = AsyncValue<std::vector<StaffEntity>>::error(std::current_exception());
    }
}

void PinLoginModel::selectBusiness(const std::optional<QString>& businessId) {
    businessId_ = businessId;
    staffId_.reset();
    pin_.clear();
    // Reads businessId_, so the new id has to be stored first.
    followStaffList();
    emit businessSelected();
    emit changed();
}

bool PinLoginModel::selectStaff(const QString& staffId) {
    if (busy_) return false;
    staffId_ = staffId;
    pin_.clear();
    emit changed();
    return true;
}

bool PinLoginModel::backToStaff() {
    if (busy_) return false;
    staffId_.reset();
    pin_.clear();
    emit changed();
    return true;
}

bool PinLoginModel::appendDigit(const QString& digit) {
    if (busy_ || pin_.size() >= kMaxPinLength) return false;
    pin_ += digit;
    emit pinChanged();
    return true;
}

bool PinLoginModel::backspace() {
    if (busy_ || pin_.isEmpty()) return false;
    pin_.chop(1);
    emit pinChanged();
    return true;
}

// Has no busy check because runLogin() clears a wrong PIN while busy_ is still set.
bool PinLoginModel::clearPin() {
    if (pin_.isEmpty()) return false;
    pin_.clear();
    emit pinChanged();
    return true;
}

PinLoginModel::Refusal PinLoginModel::login() {
    if (busy_) return Refusal::busy;
    if (!businessId_) return Refusal::noBusiness;
    if (!staffId_) return Refusal::noStaff;
    // Spaces around the PIN do not count towards the minimum length.
    if (pin_.trimmed().size() < kMinPinLength) return Refusal::shortPin;
    busy_ = true;
    emit changed();
    runLogin(*businessId_, *staffId_, pin_);
    return Refusal::none;
}

// The arguments are copies, because the coroutine goes on after login() has returned.
Task<void> PinLoginModel::runLogin(QString businessId, QString staffId, QString pin) {
    std::exception_ptr error;
    try {
        QFuture<std::optional<StaffEntity>> verified =
            container_.read(staffRepositoryProvider)->verifyPin(businessId, pin, staffId);
        const std::optional<StaffEntity> staff = co_await awaitFuture(verified, this);
        if (!shown_()) co_return;
        if (staff) {
            // Set before the session changes, so whoever reacts to the new session finds the
            // business selected.
            notifierOf(container_, selectedBusinessIdProvider).set(businessId);
            QFuture<void> signedIn = notifierOf(container_, authSessionProvider).login(*staff);
            co_await awaitFuture(signedIn, this);
        } else {
            clearPin();
            emit wrongPin();
        }
    } catch (...) {
        // Kept until it is known that the screen is still shown.
        error = std::current_exception();
    }
    if (!shown_()) co_return;
    if (error) emit loginFailed(error);
    busy_ = false;
    emit changed();
}
