/*
 * Keeps the edited values of one business beside its stored value and turns both into entities to
 * write; it writes nothing itself. Save goes through planSave() and then businessToSave().
 * Switching sync on goes from beginEnableSync() to recoveryCodeToShow(), markRecoveryCodeShown(),
 * businessToEnableSync() and, once the write has succeeded, recoveryKept(). Both paths share the
 * pairing code, the pending recovery code with its digest, and the flag that the code was shown,
 * which decides whether the digest may be written.
 */
#include "features/business/presentation/business_settings_presenter.h"

#include "core/utils/sync_codes.h"
#include "features/business/domain/entities/business_entity_recovery.h"

namespace {

// An absent value, an empty text and one of spaces only all count as blank.
bool isBlank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

}  // namespace

BusinessSettingsMode businessSettingsModeFor(const std::optional<StaffEntity>& signedIn,
                                             const std::optional<BusinessEntity>& business) {
    // The role is checked first, so somebody who is not an admin is refused even when no business
    // is selected.
    if (!signedIn || signedIn->role != StaffRole::admin) return BusinessSettingsMode::refused;
    return business ? BusinessSettingsMode::form : BusinessSettingsMode::noBusiness;
}

BusinessSettingsPresenter::BusinessSettingsPresenter(const BusinessEntity& stored, QObject* parent)
    : QObject(parent), stored_(stored) {
    const BusinessSettingsForm start = BusinessSettingsForm::of(stored);
    currency_ = start.currency;
    blockOutOfStock_ = start.blockOutOfStock;
    allowCreditSales_ = start.allowCreditSales;
    discountEnabled_ = start.discountEnabled;
    discountMode_ = start.discountMode;
    syncEnabled_ = start.syncEnabled;
    // The pairing code comes from the entity, not the form, and may still be missing or a
    // placeholder; it is replaced only when sync needs it.
    syncCode_ = stored.syncCode;
    logoPath_ = start.logoPath;
    recoveryPersisted_ = !isBlank(stored.recoveryCodeHash);
}

template <class T>
void BusinessSettingsPresenter::assign(T& member, T value) {
    // There is no comparison with the old value, so setting an equal value emits changed() too.
    member = std::move(value);
    emit changed();
}

void BusinessSettingsPresenter::setStoredBusiness(const BusinessEntity& stored) {
    stored_ = stored;
    // This flag is only ever raised: a newer value without a digest does not make the presenter
    // ask for a second recovery code.
    if (!isBlank(stored.recoveryCodeHash)) recoveryPersisted_ = true;
    emit changed();
}

void BusinessSettingsPresenter::setCurrency(const QString& code) { assign(currency_, code); }
void BusinessSettingsPresenter::setBlockOutOfStock(bool on) { assign(blockOutOfStock_, on); }
void BusinessSettingsPresenter::setAllowCreditSales(bool on) { assign(allowCreditSales_, on); }
void BusinessSettingsPresenter::setDiscountEnabled(bool on) { assign(discountEnabled_, on); }
void BusinessSettingsPresenter::setDiscountMode(DiscountMode mode) { assign(discountMode_, mode); }
void BusinessSettingsPresenter::setLogoPath(std::optional<QString> path) {
    assign(logoPath_, std::move(path));
}
void BusinessSettingsPresenter::setSyncCode(const QString& code) {
    // assign() deduces one type from both arguments, so the text has to be wrapped to match the
    // optional member.
    assign(syncCode_, std::optional<QString>(code));
}
void BusinessSettingsPresenter::setSaving(bool on) { assign(saving_, on); }
void BusinessSettingsPresenter::setPickingLogo(bool on) { assign(pickingLogo_, on); }
void BusinessSettingsPresenter::setRegeneratingCode(bool on) { assign(regeneratingCode_, on); }
void BusinessSettingsPresenter::setEnablingSync(bool on) { assign(enablingSync_, on); }

bool BusinessSettingsPresenter::showsDiscountValue() const {
    // With the discount on, fixed mode shows the value and seller mode hides it; with the discount
    // off it is hidden in every mode.
    return discountEnabled_ && discountMode_ != DiscountMode::seller;
}

BusinessSettingsForm BusinessSettingsPresenter::form(const BusinessSettingsTexts& texts) const {
    BusinessSettingsForm f;
    f.name = texts.name;
    f.phone = texts.phone;
    f.address = texts.address;
    f.currency = currency_;
    f.taxPercent = texts.taxPercent;
    f.serviceChargePercent = texts.serviceChargePercent;
    f.minStockQuantityAlert = texts.minStockQuantityAlert;
    f.discountValue = texts.discountValue;
    f.blockOutOfStock = blockOutOfStock_;
    f.allowCreditSales = allowCreditSales_;
    f.discountEnabled = discountEnabled_;
    f.discountMode = discountMode_;
    f.logoPath = logoPath_;
    f.syncEnabled = syncEnabled_;
    return f;
}

