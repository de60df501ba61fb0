/*
 * Drives the presenter on real rows and reads back its business, card values, debt text and
 * section titles. Each test prepares the database and the session, builds a presenter that has
 * already settled, then changes data or session and reads again. The texts are looked up in
 * English, so the expected strings do not depend on the machine's language.
 */
#include "features/dashboard/presentation/dashboard_presenter.h"

#include <QSignalSpy>

#include "dashboard_fixture.h"
#include "features/business/providers/business_selection_provider.h"
#include "l10n/app_localizations.h"

// The dashboard's state without a widget: the business it follows, the figures, who may
// switch the business and which sections a role sees.
namespace {

class DashboardPresenterTest : public DashboardFixture {
protected:
    // Settles before handing the presenter over, so that its first results have arrived and a
    // signal spy set up afterwards counts later changes alone.
    std::unique_ptr<DashboardPresenter> presenter() {
        auto out = std::make_unique<DashboardPresenter>(*container);
        settle();
        return out;
    }
    static QStringList values(const std::vector<DashboardStatCardData>& cards) {
        QStringList out;
        for (const DashboardStatCardData& card : cards) out << card.value;
        return out;
    }
    static QStringList titles(const std::vector<DashboardSectionData>& sections) {
        QStringList out;
        for (const DashboardSectionData& section : sections) out << section.title;
        return out;
    }
    // Declared before texts, which is a reference into it: members are initialised in declaration
    // order, so swapping the two would dereference an empty pointer.
    std::unique_ptr<AppLocalizations> english = lookupAppLocalizations(QLocale("en"));
    const AppLocalizations& texts = *english;
};

TEST_F(DashboardPresenterTest, WithoutABusinessThereIsNothingToShow) {
    auto p = presenter();
    EXPECT_FALSE(p->businessId().has_value());
    EXPECT_TRUE(p->statCards(texts).empty());
    EXPECT_FALSE(p->debtText().has_value());
}

TEST_F(DashboardPresenterTest, FiguresFollowTheDataAndOneCentOwedIsADebt) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    const QString tea = addProduct("Tea", 250, 100, 3);
    addProduct("Rice", 250, 100, 40);
    auto p = presenter();
    ASSERT_EQ(p->businessId(), business);
    ASSERT_TRUE(p->stats().hasValue());
    // The cards in order: sales today, their amount, products, products low on stock. Tea with 3
    // left counts as low and Rice with 40 does not, hence 2 and 1.
    EXPECT_EQ(values(p->statCards(texts)), (QStringList{"0", "$0.00", "2", "1"}));
    EXPECT_EQ(p->statCards(texts)[3].accent, DashboardAccent::warning);
    EXPECT_FALSE(p->debtText().has_value());

    QSignalSpy stats(p.get(), &DashboardPresenter::statsChanged);
    // The line comes to 500 and 499 is paid, so 1 is owed: the smallest debt there can be must
    // still show, as $0.01. The amount card shows the full $5.00 and not the sum received.
    addSale(QDateTime::currentDateTime(), {{tea, 2, 500}}, {{"Cash", 499}}, {},
            QStringLiteral("partial"), 1);
    announce();
    EXPECT_GE(stats.count(), 1);
    // The last two figures stay, because addSale() leaves the stock of Tea at 3.
    EXPECT_EQ(values(p->statCards(texts)), (QStringList{"1", "$5.00", "2", "1"}));
    EXPECT_EQ(p->debtText(), QStringLiteral("$0.01"));
}

TEST_F(DashboardPresenterTest, OnlyAnAdminSwitchesTheBusiness) {
    struct Case {
        StaffRole role;
        bool switches;
    };
    const QString first = addBusiness(QStringLiteral("First"));
    const QString second = addBusiness(QStringLiteral("Second"));
    business = first;
    // The administrator last: a switch is remembered as the chosen business.
    for (const Case& c : {Case{StaffRole::manager, false}, Case{StaffRole::cashier, false},
                          Case{StaffRole::admin, true}}) {
        SCOPED_TRACE(int(c.role));
        signIn(addStaff(QStringLiteral("Sam %1").arg(int(c.role)), c.role));
        auto p = presenter();
        ASSERT_EQ(p->businessId(), first);
        EXPECT_EQ(p->canSwitchBusiness(), c.switches);
        QSignalSpy changed(p.get(), &DashboardPresenter::changed);
        // Called for the roles that may not switch as well, so the refusal is tested in the
        // presenter itself and not just in what canSwitchBusiness() reports.
        p->selectBusiness(second);
        settle();
        EXPECT_EQ(p->businessId(), c.switches ? second : first);
        EXPECT_EQ(changed.count() > 0, c.switches);
        // Ends the session so the next role starts from a signed-out container; the container is
        // shared by all three rounds.
        notifierOf(*container, authSessionProvider).logout();
        settle();
    }
}

TEST_F(DashboardPresenterTest, SectionsFollowTheSignedInRole) {
    addBusiness();
    // One presenter lives through all the role changes, so sections() has to follow the session
    // and cannot rely on the role found at construction.
    auto p = presenter();
    EXPECT_EQ(titles(p->sections(texts)), (QStringList{"Sales & payments", "App"}));
    signIn(addStaff("Ben", StaffRole::manager));
    EXPECT_EQ(titles(p->sections(texts)),
              (QStringList{"Sales & payments", "Catalog & Inventory", "App"}));
    notifierOf(*container, authSessionProvider).logout();
    signIn(addStaff("Amina", StaffRole::admin));
    EXPECT_EQ(titles(p->sections(texts)), (QStringList{"Sales & payments", "Catalog & Inventory",
                                                       "Store setup", "Team", "App"}));
}

}  // namespace
