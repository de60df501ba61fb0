/*
 * Drives PinLoginModel directly against the fixture's container and checks its selection, its PIN
 * entry and its sign-in. The tests write businesses and staff through the fixture, hand the model
 * a list of businesses, and pump events until the staff or the PIN check has arrived. The model
 * gets a new list of businesses through setBusinesses(), so a test can show it a list that differs
 * from what is stored.
 */
#include "features/auth/presentation/pin_login_model.h"

#include <QSignalSpy>

#include "features/business/providers/business_repository_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "signin_fixture.h"

// The lock screen's state without a widget: which business and member are chosen as the
// lists change, the PIN's rules and the sign-in.
namespace {

class PinLoginModelTest : public SignInFixture {
protected:
    // Returns a copy of what is stored at the moment of the call; later changes need another call.
    std::vector<BusinessEntity> businesses() {
        return await(container().read(businessRepositoryProvider)->listAll());
    }
    // Sorted, so that a comparison does not depend on the order in which the model lists its
    // staff.
    static QStringList names(const std::vector<StaffEntity>& staff) {
        QStringList out;
        for (const StaffEntity& member : staff) out << member.displayName;
        out.sort();
        return out;
    }
    // Both conditions are needed because a value can be present while a newer load is still
    // running.
    bool staffLoaded(PinLoginModel& model) {
        return pumpUntil([&] { return model.staff().hasValue() && !model.staff().isLoading(); });
    }
};

}  // namespace

TEST_F(PinLoginModelTest, TheSelectionFollowsTheBusinessesAndTheStaffFollowTheBusiness) {
    const StaffEntity first = createBusiness(QStringLiteral("First"), QStringLiteral("Ada"));
    const StaffEntity gone = addStaff(first.businessId, QStringLiteral("Old Hand"),
                                      QStringLiteral("1111"), StaffRole::cashier);
    deactivate(gone);
    std::vector<BusinessEntity> one = businesses();
    PinLoginModel model(container(), one);
    // The only business is chosen at once, and its active staff are offered.
    EXPECT_EQ(model.selectedBusinessId(), first.businessId);
    ASSERT_TRUE(staffLoaded(model));
    EXPECT_EQ(names(model.activeStaff()), QStringList{"Ada"});

    const StaffEntity second = createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    std::vector<BusinessEntity> both = businesses();
    ASSERT_TRUE(model.selectStaff(first.id));
    model.setBusinesses(both);
    EXPECT_EQ(model.selectedBusinessId(), first.businessId) << "still listed";
    EXPECT_EQ(model.selectedStaffId(), first.id);

    // Created after the automatic choice, so the count covers this explicit selection alone.
    QSignalSpy selected(&model, &PinLoginModel::businessSelected);
    model.selectBusiness(second.businessId);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(model.selectedStaffId().has_value()) << "the member goes with the business";
    ASSERT_TRUE(staffLoaded(model));
    EXPECT_TRUE(names(model.activeStaff()).contains("Bea"));

    // The business chosen vanishes: with one left it is chosen, with none nothing is.
    std::erase_if(both, [&](const BusinessEntity& b) { return b.id == second.businessId; });
    model.setBusinesses(both);
    EXPECT_EQ(model.selectedBusinessId(), first.businessId);
    model.setBusinesses({});
    EXPECT_FALSE(model.selectedBusinessId().has_value());
    EXPECT_TRUE(model.activeStaff().empty());
}

TEST_F(PinLoginModelTest, ThePinKeepsToItsRulesAndOnlyTheRightOneSignsIn) {
    const StaffEntity ada = createBusiness(QStringLiteral("Corner Shop"), QStringLiteral("Ada"),
                                           QStringLiteral("4321"));
    PinLoginModel model(container(), businesses());
    ASSERT_TRUE(staffLoaded(model));
    // The PIN is empty as well at this point, so this also shows that a missing member is reported
    // before a short PIN.
    EXPECT_EQ(model.login(), PinLoginModel::Refusal::noStaff);
    ASSERT_TRUE(model.selectStaff(ada.id));
    EXPECT_EQ(model.resolvedStaff()->displayName, "Ada");
    // Ten digits are offered; 9 and 0 find the PIN full and are dropped.
    for (const QChar digit : QStringLiteral("1234567890")) model.appendDigit(digit);
    EXPECT_EQ(model.pin(), "12345678") << "at most eight digits";
    // backspace() returns true as long as it removed a digit, so the loop ends with an empty PIN.
    while (model.backspace()) {
    }
    EXPECT_FALSE(model.backspace());
    for (const QChar digit : QStringLiteral("111")) model.appendDigit(digit);
    // Three digits are one too few, and the refusal comes before any check begins, so the model is
    // not busy afterwards.
    EXPECT_EQ(model.login(), PinLoginModel::Refusal::shortPin);
    EXPECT_FALSE(model.isBusy());

    // A wrong PIN: cleared, the member kept, nobody signed in.
    model.appendDigit(QStringLiteral("1"));
    QSignalSpy wrong(&model, &PinLoginModel::wrongPin);
    // Refusal::none says that the check has started, not that the PIN is right. The verdict
    // arrives later through the event loop, here as the wrongPin signal.
    EXPECT_EQ(model.login(), PinLoginModel::Refusal::none);
    EXPECT_TRUE(model.isBusy());
    EXPECT_FALSE(model.selectStaff(ada.id)) << "nothing changes while the PIN is checked";
    EXPECT_FALSE(model.appendDigit(QStringLiteral("9")));
    EXPECT_EQ(model.login(), PinLoginModel::Refusal::busy);
    ASSERT_TRUE(pumpUntil([&] { return !model.isBusy(); }));
    EXPECT_EQ(wrong.count(), 1);
    EXPECT_EQ(model.pin(), QString());
    EXPECT_EQ(model.selectedStaffId(), ada.id);
    EXPECT_FALSE(signedIn().has_value());

    // No member is selected again: the choice survived the wrong PIN, so the digits are enough.
    for (const QChar digit : QStringLiteral("4321")) model.appendDigit(digit);
    EXPECT_EQ(model.login(), PinLoginModel::Refusal::none);
    ASSERT_TRUE(pumpUntil([&] { return !model.isBusy(); }));
    ASSERT_TRUE(signedIn().has_value());
    EXPECT_EQ(signedIn()->id, ada.id);
    // Signing in also sets the business selection shared through the container, not just the
    // signed-in member.
    EXPECT_EQ(container().read(selectedBusinessIdProvider), ada.businessId);
}