BusinessSettingsPresenter::SavePlan BusinessSettingsPresenter::planSave() {
    SavePlan plan;
    plan.previousSync = stored_.syncEnabled;
    plan.syncOn = syncEnabled_;
    // The new code is kept in the member as well as the plan, so a repeated Save uses the same
    // pairing code.
    if (plan.syncOn && isPlaceholderOrMissingSyncCode(syncCode_)) {
        syncCode_ = generateSyncCode();
        emit changed();
    }
    plan.syncCode = syncCode_;
    // A recovery code is planned only when sync goes from off to on and no digest is known. If the
    // stored business already has sync on, the plan carries none.
    if (!plan.previousSync && plan.syncOn && !recoveryPersisted_ &&
        isBlank(stored_.recoveryCodeHash)) {
        // Code and digest are reused only as a pair, since a digest must belong to the code that
        // was shown. A pair made below lives in the plan alone.
        if (pendingRecoveryHash_ && pendingRecoveryCode_) {
            plan.recoveryCode = pendingRecoveryCode_;
            plan.recoveryHash = pendingRecoveryHash_;
        } else {
            plan.recoveryCode = generateRecoveryCode();
            plan.recoveryHash =
                recoveryCodeSha256Hex(normalizeRecoveryCodeInput(*plan.recoveryCode));
        }
    }
    // Pending digest and code shown gives true; a digest made just now for an unseen code gives
    // false, and businessToSave() then leaves it out.
    plan.recoveryAlreadyShown = plan.recoveryHash && recoveryCodeShown_;
    return plan;
}

BusinessEntity BusinessSettingsPresenter::businessToSave(const SavePlan& plan,
                                                         const BusinessSettingsForm& form,
                                                         const QDateTime& now) const {
    BusinessEntity entity = businessFromSettings(
        stored_, form, plan.syncCode, plan.recoveryAlreadyShown ? plan.recoveryHash : std::nullopt);
    if (plan.recoveryAlreadyShown) entity.recoveryCodeAcknowledgedAt = now;
    return entity;
}

void BusinessSettingsPresenter::switchSyncOff() {
    // The pairing code stays, so switching on again reuses it, while the recovery code is made
    // afresh and must be shown again.
    syncEnabled_ = false;
    pendingRecoveryCode_.reset();
    pendingRecoveryHash_.reset();
    recoveryCodeShown_ = false;
    emit changed();
}

bool BusinessSettingsPresenter::beginEnableSync() {
    // The caller must end a successful start with setEnablingSync(false); until then each further
    // call is turned away here.
    if (enablingSync_) return false;
    enablingSync_ = true;
    syncEnabled_ = true;
    if (isPlaceholderOrMissingSyncCode(syncCode_)) syncCode_ = generateSyncCode();
    emit changed();
    return true;
}

std::optional<QString> BusinessSettingsPresenter::recoveryCodeToShow() {
    if (recoveryPersisted_ || !isBlank(stored_.recoveryCodeHash)) return std::nullopt;
    // Calls before markRecoveryCodeShown() return the same code, so a dialog that was not
    // completed can be repeated without changing the digest.
    if (!pendingRecoveryCode_ || !pendingRecoveryHash_) {
        pendingRecoveryCode_ = generateRecoveryCode();
        pendingRecoveryHash_ =
            recoveryCodeSha256Hex(normalizeRecoveryCodeInput(*pendingRecoveryCode_));
    }
    if (recoveryCodeShown_) return std::nullopt;
    return pendingRecoveryCode_;
}

void BusinessSettingsPresenter::markRecoveryCodeShown() { recoveryCodeShown_ = true; }

BusinessEntity BusinessSettingsPresenter::businessToEnableSync(const QDateTime& now) {
    if (isPlaceholderOrMissingSyncCode(syncCode_)) syncCode_ = generateSyncCode();
    // Starts from the stored business, not the form, so unsaved edits are not written along with
    // the switch.
    BusinessEntity entity = stored_;
    entity.syncEnabled = true;
    entity.syncCode = syncCode_;
    // An unseen code adds no digest, because nobody could later supply the code that matches it.
    if (pendingRecoveryHash_ && recoveryCodeShown_) {
        entity.recoveryCodeHash = pendingRecoveryHash_;
        entity.recoveryCodeAcknowledgedAt = now;
    }
    return entity;
}

// Call this only after the write succeeded: it drops the plain code for good and stops another
// from being made.
void BusinessSettingsPresenter::recoveryKept() {
    pendingRecoveryCode_.reset();
    pendingRecoveryHash_.reset();
    recoveryCodeShown_ = false;
    recoveryPersisted_ = true;
}
