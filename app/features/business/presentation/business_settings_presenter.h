#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

#include "features/business/domain/entities/business_entity.h"
#include "features/business/domain/entities/discount_mode.h"
#include "features/business/domain/settings/business_settings_form.h"
#include "features/staff/domain/entities/staff_entity.h"

// What the business settings page shows: the refusal, "No business selected." or the form.
enum class BusinessSettingsMode { refused, noBusiness, form };
BusinessSettingsMode businessSettingsModeFor(const std::optional<StaffEntity>& signedIn,
                                             const std::optional<BusinessEntity>& business);

// The texts of the form's fields as typed; the presenter holds every other value.
struct BusinessSettingsTexts {
    QString name;
    QString phone;
    QString address;
    QString taxPercent;
    QString serviceChargePercent;
    QString minStockQuantityAlert;
    QString discountValue;
};

// The state of one business's settings form without its widgets: the values edited apart from
// the text fields, what is busy, and the rules of the pairing and recovery codes. A recovery
// code is made once per switch-on, kept until somebody has seen it, and thrown away when the
// switch goes off again. Every change is announced by changed().
class BusinessSettingsPresenter : public QObject {
    Q_OBJECT

public:
    explicit BusinessSettingsPresenter(const BusinessEntity& stored, QObject* parent = nullptr);

    const BusinessEntity& stored() const { return stored_; }
    // A newer value of the same business: the edits stay.
    void setStoredBusiness(const BusinessEntity& stored);

    const QString& currency() const { return currency_; }
    bool blockOutOfStock() const { return blockOutOfStock_; }
    bool allowCreditSales() const { return allowCreditSales_; }
    bool discountEnabled() const { return discountEnabled_; }
    DiscountMode discountMode() const { return discountMode_; }
    const std::optional<QString>& logoPath() const { return logoPath_; }
    bool syncEnabled() const { return syncEnabled_; }
    const std::optional<QString>& syncCode() const { return syncCode_; }
    void setCurrency(const QString& code);
    void setBlockOutOfStock(bool on);
    void setAllowCreditSales(bool on);
    void setDiscountEnabled(bool on);
    void setDiscountMode(DiscountMode mode);
    void setLogoPath(std::optional<QString> path);
    void setSyncCode(const QString& code);

    bool isSaving() const { return saving_; }
    bool isPickingLogo() const { return pickingLogo_; }
    bool isRegeneratingCode() const { return regeneratingCode_; }
    bool isEnablingSync() const { return enablingSync_; }
    void setSaving(bool on);
    void setPickingLogo(bool on);
    void setRegeneratingCode(bool on);
    void setEnablingSync(bool on);

    bool showsDiscountMode() const { return discountEnabled_; }
    bool showsDiscountValue() const;
    bool discountIsFixed() const { return discountMode_ == DiscountMode::fixed; }

    BusinessSettingsForm form(const BusinessSettingsTexts& texts) const;

    // What one Save writes besides the form: the pairing code (a switched-on business without
    // one gets it now) and, for a business switched on here for the first time, a recovery code
    // whose digest is stored only once somebody has seen the code.
    struct SavePlan {
        bool previousSync = false;
        bool syncOn = false;
        std::optional<QString> syncCode;
        std::optional<QString> recoveryCode;
        std::optional<QString> recoveryHash;
        // The code was shown by an earlier switch-on: its digest goes in with this Save.
        bool recoveryAlreadyShown = false;
    };
    SavePlan planSave();
    BusinessEntity businessToSave(const SavePlan& plan, const BusinessSettingsForm& form,
                                  const QDateTime& now) const;

    // The switch going off: nothing is written, a code shown but not stored is thrown away.
    void switchSyncOff();
    // The switch going on; false while a switch-on is still running.
    bool beginEnableSync();
    // The recovery code to show before the switch-on is written; none when no code is needed
    // or it was already shown.
    std::optional<QString> recoveryCodeToShow();
    void markRecoveryCodeShown();
    // The business the switch-on writes at once: only the switch, the pairing code and a
    // recovery digest already seen; other edits wait for Save.
    BusinessEntity businessToEnableSync(const QDateTime& now);
    // The recovery code is stored and acknowledged.
    void recoveryKept();
    bool hasPendingRecoveryCode() const { return pendingRecoveryCode_.has_value(); }

signals:
    void changed();

private:
    template <class T>
    void assign(T& member, T value);

    BusinessEntity stored_;
    QString currency_;
    bool blockOutOfStock_ = false;
    bool allowCreditSales_ = false;
    bool discountEnabled_ = false;
    DiscountMode discountMode_ = DiscountMode::seller;
    bool syncEnabled_ = false;
    std::optional<QString> syncCode_;
    std::optional<QString> logoPath_;
    bool recoveryPersisted_ = false;
    bool recoveryCodeShown_ = false;
    std::optional<QString> pendingRecoveryCode_;
    std::optional<QString> pendingRecoveryHash_;
    bool saving_ = false;
    bool pickingLogo_ = false;
    bool regeneratingCode_ = false;
    bool enablingSync_ = false;
};
