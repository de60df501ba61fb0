/*
 * Checks the rules of the business settings form on the presenter alone: who gets the form, when
 * the discount fields show, and which codes a save makes. The sync tests follow a fixed order:
 * beginEnableSync() starts a switch-on, recoveryCodeToShow() gives out the pending code,
 * markRecoveryCodeShown() records that it was seen, and setEnablingSync(false) ends the switch-on.
 * planSave() then settles the codes and businessToSave() turns the plan into the entity to write.
 * The rule behind them is that a recovery code's digest is stored only once the code was shown.
 */
#include "features/business/presentation/business_settings_presenter.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/utils/sync_codes.h"

// The business settings form's state and rules without a widget.
namespace {

// By default it has no sync, no pairing code and no digest, so a first switch-on has to make both
// codes.
BusinessEntity shop(bool syncEnabled = false, std::optional<QString> recoveryHash = {}) {
    BusinessEntity b;
    b.id = QStringLiteral("b1");
    b.name = QStringLiteral("Corner Shop");
    b.currency = QStringLiteral("USD");
    b.syncEnabled = syncEnabled;
    b.recoveryCodeHash = std::move(recoveryHash);
    return b;
}

// A fixed time, so the acknowledgement time can be compared exactly.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1700000000);

// Nobody and a manager are refused although a business is there; an administrator without one gets
// noBusiness instead of a refusal.
TEST(BusinessSettingsPresenter, OnlyAnAdministratorWithABusinessGetsTheForm) {
    StaffEntity admin;
    admin.role = StaffRole::admin;
    StaffEntity manager;
    manager.role = StaffRole::manager;
    EXPECT_EQ(businessSettingsModeFor(std::nullopt, shop()), BusinessSettingsMode::refused);
    EXPECT_EQ(businessSettingsModeFor(manager, shop()), BusinessSettingsMode::refused);
    EXPECT_EQ(businessSettingsModeFor(admin, std::nullopt), BusinessSettingsMode::noBusiness);
    EXPECT_EQ(businessSettingsModeFor(admin, shop()), BusinessSettingsMode::form);
}

TEST(BusinessSettingsPresenter, TheDiscountValueShowsOnlyForAFixedOrPercentDiscount) {
    struct Case {
        bool enabled;
        DiscountMode mode;
        bool showsMode;
        bool showsValue;
    };
    const Case cases[] = {
        {false, DiscountMode::fixed, false, false},
        {true, DiscountMode::seller, true, false},
        {true, DiscountMode::fixed, true, true},
        {true, DiscountMode::percent, true, true},
    };
    for (const Case& c : cases) {
        BusinessSettingsPresenter p(shop());
        QSignalSpy changed(&p, &BusinessSettingsPresenter::changed);
        p.setDiscountEnabled(c.enabled);
        p.setDiscountMode(c.mode);
        // One signal per setter call. The rows switch the discount both off and on, so a call that
        // repeats the value already held signals too.
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(p.showsDiscountMode(), c.showsMode);
        EXPECT_EQ(p.showsDiscountValue(), c.showsValue);
        // The mode is kept while its field is hidden: the first row has the discount off and still
        // yields fixed.
        EXPECT_EQ(p.form({}).discountMode, c.mode);
    }
}

TEST(BusinessSettingsPresenter, AFirstSwitchOnBySaveMakesBothCodesAndStoresNoUnseenDigest) {
    BusinessSettingsPresenter p(shop());
    ASSERT_TRUE(p.beginEnableSync());
    // Ends the switch-on without marking the code as shown, so the plan below holds a code nobody
    // has seen.
    p.setEnablingSync(false);
    const BusinessSettingsPresenter::SavePlan plan = p.planSave();
    EXPECT_FALSE(plan.previousSync);
    EXPECT_TRUE(plan.syncOn);
    ASSERT_TRUE(plan.syncCode.has_value());
    EXPECT_FALSE(isPlaceholderOrMissingSyncCode(plan.syncCode));
    ASSERT_TRUE(plan.recoveryCode.has_value());
    // The digest is taken from the normalised code, so whatever compares a typed code with it has
    // to normalise first.
    EXPECT_EQ(plan.recoveryHash,
              recoveryCodeSha256Hex(normalizeRecoveryCodeInput(*plan.recoveryCode)));
    EXPECT_FALSE(plan.recoveryAlreadyShown);
    // The plan carries the digest, but recoveryAlreadyShown is false, so businessToSave() leaves
    // both digest and time empty.
    const BusinessEntity saved = p.businessToSave(plan, p.form({QStringLiteral("Shop")}), kNow);
    EXPECT_FALSE(saved.recoveryCodeHash.has_value());
    EXPECT_FALSE(saved.recoveryCodeAcknowledgedAt.has_value());
}

TEST(BusinessSettingsPresenter, ACodeShownAtTheSwitchIsTheOneSaveStores) {
    BusinessSettingsPresenter p(shop());
    ASSERT_TRUE(p.beginEnableSync());
    EXPECT_FALSE(p.beginEnableSync());  // still running
    const std::optional<QString> shown = p.recoveryCodeToShow();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(p.recoveryCodeToShow(), shown);  // the same code until it is seen
    p.markRecoveryCodeShown();
    EXPECT_FALSE(p.recoveryCodeToShow().has_value());
    p.setEnablingSync(false);

    // Marking the code as shown stops it from being offered again but does not drop it: the plan
    // still needs it for the digest.
    const BusinessSettingsPresenter::SavePlan plan = p.planSave();
    EXPECT_EQ(plan.recoveryCode, shown);
    EXPECT_TRUE(plan.recoveryAlreadyShown);
    const BusinessEntity saved = p.businessToSave(plan, p.form({QStringLiteral("Shop")}), kNow);
    EXPECT_EQ(saved.recoveryCodeHash, plan.recoveryHash);
    EXPECT_EQ(saved.recoveryCodeAcknowledgedAt, kNow);
}

TEST(BusinessSettingsPresenter, SwitchingOffThrowsTheUnstoredCodeAway) {
    BusinessSettingsPresenter p(shop());
    ASSERT_TRUE(p.beginEnableSync());
    const std::optional<QString> first = p.recoveryCodeToShow();
    p.setEnablingSync(false);
    // Drops the pending code even though it was handed out, since it was not stored; the next
    // switch-on has to make another.
    p.switchSyncOff();
    EXPECT_FALSE(p.syncEnabled());
    EXPECT_FALSE(p.hasPendingRecoveryCode());
    ASSERT_TRUE(p.beginEnableSync());
    const std::optional<QString> second = p.recoveryCodeToShow();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, first);
}

TEST(BusinessSettingsPresenter, AStoredDigestNeedsNoNewRecoveryCode) {
    // The digest's content does not matter here: that one is present is enough to hold back a new
    // code.
    BusinessSettingsPresenter p(shop(false, QStringLiteral("abc")));
    ASSERT_TRUE(p.beginEnableSync());
    EXPECT_FALSE(p.recoveryCodeToShow().has_value());
    EXPECT_FALSE(p.planSave().recoveryCode.has_value());

    // A digest stored elsewhere while the form is open counts too.
    BusinessSettingsPresenter later(shop());
    // Set before the switch-on begins, so the decision uses the stored state and not the one the
    // form was opened with.
    later.setStoredBusiness(shop(false, QStringLiteral("abc")));
    ASSERT_TRUE(later.beginEnableSync());
    EXPECT_FALSE(later.recoveryCodeToShow().has_value());
}

}  // namespace
