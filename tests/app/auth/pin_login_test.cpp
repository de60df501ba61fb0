/*
 * Mounts the PIN login screen in the fixture's window and checks it through its widgets, found by
 * object name. Most tests store businesses and staff, mount the screen, wait for the staff list,
 * then act by mouse, keypad or keyboard and compare the screen's state with what is shown. Staff
 * loading and PIN checks finish through the event loop, so the helpers pump events before the
 * results are read. Later tests measure layout, shadow, accessibility and painting in both reading
 * directions.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTranslator>
#include <QVariantAnimation>

#include "features/auth/presentation/pin_dots_row.h"
#include "features/auth/presentation/pin_login_screen.h"
#include "features/business/providers/business_selection_provider.h"
#include "signin_fixture.h"
#include "support/ui/widget_pixels.h"

// Gives the tests a way to the screen's underscored members. It stands outside the unnamed
// namespace because a type in there belongs to this file alone and could not be named by a header.
struct PinLoginScreenTestAccess {
    static QString initials(const QString& name) {
        return PinLoginScreen::_initialsForDisplayName(name);
    }
    static QString roleLabel(StaffRole role) { return PinLoginScreen::_staffRoleLabel(role); }
    // Starts a login without going through the button or a key, then handles pending events so
    // that an immediate notice can appear.
    static void login(PinLoginScreen& screen) {
        screen._login();
        QCoreApplication::processEvents();
    }
};

namespace {

class PinLoginTest : public SignInFixture {
protected:
    std::vector<BusinessEntity> businesses() {
        return await(container().read(businessRepositoryProvider)->listAll());
    }
    // Reads the stored businesses at this moment, so a test must create its data first. Calling it
    // again mounts a new screen and points screen_ at that one.
    PinLoginScreen* mountLogin() {
        screen_ = mount(new PinLoginScreen(container(), businesses()));
        waitForStaff();
        return screen_;
    }
    // A missing indicator and a hidden one both count as finished, so this returns at once when no
    // business is chosen and no staff are loading.
    void waitForStaff() {
        EXPECT_TRUE(pumpUntil([&] {
            return find(QStringLiteral("pinLoginStaffLoading")) == nullptr ||
                   !find(QStringLiteral("pinLoginStaffLoading"))->isVisible();
        }));
    }
    // Just the visible tiles, so a step that is hidden rather than removed reads as empty.
    QList<QAbstractButton*> tiles() const {
        return visible<QAbstractButton>(QStringLiteral("staffTile"));
    }
    // Matches the accessible name exactly and returns null when no visible tile carries it.
    QAbstractButton* tileOf(const QString& name) const {
        for (QAbstractButton* tile : tiles()) {
            if (tile->accessibleName() == name) return tile;
        }
        return nullptr;
    }
    QWidget* dots() const { return find(QStringLiteral("pinDotsRow")); }
    // The object name is the prefix followed by the key's label, as in "pinKey7".
    QPushButton* key(const QString& name) const {
        return find<QPushButton>(QStringLiteral("pinKey") + name);
    }
    void typeOnKeypad(const QString& digits) {
        for (const QChar d : digits) click(key(QString(d)));
    }
    // Waits until the screen is no longer busy, which happens after a wrong PIN as well as a right
    // one; the caller checks which it was.
    void unlock() {
        click(find<QPushButton>(QStringLiteral("pinUnlockButton")));
        EXPECT_TRUE(pumpUntil([&] { return screen_ == nullptr || !screen_->isBusy(); }));
    }

    // Null until mountLogin() has run. The test that mounts one screen per case keeps its own
    // pointer and leaves this one alone.
    PinLoginScreen* screen_ = nullptr;
};

TEST_F(PinLoginTest, InitialsAndRoleLabels) {
    // Blanks and a lone ellipsis count as no name and give "?". One word gives up to its first two
    // letters, several give the first letter of the first two words: "Ada Byron King" becomes
    // "AB", not "AK". Extra spaces between words do not matter.
    const std::pair<const char*, const char*> initials[] = {
        {"", "?"},
        {"   ", "?"},
        {"…", "?"},
        {" … ", "?"},
        {"a", "A"},
        {"ada", "AD"},
        {"Ada Lovelace", "AL"},
        {"ada  lovelace", "AL"},
        {"Ada Byron King", "AB"},
        {"é", "É"},
    };
    for (const auto& [name, expected] : initials) {
        EXPECT_EQ(PinLoginScreenTestAccess::initials(QString::fromUtf8(name)),
                  QString::fromUtf8(expected))
            << name;
    }
    const std::pair<StaffRole, const char*> roles[] = {{StaffRole::admin, "Admin"},
                                                       {StaffRole::manager, "Manager"},
                                                       {StaffRole::cashier, "Cashier"},
                                                       {StaffRole::waiter, "Waiter"},
                                                       {StaffRole::kitchen, "Kitchen"}};
    for (const auto& [role, label] : roles)
        EXPECT_EQ(PinLoginScreenTestAccess::roleLabel(role), label);
}

// The administrator is created first but expected last, so the tiles must be sorted by name. The
// deactivated member must not appear among them.
TEST_F(PinLoginTest, OneBusinessIsPreselectedAndItsActiveStaffShowAtOnce) {
    const StaffEntity admin =
        createBusiness(QStringLiteral("Corner Shop"), QStringLiteral("Zed Admin"));
    const StaffEntity gone = addStaff(admin.businessId, QStringLiteral("Old Hand"),
                                      QStringLiteral("1111"), StaffRole::cashier);
    addStaff(admin.businessId, QStringLiteral("Ann Clerk"), QStringLiteral("2222"),
             StaffRole::cashier);
    deactivate(gone);
    mountLogin();
    EXPECT_EQ(screen_->selectedBusinessId(), admin.businessId);
    auto* chip = find(QStringLiteral("pinLoginBusinessChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("pinLoginBusinessName"))->text(), "Corner Shop");
    // With a single business a chip with its name takes the place of the dropdown.
    EXPECT_TRUE(visible<QComboBox>(QStringLiteral("pinLoginBusinessDropdown")).isEmpty());
    QStringList names;
    for (QAbstractButton* tile : tiles()) names << tile->accessibleName();
    EXPECT_EQ(names, (QStringList{"Ann Clerk", "Zed Admin"}));
    ASSERT_EQ(visible<QLabel>(QStringLiteral("pinLoginSectionLabel")).size(), 1);
    EXPECT_EQ(visible<QLabel>(QStringLiteral("pinLoginSectionLabel"))[0]->text(),
              "Who is signing in?");
    EXPECT_EQ(find<QLabel>(QStringLiteral("pinLoginTitle"))->text(), "Welcome back");
    EXPECT_EQ(find<QLabel>(QStringLiteral("pinLoginFooter"))->text(),
              "To reset your PIN, contact your business owner.");
}

TEST_F(PinLoginTest, WithTwoBusinessesNothingIsChosenUntilTheUserPicksOne) {
    createBusiness(QStringLiteral("First"));
    const StaffEntity second = createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    mountLogin();
    auto* dropdown = find<QComboBox>(QStringLiteral("pinLoginBusinessDropdown"));
    ASSERT_NE(dropdown, nullptr);
    // An index of -1 means that the box has no choice and shows its placeholder.
    EXPECT_EQ(dropdown->currentIndex(), -1);
    EXPECT_EQ(dropdown->placeholderText(), "Select a business");
    EXPECT_TRUE(tiles().isEmpty());
    EXPECT_NE(find(QStringLiteral("pinLoginEmptySection")), nullptr);

    dropdown->setCurrentIndex(1);
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it to act as that user.
    emit dropdown->activated(1);
    pump();
    waitForStaff();
    EXPECT_EQ(screen_->selectedBusinessId(), second.businessId);
    EXPECT_NE(tileOf(QStringLiteral("Bea")), nullptr);
}

// With two businesses the user chooses one in the dropdown, then a member: the digits typed
// next reach the PIN, wherever the focus was when the member was chosen.
TEST_F(PinLoginTest, WithTwoBusinessesTypedDigitsReachThePin) {
    createBusiness(QStringLiteral("First"));
    createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    mountLogin();
    auto* dropdown = find<QComboBox>(QStringLiteral("pinLoginBusinessDropdown"));
    ASSERT_NE(dropdown, nullptr);
    // Goes through the real popup instead of emitting the signal, so that the focus moves as it
    // would for a user.
    QTest::mouseClick(dropdown, Qt::LeftButton);
    pump();
    ASSERT_TRUE(dropdown->view()->isVisible());
    // This highlights the second row in the open list; the Return key then commits it.
    dropdown->view()->setCurrentIndex(dropdown->model()->index(1, 0));
    QTest::keyClick(dropdown->view(), Qt::Key_Return);
    pump();
    waitForStaff();
    ASSERT_EQ(dropdown->currentIndex(), 1);
    QAbstractButton* bea = tileOf(QStringLiteral("Bea"));
    ASSERT_NE(bea, nullptr);
    QTest::mouseClick(bea, Qt::LeftButton);
    pump();
    for (const QChar d : QStringLiteral("12")) {
        // The focused widget is asked for again before each digit, since handling the previous one
        // could have moved the focus. Sending the key to the dots directly would hide a focus that
        // is in the wrong place.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, char(d.toLatin1()));
        pump();
    }
    EXPECT_EQ(screen_->pin(), "12");
}

// A member chosen without a press that moves the focus (assistive technology presses the
// tile; the focus stays in the business dropdown): the digits typed next still reach the PIN.
TEST_F(PinLoginTest, AMemberChosenWhileTheDropdownHoldsTheFocusStillGetsTheDigits) {
    createBusiness(QStringLiteral("First"));
    createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    mountLogin();
    auto* dropdown = find<QComboBox>(QStringLiteral("pinLoginBusinessDropdown"));
    ASSERT_NE(dropdown, nullptr);
    dropdown->setCurrentIndex(1);
    emit dropdown->activated(1);
    pump();
    waitForStaff();
    // Choosing a business may move the focus, so it is put on the dropdown explicitly, and the
    // assertion below confirms the starting point.
    dropdown->setFocus(Qt::OtherFocusReason);
    pump();
    ASSERT_EQ(QApplication::focusWidget(), dropdown);
    QAbstractButton* bea = tileOf(QStringLiteral("Bea"));
    ASSERT_NE(bea, nullptr);
    // click() triggers the button without a mouse press, so no focus change comes from the press
    // itself. The screen has to move the focus when the member is chosen.
    bea->click();
    pump();
    for (const QChar d : QStringLiteral("34")) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, char(d.toLatin1()));
        pump();
    }
    EXPECT_EQ(screen_->pin(), "34");
}

TEST_F(PinLoginTest, AWrongPinClearsTheDotsAndKeepsTheMemberSelected) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"), QStringLiteral("Ada"),
                                             QStringLiteral("4321"));
    mountLogin();
    click(tileOf(QStringLiteral("Ada")));
    EXPECT_EQ(screen_->selectedStaffId(), admin.id);
    EXPECT_EQ(find<QLabel>(QStringLiteral("pinStepName"))->text(), "Ada");
    EXPECT_EQ(find<QLabel>(QStringLiteral("pinStepRole"))->text(), "Admin");
    // Choosing a member moves the focus to the dots, so the keyboard works without another click.
    EXPECT_TRUE(dots()->hasFocus());

    // Four digits are enough to be checked, so the refusal comes from the comparison and not from
    // the length rule.
    typeOnKeypad(QStringLiteral("1111"));
    EXPECT_EQ(dots()->accessibleName(), "PIN entered: 4 of 8 digits");
    unlock();
    EXPECT_EQ(notice(), "Incorrect PIN");
    EXPECT_EQ(screen_->pin(), QString());
    EXPECT_EQ(screen_->selectedStaffId(), admin.id);
    EXPECT_FALSE(signedIn().has_value());

    // Typed without choosing the member again, which works because the selection was kept and the
    // PIN was emptied.
    typeOnKeypad(QStringLiteral("4321"));
    unlock();
    ASSERT_TRUE(signedIn().has_value());
    EXPECT_EQ(signedIn()->id, admin.id);
    EXPECT_EQ(container().read(selectedBusinessIdProvider), admin.businessId);
}

TEST_F(PinLoginTest, TheChecksRunInOrderBeforeAnyVerification) {
    createBusiness(QStringLiteral("First"));
    createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    mountLogin();
    // Nothing is chosen yet, so business, member and PIN are all missing; the notice must name the
    // business first.
    PinLoginScreenTestAccess::login(*screen_);
    EXPECT_EQ(notice(), "Select a business");
    auto* dropdown = find<QComboBox>(QStringLiteral("pinLoginBusinessDropdown"));
    dropdown->setCurrentIndex(0);
    emit dropdown->activated(0);
    waitForStaff();
    // A business is now chosen, which leaves the member as the next thing missing.
    PinLoginScreenTestAccess::login(*screen_);
    EXPECT_EQ(notice(), "Select your account");
    click(tileOf(QStringLiteral("Ada")));
    typeOnKeypad(QStringLiteral("123"));
    // Return on the dots starts the same checks as the button.
    press(dots(), Qt::Key_Return);
    EXPECT_EQ(notice(), "Enter at least 4 digits");
    EXPECT_FALSE(screen_->isBusy());
    // A PIN that is too short stays, so the user can go on typing; a wrong PIN, by contrast, is
    // cleared.
    EXPECT_EQ(screen_->pin(), "123");
}

// The steps run one after another on the same screen, so each expected PIN builds on the one
// before: "1", a letter that changes nothing, then "12", then back to "1" and empty. Backspace on
// an empty PIN and a space leave it empty.
TEST_F(PinLoginTest, KeyboardAndKeypadFollowTheInputRules) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"), QStringLiteral("Ada"),
                                             QStringLiteral("12345678"));
    mountLogin();
    click(tileOf(QStringLiteral("Ada")));
    // One key press: its code, the text that comes with it, and the PIN expected afterwards.
    struct Step {
        int key;
        const char* text;
        const char* pinAfter;
    };
    const Step steps[] = {
        {Qt::Key_1, "1", "1"},        {Qt::Key_A, "a", "1"},    {Qt::Key_2, "2", "12"},
        {Qt::Key_Backspace, "", "1"}, {Qt::Key_Delete, "", ""}, {Qt::Key_Backspace, "", ""},
        {Qt::Key_Space, " ", ""},     {Qt::Key_0, "٣", ""},  // a digit of another script
    };
    for (const Step& step : steps) {
        // The last step sends the key code of 0 with an Arabic-Indic digit as its text, and the
        // PIN must stay empty.
        press(dots(), step.key, QString::fromUtf8(step.text));
        EXPECT_EQ(screen_->pin(), QString::fromUtf8(step.pinAfter)) << step.text;
    }
    // Eight digits from the keyboard and a ninth from the keypad: eight stay, nothing signs in.
    for (const QChar d : QStringLiteral("12345678"))
        press(dots(), Qt::Key_0 + d.digitValue(), QString(d));
    // Comes from the other input path, so the limit of eight has to hold for both together.
    typeOnKeypad(QStringLiteral("9"));
    EXPECT_EQ(screen_->pin(), "12345678");
    EXPECT_EQ(dots()->accessibleName(), "PIN entered: 8 of 8 digits");
    pump();
    // A full PIN must not start a sign-in by itself; it takes Enter or the button.
    EXPECT_FALSE(signedIn().has_value());
    // The numeric keypad's Enter signs in like Enter.
    press(dots(), Qt::Key_Enter);
    ASSERT_TRUE(pumpUntil([&] { return signedIn().has_value(); }));
    EXPECT_EQ(signedIn()->id, admin.id);
}

TEST_F(PinLoginTest, BackAndAnotherBusinessReturnToTheStaffStepWithAnEmptyPin) {
    createBusiness(QStringLiteral("First"));
    createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    mountLogin();
    auto* dropdown = find<QComboBox>(QStringLiteral("pinLoginBusinessDropdown"));
    dropdown->setCurrentIndex(0);
    emit dropdown->activated(0);
    waitForStaff();
    click(tileOf(QStringLiteral("Ada")));
    typeOnKeypad(QStringLiteral("12"));
    // First way back: the button drops both the member and the two digits and shows the tiles
    // again.
    click(find<QAbstractButton>(QStringLiteral("pinLoginBackButton")));
    EXPECT_FALSE(screen_->selectedStaffId().has_value());
    EXPECT_EQ(screen_->pin(), QString());
    EXPECT_FALSE(tiles().isEmpty());

    click(tileOf(QStringLiteral("Ada")));
    typeOnKeypad(QStringLiteral("12"));
    // Second way back: choosing another business in the middle of an entry has the same effect.
    // The tiles then belong to the new business.
    dropdown = find<QComboBox>(QStringLiteral("pinLoginBusinessDropdown"));
    dropdown->setCurrentIndex(1);
    emit dropdown->activated(1);
    waitForStaff();
    EXPECT_FALSE(screen_->selectedStaffId().has_value());
    EXPECT_EQ(screen_->pin(), QString());
    EXPECT_NE(tileOf(QStringLiteral("Bea")), nullptr);
}

// The screen changes its parts in place: a change of the staff list or of the businesses
// while a PIN is typed keeps the keypad, the focus and the digits, and the list of
// businesses is the same control throughout.
TEST_F(PinLoginTest, ListsThatChangeWhileAPinIsTypedKeepTheEntryAndItsFocus) {
    const StaffEntity admin = createBusiness(QStringLiteral("First"));
    createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    mountLogin();
    auto* dropdown = find<QComboBox>(QStringLiteral("pinLoginBusinessDropdown"));
    dropdown->setCurrentIndex(0);
    emit dropdown->activated(0);
    waitForStaff();
    click(tileOf(QStringLiteral("Ada")));
    typeOnKeypad(QStringLiteral("12"));
    // Pointers to the live widgets are kept, so the comparisons below fail if the screen rebuilt
    // them, even with the same names and contents.
    QWidget* entry = dots();
    QPushButton* seven = key(QStringLiteral("7"));
    ASSERT_TRUE(entry->hasFocus());

    // Two changes arrive during the entry: a new member in the chosen business and a freshly read
    // list of businesses.
    addStaff(admin.businessId, QStringLiteral("Cy"), QStringLiteral("5555"), StaffRole::cashier);
    screen_->setBusinesses(businesses());
    pump();
    EXPECT_EQ(dots(), entry);
    EXPECT_EQ(key(QStringLiteral("7")), seven);
    EXPECT_TRUE(entry->hasFocus());
    EXPECT_EQ(find<QComboBox>(QStringLiteral("pinLoginBusinessDropdown")), dropdown);
    // The new digit joins the two typed before, giving "123"; a lost entry would leave just "3".
    typeOnKeypad(QStringLiteral("3"));
    EXPECT_EQ(screen_->pin(), QStringLiteral("123"));
}

TEST_F(PinLoginTest, ABusinessWithoutActiveStaffSaysSo) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"));
    // The administrator is the business's sole member, so deactivating that account leaves a
    // business with no one to offer.
    deactivate(admin);
    mountLogin();
    auto* text = find<QLabel>(QStringLiteral("pinLoginNoActiveStaffText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "No active staff accounts for this business.");
    EXPECT_TRUE(tiles().isEmpty());
}

// The member is deactivated after being chosen, so the PIN step stays open with a placeholder for
// the name and no role.
TEST_F(PinLoginTest, AMemberWhoLeavesTheListShowsAnEllipsisAndCannotSignIn) {
    const StaffEntity admin = createBusiness(QStringLiteral("Corner Shop"), QStringLiteral("Ada"),
                                             QStringLiteral("4321"));
    const StaffEntity clerk = addStaff(admin.businessId, QStringLiteral("Cy"),
                                       QStringLiteral("5555"), StaffRole::cashier);
    mountLogin();
    click(tileOf(QStringLiteral("Cy")));
    deactivate(clerk);
    ASSERT_TRUE(
        pumpUntil([&] { return find<QLabel>(QStringLiteral("pinStepName"))->text() == "…"; }));
    EXPECT_TRUE(visible<QLabel>(QStringLiteral("pinStepRole")).isEmpty());
    // This is the member's correct PIN. The refusal therefore comes from the deactivated account,
    // and the user sees the same notice as for a wrong PIN.
    typeOnKeypad(QStringLiteral("5555"));
    unlock();
    EXPECT_EQ(notice(), "Incorrect PIN");
    EXPECT_FALSE(signedIn().has_value());
}

TEST_F(PinLoginTest, TheSelectionIsCheckedAgainWhenTheBusinessesChange) {
    createBusiness(QStringLiteral("First"));
    createBusiness(QStringLiteral("Second"), QStringLiteral("Bea"));
    createBusiness(QStringLiteral("Third"), QStringLiteral("Cy"));
    const std::vector<BusinessEntity> all = businesses();
    // These references point into all, which is const, so nothing can move the elements while the
    // cases are built. The cases compare IDs and need three different businesses in whatever order
    // they are listed.
    const BusinessEntity& first = all[0];
    const BusinessEntity& second = all[1];
    const BusinessEntity& third = all[2];
    // start is the list the screen opens with, choose the pick made in the dropdown if there is
    // one, next the list that replaces it, and expected the selection afterwards.
    struct Case {
        const char* name;
        std::vector<BusinessEntity> start;
        std::optional<QString> choose;
        std::vector<BusinessEntity> next;
        std::optional<QString> expected;
    };
    // The rules in order: keep a choice that is still listed; otherwise take the sole business;
    // otherwise choose nothing. In the fourth case the first business is chosen and the new list
    // holds the second and third, so the selection is cleared.
    const Case cases[] = {
        {"a listed choice stays", {first, second}, second.id, {first, second, third}, second.id},
        {"without a choice the only business is taken",
         {first, second},
         std::nullopt,
         {second},
         second.id},
        {"a vanished choice gives way to the only one",
         {first, second},
         first.id,
         {second},
         second.id},
        {"a vanished choice among several is cleared",
         {first, second},
         first.id,
         {second, third},
         std::nullopt},
        {"without a choice several stay unchosen",
         {first, second},
         std::nullopt,
         {second, third},
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case starts with a new screen, so no selection carries over from the case before.
        auto* screen = mount(new PinLoginScreen(container(), c.start));
        if (c.choose) {
            auto* dropdown =
                screen->findChild<QComboBox*>(QStringLiteral("pinLoginBusinessDropdown"));
            ASSERT_NE(dropdown, nullptr) << c.name;
            // Rows are looked up by business ID, so the case does not depend on the order in the
            // dropdown.
            const int index = dropdown->findData(*c.choose);
            dropdown->setCurrentIndex(index);
            emit dropdown->activated(index);
        }
        screen->setBusinesses(c.next);
        pump();
        EXPECT_EQ(screen->selectedBusinessId(), c.expected) << c.name;
        auto* dropdown = screen->findChild<QComboBox*>(QStringLiteral("pinLoginBusinessDropdown"));
        // The box may be absent, so it is checked just where it exists. With nothing selected it
        // must show no row, or the user would see a choice the screen does not have.
        if (dropdown != nullptr && !c.expected) {
            EXPECT_EQ(dropdown->currentIndex(), -1) << c.name;
        }
        delete screen;
    }
}

TEST_F(PinLoginTest, WidthsChooseTheLayoutAndTheGridColumns) {
    createBusiness(QStringLiteral("Corner Shop"));
    addStaff(businesses()[0].id, QStringLiteral("Ann"), QStringLiteral("2222"), StaffRole::cashier);
    mountLogin();
    auto* card = find(QStringLiteral("pinLoginCard"));
    auto* brand = find(QStringLiteral("pinLoginBrandPanel"));
    // 899 and 900 are the two sides of the breakpoint: the brand panel appears at 900, and the
    // card's limit grows from 420 to 480.
    resizeWindow(899);
    EXPECT_FALSE(screen_->isWideLayout());
    EXPECT_FALSE(brand->isVisible());
    EXPECT_LE(card->width(), 420);
    resizeWindow(900);
    EXPECT_TRUE(screen_->isWideLayout());
    EXPECT_TRUE(brand->isVisible());
    EXPECT_LE(card->width(), 480);
    // Together with the limit above, this shows that the card really uses the extra room and did
    // not just stay narrow.
    EXPECT_GT(card->width(), 420);

    // Two tiles: side by side from a grid width of 340, stacked below it.
    auto* grid = find(QStringLiteral("staffTileGrid"));
    ASSERT_NE(grid, nullptr);
    for (const auto& [width, columns] : {std::pair{339, 1}, std::pair{340, 2}}) {
        // The grid is resized directly, so its column rule is tested apart from the window's
        // width.
        grid->resize(width, grid->heightForWidth(width));
        pump();
        const QList<QAbstractButton*> t = tiles();
        ASSERT_EQ(t.size(), 2);
        EXPECT_EQ(t[0]->y() == t[1]->y(), columns == 2) << width;
        EXPECT_EQ(t[0]->height(), 76);
        // One row is 76 high. Two stacked rows with a gap of 10 need 76 * 2 + 10 = 162.
        EXPECT_EQ(grid->heightForWidth(width), columns == 2 ? 76 : 76 * 2 + 10) << width;
    }
}

// The card's shadow is painted only inside the card's parent and seen only inside the scroll
// view: it has to fit in both at every width, whichever way the page runs.
TEST_F(PinLoginTest, TheCardsWholeShadowFitsWhereItIsPainted) {
    createBusiness(QStringLiteral("Corner Shop"));
    mountLogin();
    auto* card = find(QStringLiteral("pinLoginCard"));
    auto* content = find(QStringLiteral("pinLoginContent"));
    QWidget* viewport = find<QScrollArea>(QStringLiteral("pinLoginScroll"))->viewport();
    ASSERT_NE(card->graphicsEffect(), nullptr);
    for (const char* code : {"en", "ar"}) {
        const bool arabic = QLatin1String(code) == QLatin1String("ar");
        scope_->setAppLocale(QLocale(QString::fromLatin1(code)));
        // Language and direction are set separately, as changing the app's locale here is not
        // relied on to turn the layout round.
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        for (const int width : {1280, 900, 600, 360}) {
            resizeWindow(width);
            // The effect reports its bounds in the card's own coordinates, and rounding outwards
            // makes sure that no partly covered pixel is left out.
            const QRect shadow =
                card->graphicsEffect()->boundingRectFor(QRectF(card->rect())).toAlignedRect();
            // Without a shadow that reaches past the card, the containment checks below would pass
            // without proving anything.
            ASSERT_GT(shadow.bottom(), card->rect().bottom()) << "the shadow falls below";
            // Moved by the card's position, the shadow is in its parent's coordinates, where
            // painting is clipped.
            EXPECT_TRUE(card->parentWidget()->rect().contains(shadow.translated(card->pos())))
                << code << " " << width;
            // The same shadow in the coordinates of the scrolled content, which can be several
            // parents above the card.
            const QRect seen = shadow.translated(card->mapTo(content, QPoint(0, 0)));
            EXPECT_TRUE(content->rect().contains(seen)) << code << " " << width;
            EXPECT_GE(seen.left(), 0) << code << " " << width;
            // QRect::right() is the last column inside the rectangle, so it has to be less than
            // the width, not equal to it.
            EXPECT_LT(seen.right(), viewport->width()) << code << " " << width;
        }
    }
}

}  // namespace

namespace {

TEST_F(PinLoginTest, AssistiveTechnologyMeetsOneObscuredFieldAndALocalizedDeleteKey) {
    createBusiness(QStringLiteral("Corner Shop"), QStringLiteral("Ada"), QStringLiteral("4321"));
    mountLogin();
    click(tileOf(QStringLiteral("Ada")));
    typeOnKeypad(QStringLiteral("123"));

    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(dots());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->role(), QAccessible::EditableText);
    EXPECT_TRUE(entry->state().passwordEdit);
    EXPECT_TRUE(entry->state().focusable);
    EXPECT_TRUE(entry->state().focused);
    // The dots are not offered as separate children, so a screen reader meets a single field and
    // not eight unnamed parts.
    EXPECT_EQ(entry->childCount(), 0);
    EXPECT_EQ(entry->text(QAccessible::Name), "PIN entered: 3 of 8 digits");
    // Three bullets for three digits: the length can be read out, the PIN cannot.
    EXPECT_EQ(entry->text(QAccessible::Value), QString(3, QChar(0x2022)));  // never the digits

    // The delete key carries the toolkit's own label, in the toolkit's loaded language.
    auto* erase = find<QPushButton>(QStringLiteral("pinKeyBackspace"));
    EXPECT_EQ(erase->accessibleName(), "Delete");
    QTranslator german;
    // Loads Qt's own German catalogue from its translations folder; the test stops here when that
    // is not installed.
    ASSERT_TRUE(german.load(QLocale(QStringLiteral("de")), QStringLiteral("qtbase"),
                            QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&german);
    // Installing a translator posts LanguageChange events. They are delivered at once here, so the
    // label can be read on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(erase->accessibleName(), "Löschen");
    // Removing the translator checks that the label follows the change back, and leaves the
    // application without it for the tests that follow.
    QCoreApplication::removeTranslator(&german);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(erase->accessibleName(), "Delete");
}

TEST_F(PinLoginTest, RightToLeftTheHeaderMirrorsAndTheDotsFillFromTheStart) {
    // Direction and language are set before mounting, so the screen is built right to left from
    // the start.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    scope_->setAppLocale(QLocale(QStringLiteral("ar")));
    createBusiness(QStringLiteral("Corner Shop"), QStringLiteral("Ada Lovelace"),
                   QStringLiteral("4321"));
    mountLogin();
    click(tileOf(QStringLiteral("Ada Lovelace")));
    typeOnKeypad(QStringLiteral("12"));
    pump();
    // The widgets have different parents, so their positions are compared in the screen's
    // coordinates.
    const auto xOf = [this](QWidget* w) { return w->mapTo(screen_, QPoint(0, 0)).x(); };
    auto* name = find<QLabel>(QStringLiteral("pinStepName"));
    // Back button at the right, then the avatar, then the Latin name at the start side.
    EXPECT_GT(xOf(find(QStringLiteral("pinLoginBackButton"))), xOf(name));
    EXPECT_TRUE(name->alignment().testFlag(Qt::AlignRight));
    // Qt swaps left and right alignment in a right-to-left layout. The absolute flag stops that,
    // so AlignRight really means the right side.
    EXPECT_TRUE(name->alignment().testFlag(Qt::AlignAbsolute));

    auto* row = static_cast<pin_login::PinDotsRow*>(dots());
    // Falling x values from dot 0 to dot 7 show that the row fills from right to left.
    EXPECT_GT(row->dotCenter(0).x(), row->dotCenter(1).x());
    EXPECT_GT(row->dotCenter(1).x(), row->dotCenter(7).x());
    // The first filled dot is painted at the right end, once the dots have filled in.
    auto* fill = row->findChild<QVariantAnimation*>();
    ASSERT_NE(fill, nullptr);
    // A dot sampled during the animation could have an in-between colour. The minute is an upper
    // limit; the wait ends as soon as the animation stops.
    ASSERT_TRUE(
        QTest::qWaitFor([fill] { return fill->state() == QAbstractAnimation::Stopped; }, 60000));
    const QImage image = row->grab().toImage();
    const QColor primary = AppTheme::light().colorScheme.primary;
    // With two digits typed, the first dot must show the primary colour at its centre and the
    // eighth must not.
    const QPoint first = row->dotCenter(0).toPoint();
    const QPoint last = row->dotCenter(7).toPoint();
    EXPECT_EQ(QColor(image.pixel(first)).name(), primary.name());
    EXPECT_NE(QColor(image.pixel(last)).name(), primary.name());
    // A picture is saved for viewing by eye when the variable names a folder; no check depends on
    // it.
    if (const QString dir = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR"); !dir.isEmpty())
        window_->grab().save(dir + "/pin_login_ar.png");
}

// In Arabic the business drop-down shows a Latin name at the right, beside its Arabic caption,
// as the fields do; in English at the left.
TEST_F(PinLoginTest, TheBusinessDropDownStartsItsChoiceAtTheStartSide) {
    createBusiness(QStringLiteral("Corner Shop"));
    createBusiness(QStringLiteral("Harbour Café"), QStringLiteral("Bea"));
    // Each direction mounts a new screen, so the dropdown is built under the settings being
    // tested.
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        scope_->setAppLocale(QLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en")));
        mountLogin();
        auto* dropdown = find<QComboBox>(QStringLiteral("pinLoginBusinessDropdown"));
        ASSERT_NE(dropdown, nullptr);
        dropdown->setCurrentIndex(1);
        pump();
        // Finds the first and last column painted in the text colour, which measures where the
        // name really lands and not what alignment was asked for.
        const auto [first, last] =
            inkColumns(renderWidget(dropdown), AppTheme::light().colorScheme.onSurface);
        // A negative column means that no pixel of that colour was found. Without this stop the
        // English check would pass on an empty picture.
        ASSERT_GE(first, 0) << "no text drawn";
        const int middle = dropdown->width() / 2;
        // In Arabic the leftmost ink must lie beyond the middle; in English the rightmost ink must
        // lie before it. Either way the whole name is in its half.
        if (arabic) {
            EXPECT_GT(first, middle);
        } else {
            EXPECT_LT(last, middle);
        }
    }
    // The direction belongs to the whole application, so it is set back for the tests that run
    // after this one.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
