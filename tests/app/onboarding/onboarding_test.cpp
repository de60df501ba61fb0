/*
 * Takes the first-run wizard from its welcome page to a stored business with its administrator
 * signed in, and checks its layouts, page slides, theme, languages and keyboard focus on the way.
 * The fixture mounts the wizard at a chosen width and gives it a callback that signs the new
 * administrator in. Tests walk pages 0 to 3 with the primary button, then look at widgets by
 * object name, at the repositories and at the session. Slide duration and layout direction hold
 * for the whole application, so whoever changes them sets them back. Tests that mount in a loop
 * delete the wizard and pump between passes, so that a lookup by name cannot meet widgets of the
 * last pass.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "app/auth/signin_fixture.h"
#include "features/business/presentation/onboarding/first_business_onboarding_screen.h"
#include "features/business/presentation/onboarding/onboarding_mobile_header.h"
#include "features/business/providers/business_selection_provider.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "support/ui/widget_pixels.h"
#include "ui/theme/app_theme_provider.h"
#include "ui/theme/apply_app_theme.h"

namespace {

class OnboardingTest : public SignInFixture {
protected:
    // Pages change at once, so the tests need no waiting; one test slides on purpose.
    void SetUp() override {
        SignInFixture::SetUp();
        // The duration is a static setting and not one of a single wizard, so it can be set before
        // any is mounted.
        FirstBusinessOnboardingScreen::setPageSlideDurationMs(0);
    }
    void TearDown() override {
        // The static value would outlive this fixture and reach tests that run later in the same
        // program. The 350 is written out because the earlier value is not read anywhere, so it
        // has to follow the wizard's own default.
        FirstBusinessOnboardingScreen::setPageSlideDurationMs(350);
        SignInFixture::TearDown();
    }
    // The width picks the layout: 1000 and 1100 give the wide one, 899 and below as used here the
    // narrow one. The window is resized first, so the wizard is mounted at its final width.
    FirstBusinessOnboardingScreen* mountWizard(int width = 1100) {
        resizeWindow(width);
        wizard_ =
            mount(new FirstBusinessOnboardingScreen(container(), [this](const StaffEntity& admin) {
                return notifierOf(container(), authSessionProvider).login(admin);
            }));
        return wizard_;
    }
    QPushButton* primary() const {
        return find<QPushButton>(QStringLiteral("onboardingPrimaryButton"));
    }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(QString::fromLatin1(name)); }
    // On pages 0 to 2 this asks for the next page. On page 3 the same button submits the form.
    void next() { click(primary()); }
    // Starts on the welcome page and ends on the last one with its fields filled, without
    // submitting. The test presses next() itself, so it can look at the page before and after.
    void fillAll(const QString& business, const QString& admin, const QString& pin,
                 const QString& confirm) {
        next();
        field("onboardingBusinessName")->setText(business);
        // A blank name would be refused on page 1, so the step is not tried. The page index then
        // stays at 1 and the line below does nothing either.
        if (wizard_->pageIndex() == 1 && !business.trimmed().isEmpty()) next();
        if (wizard_->pageIndex() == 2) next();
        field("onboardingAdminName")->setText(admin);
        field("onboardingPin")->setText(pin);
        field("onboardingConfirmPin")->setText(confirm);
    }
    std::vector<BusinessEntity> businesses() {
        return await(container().read(businessRepositoryProvider)->listAll());
    }

    // Tests that mount several times delete the wizard through this pointer. It is then stale
    // until the next mountWizard() sets it again.
    FirstBusinessOnboardingScreen* wizard_ = nullptr;
};

TEST_F(OnboardingTest, ABlankBusinessNameCannotLeaveItsPage) {
    mountWizard();
    next();
    EXPECT_EQ(wizard_->pageIndex(), 1);
    // Spaces alone must be refused like an empty field, so the name is judged after trimming.
    field("onboardingBusinessName")->setText(QStringLiteral("   "));
    next();
    EXPECT_EQ(wizard_->pageIndex(), 1);
    auto* error = find<QLabel>(QStringLiteral("onboardingBusinessNameError"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Enter a name");
    field("onboardingBusinessName")->setText(QStringLiteral("Corner Shop"));
    next();
    EXPECT_EQ(wizard_->pageIndex(), 2);
}

// Each step with fields starts in its first, so the first letters typed land there; the
// name warning goes as soon as a name is typed; from Confirm PIN, Tab reaches Create, and
// Enter on it creates the business, as Space does.
TEST_F(OnboardingTest, StepsStartInTheirFirstFieldAndTheKeysWalkOnToCreate) {
    // One width for each layout, since the two arrange the wizard's buttons differently.
    for (const int width : {1100, 600}) {
        SCOPED_TRACE(width);
        mountWizard(width);
        // Keyboard focus exists only in an active window. Without this the hasFocus() checks would
        // fail and focusWidget() could be null.
        QApplication::setActiveWindow(window_.get());
        next();
        ASSERT_EQ(wizard_->pageIndex(), 1);
        EXPECT_TRUE(field("onboardingBusinessName")->hasFocus());
        next();  // blank: the warning
        auto* error = find<QLabel>(QStringLiteral("onboardingBusinessNameError"));
        ASSERT_TRUE(error->isVisible());
        // The keys go to whichever widget has the focus and not to a named field, so the text
        // arrives only if the focus really is where it should be.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Corner Shop"));
        EXPECT_EQ(field("onboardingBusinessName")->text(), "Corner Shop");
        EXPECT_FALSE(error->isVisible()) << "the warning goes with the first letter";
        next();
        ASSERT_EQ(wizard_->pageIndex(), 2);
        EXPECT_TRUE(field("onboardingPhone")->hasFocus());
        next();
        ASSERT_EQ(wizard_->pageIndex(), 3);
        EXPECT_TRUE(field("onboardingAdminName")->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ada"));
        // The PINs are set directly, as only the way on from Confirm PIN is of interest here.
        field("onboardingPin")->setText(QStringLiteral("1234"));
        field("onboardingConfirmPin")->setText(QStringLiteral("1234"));
        field("onboardingConfirmPin")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), primary());
        // Both passes share one database. Only the second creates a business, so the count can be
        // compared with exactly 1.
        if (width == 600) {
            QTest::keyClick(primary(), Qt::Key_Return);
            EXPECT_TRUE(pumpUntil([&] { return businesses().size() == 1; }));
        }
        delete wizard_;
        pump();
    }
}

TEST_F(OnboardingTest, TheSubmitChecksRunInOrderAndWriteNothingWhenOneFails) {
    struct Case {
        const char* admin;
        const char* pin;
        const char* confirm;
        const char* notice;
    };
    // The first case breaks every rule at once and must report the name, which shows that the name
    // is checked first. In the second the PINs match but have three digits. In the third the PIN
    // is long enough and only the repeat differs. The last shows that two empty PINs do not pass
    // because they are equal.
    const Case cases[] = {
        {"  ", "12", "99", "Enter your name as administrator"},
        {"Ada", "123", "123", "PIN must be 4-8 digits"},
        {"Ada", "1234", "12345", "PINs do not match"},
        {"Ada", "", "", "PIN must be 4-8 digits"},
    };
    for (const Case& c : cases) {
        // A new wizard for each case, so no text or page is left over from the one before.
        mountWizard();
        fillAll(QStringLiteral("Corner Shop"), QString::fromUtf8(c.admin), QString::fromUtf8(c.pin),
                QString::fromUtf8(c.confirm));
        ASSERT_EQ(wizard_->pageIndex(), 3);
        next();
        EXPECT_EQ(notice(), c.notice) << c.notice;
        EXPECT_EQ(wizard_->pageIndex(), 3);
        // A refused PIN stays in its field, to be corrected and not typed anew.
        EXPECT_EQ(field("onboardingPin")->text(), QString::fromUtf8(c.pin));
        delete wizard_;
        pump();
    }
    // Asked once after all the cases: none of the refused forms may have left a business or a
    // session behind.
    EXPECT_TRUE(businesses().empty());
    EXPECT_FALSE(signedIn().has_value());
}

TEST_F(OnboardingTest, PinFieldsTakeDigitsOnlyAndAtMostEight) {
    mountWizard();
    for (const char* name : {"onboardingPin", "onboardingConfirmPin"}) {
        QLineEdit* pin = field(name);
        // Each text is set whole, as a paste would be, and is cleaned instead of refused: "12ab34"
        // leaves 1234, and nine digits lose the last one.
        const std::pair<const char*, const char*> cases[] = {
            {"12ab34", "1234"}, {"123456789", "12345678"}, {"abc", ""}, {"1 2-3", "123"},
            {"١٢٣٤", ""},  // digits of another script are no PIN digits here
        };
        for (const auto& [typed, kept] : cases) {
            pin->setText(QString::fromUtf8(typed));
            EXPECT_EQ(pin->text(), QString::fromUtf8(kept)) << name << " " << typed;
        }
    }
    // Each eye shows and hides its own field.
    QLineEdit* pin = field("onboardingPin");
    QLineEdit* confirm = field("onboardingConfirmPin");
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    // The eye is an action owned by its field, so it is looked up there. Triggering it does the
    // same as a click on it.
    pin->findChild<QAction*>(QStringLiteral("onboardingPinVisibility"))->trigger();
    EXPECT_EQ(pin->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
    // After these two lines the fields stand the other way round, the PIN hidden and its repeat
    // shown. One switch shared by both could not give this mix and the one before it.
    confirm->findChild<QAction*>(QStringLiteral("onboardingConfirmPinVisibility"))->trigger();
    pin->findChild<QAction*>(QStringLiteral("onboardingPinVisibility"))->trigger();
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirm->echoMode(), QLineEdit::Normal);
}

TEST_F(OnboardingTest, TheFirstBusinessIsStoredWithTheDefaultsAndItsAdminSignedIn) {
    mountWizard();
    // The spaces around both names are there to be trimmed before storing. Eight digits are the
    // longest PIN the form accepts.
    fillAll(QStringLiteral("  Corner Shop "), QStringLiteral(" Ada "), QStringLiteral("12345678"),
            QStringLiteral("12345678"));
    next();
    // The administrator's session needs the business it belongs to, so once it is there the stored
    // business can be read.
    ASSERT_TRUE(pumpUntil([&] { return signedIn().has_value(); }));
    const std::vector<BusinessEntity> stored = businesses();
    ASSERT_EQ(stored.size(), 1u);
    const BusinessEntity& b = stored[0];
    EXPECT_EQ(b.name, "Corner Shop");
    EXPECT_FALSE(b.phone.has_value());  // empty fields are stored as none, not as empty text
    EXPECT_FALSE(b.address.has_value());
    // Nothing was chosen on the way through the pages, so these are the values a person gets who
    // changes nothing. A change to the wizard's defaults has to be made here too.
    EXPECT_EQ(b.currency, "USD");
    EXPECT_TRUE(b.blockSaleWhenOutOfStock);
    EXPECT_FALSE(b.allowCreditSales);
    EXPECT_FALSE(b.discountEnabled);
    EXPECT_EQ(b.discountMode, DiscountMode::seller);
    EXPECT_EQ(b.discountValue, 0);
    EXPECT_EQ(b.taxPercent, 0);
    EXPECT_EQ(b.serviceChargePercent, 0);
    EXPECT_EQ(b.minStockQuantityAlert, 10);
    EXPECT_FALSE(b.syncEnabled);
    EXPECT_EQ(signedIn()->displayName, "Ada");
    EXPECT_EQ(signedIn()->role, StaffRole::admin);
    EXPECT_EQ(signedIn()->businessId, b.id);
    // The new business is also the selected one, without anybody choosing it.
    EXPECT_EQ(container().read(selectedBusinessIdProvider), b.id);
    // The PIN chosen here is the administrator's PIN.
    EXPECT_TRUE(await(container()
                          .read(staffRepositoryProvider)
                          ->verifyPin(b.id, QStringLiteral("12345678"), signedIn()->id))
                    .has_value());
}

TEST_F(OnboardingTest, ChoicesAndTextsSurviveMovingBackAndForthAndAChangeOfLayout) {
    // Starts narrow and is widened halfway, so that texts entered in one layout are submitted from
    // the other.
    mountWizard(700);
    EXPECT_FALSE(wizard_->isWideLayout());
    next();
    field("onboardingBusinessName")->setText(QStringLiteral("Corner Shop"));
    auto* currency = find<QComboBox>(QStringLiteral("onboardingCurrency"));
    // Fixed on purpose: a currency added to the list or taken from it shows up here.
    EXPECT_EQ(currency->count(), 54);
    EXPECT_EQ(currency->currentText(), "USD");
    currency->setCurrentIndex(currency->findText(QStringLiteral("NGN")));
    // QComboBox emits activated only when a person picks an entry and not for setCurrentIndex, so
    // the test sends the signal itself.
    emit currency->activated(currency->currentIndex());
    next();
    field("onboardingPhone")->setText(QStringLiteral("+234 1 555"));
    find<QPlainTextEdit>(QStringLiteral("onboardingAddress"))
        ->setPlainText(QStringLiteral("1 Road\nLagos"));
    find<QCheckBox>(QStringLiteral("onboardingStockSwitch"))->setChecked(false);
    // Goes back from page 2 to page 1 with its texts already entered. They must still be there
    // when the form is submitted at the end.
    click(find<QToolButton>(QStringLiteral("onboardingHeaderBack")));
    EXPECT_EQ(wizard_->pageIndex(), 1);
    resizeWindow(1000);
    EXPECT_TRUE(wizard_->isWideLayout());
    EXPECT_EQ(wizard_->pageIndex(), 1);
    EXPECT_EQ(field("onboardingBusinessName")->text(), "Corner Shop");
    EXPECT_EQ(wizard_->currency(), "NGN");
    // From page 1 over page 2 to page 3. Page 2 is passed without touching it, so what is stored
    // from it was typed before the change of layout.
    next();
    next();
    field("onboardingAdminName")->setText(QStringLiteral("Ada"));
    field("onboardingPin")->setText(QStringLiteral("4444"));
    field("onboardingConfirmPin")->setText(QStringLiteral("4444"));
    next();
    ASSERT_TRUE(pumpUntil([&] { return signedIn().has_value(); }));
    // The stored record and not the screen shows that every choice survived: currency, phone, both
    // lines of the address and the switch turned off.
    const BusinessEntity b = businesses().at(0);
    EXPECT_EQ(b.currency, "NGN");
    EXPECT_EQ(b.phone, "+234 1 555");
    EXPECT_EQ(b.address, "1 Road\nLagos");
    EXPECT_FALSE(b.blockSaleWhenOutOfStock);
}

TEST_F(OnboardingTest, WideAndNarrowLayoutsPlaceTheRestoreEntriesDifferently) {
    // The widgets of both layouts exist at any width and are only shown or hidden. That is why the
    // entries of the other layout can be found and asked whether they are visible.
    mountWizard(1000);
    EXPECT_TRUE(find(QStringLiteral("onboardingWelcomeRestore"))->isVisible());
    EXPECT_EQ(find<QLabel>(QStringLiteral("onboardingAlreadyHaveBusiness"))->text().trimmed(),
              "Already have a business?");
    EXPECT_FALSE(find(QStringLiteral("onboardingJoinButton"))->isVisible());
    EXPECT_EQ(primary()->text(), "Get started");
    EXPECT_FALSE(find(QStringLiteral("onboardingSidebarBack"))->isVisible());

    // Just below the width at which the wizard turns wide, and on the same wizard, so the change
    // happens while it is open.
    resizeWindow(899);
    EXPECT_FALSE(wizard_->isWideLayout());
    EXPECT_FALSE(find(QStringLiteral("onboardingWelcomeRestore"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("onboardingJoinButton"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("onboardingRecoveryButton"))->isVisible());
    EXPECT_EQ(find<QPushButton>(QStringLiteral("onboardingJoinButton"))->text(),
              "Join existing business");
    auto* back = find<QToolButton>(QStringLiteral("onboardingHeaderBack"));
    EXPECT_FALSE(back->isEnabled());  // there, invisible, and does nothing on the first page
    EXPECT_EQ(find<QLabel>(QStringLiteral("onboardingStepText"))->text(), "Step 1 of 4");

    // The narrow layout's join entry asks for the pairing code as well.
    click(find<QPushButton>(QStringLiteral("onboardingJoinButton")));
    auto* joinDialog = find<QDialog>(QStringLiteral("joinCodeDialog"));
    ASSERT_NE(joinDialog, nullptr);
    click(find<QPushButton>(QStringLiteral("joinCodeDialogCancel")));
    EXPECT_TRUE(notice().isEmpty());
    EXPECT_EQ(wizard_->pageIndex(), 0);

    next();
    field("onboardingBusinessName")->setText(QStringLiteral("Shop"));
    next();
    next();
    EXPECT_EQ(find<QLabel>(QStringLiteral("onboardingStepText"))->text(), "Step 4 of 4");
    // The ampersand doubled, so that the button shows it instead of taking it as a shortcut.
    EXPECT_EQ(primary()->text(), "Create business && sign in");
    EXPECT_TRUE(primary()->shortcut().isEmpty());
    // The same button that did nothing on the first page now has a page to go back to.
    EXPECT_TRUE(back->isEnabled());
    // The restore entries belong to the start of the wizard and are gone by the last page.
    EXPECT_FALSE(find(QStringLiteral("onboardingJoinButton"))->isVisible());
}

TEST_F(OnboardingTest, TheAdministratorSubtitleAndPhoneHintReadTheSameInEveryLanguage) {
    mountWizard();
    for (const char* code : {"en", "ar", "de", "fr"}) {
        // The pump lets the wizard take up the new language before its texts are read.
        scope_->setAppLocale(QLocale(QString::fromLatin1(code)));
        pump();
        EXPECT_EQ(field("onboardingPhone")->placeholderText(), "+1 555 000 1234") << code;
        // Several pages have a subtitle under this one object name, so all of them are searched
        // and a single match is enough.
        bool found = false;
        for (QLabel* label :
             window_->findChildren<QLabel*>(QStringLiteral("onboardingPageSubtitle"))) {
            found |=
                label->text() == "You'll use this name and PIN to sign in. Add more staff later.";
        }
        EXPECT_TRUE(found) << code;
    }
    // The counterpart to the loop: texts that stay the same would also be seen if the wizard
    // ignored the switch, so a text that follows the language is checked too.
    scope_->setAppLocale(QLocale(QStringLiteral("de")));
    pump();
    EXPECT_EQ(primary()->text(), scope_->texts().getStarted());
}

}  // namespace

namespace {

TEST_F(OnboardingTest, PagesSlideTowardsTheStartGoingOnAndBackTheOtherWay) {
    // Long enough that the slide is still running when the test looks for it.
    FirstBusinessOnboardingScreen::setPageSlideDurationMs(10000);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QApplication::setLayoutDirection(direction);
        mountWizard(700);
        auto* pages = find<QStackedWidget>(QStringLiteral("onboardingPages"));
        next();
        // The wizard is on the next page at once; a picture of both slides over it.
        EXPECT_EQ(wizard_->pageIndex(), 1);
        EXPECT_EQ(pages->currentIndex(), 1);
        // The sliding picture is a child widget laid over the stack, which has already changed its
        // page underneath. It has to cover the whole stack, or parts of the new page would show
        // too early.
        QWidget* slide = pages->findChild<QWidget*>(QStringLiteral("pageSlide"));
        ASSERT_NE(slide, nullptr);
        EXPECT_TRUE(slide->isVisible());
        EXPECT_EQ(slide->geometry(), pages->rect());
        // The slide is still running here, so the wizard is also deleted in the middle of one.
        delete wizard_;
        pump();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);

    // Short slides end by themselves and leave the page as it is.
    FirstBusinessOnboardingScreen::setPageSlideDurationMs(30);
    mountWizard(700);
    next();
    auto* pages = find<QStackedWidget>(QStringLiteral("onboardingPages"));
    // Waits until the overlay is deleted and not just hidden. A hidden one would still be found by
    // name.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pages->findChild<QWidget*>(QStringLiteral("pageSlide")) == nullptr; }, 3000));
    click(find<QToolButton>(QStringLiteral("onboardingHeaderBack")));
    EXPECT_EQ(wizard_->pageIndex(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pages->findChild<QWidget*>(QStringLiteral("pageSlide")) == nullptr; }, 3000));
    // The overlay going away must not change the page: the stack stays where the click put it.
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST_F(OnboardingTest, TheAddressBoxShowsBothOfItsLines) {
    mountWizard(700);
    next();
    field("onboardingBusinessName")->setText(QStringLiteral("Corner Shop"));
    next();
    auto* address = find<QPlainTextEdit>(QStringLiteral("onboardingAddress"));
    address->setPlainText(QStringLiteral("12 Market Street\nSpringfield"));
    pump();
    // A QPlainTextEdit's document gives its height in lines and not in pixels, so it is multiplied
    // by the line spacing: 2 lines of 18 pixels need 36. Rounding up keeps a fraction of a pixel
    // from being lost.
    const int needed =
        int(std::ceil(address->document()->size().height() * address->fontMetrics().lineSpacing()));
    // Two lines fit without scrolling.
    EXPECT_LE(needed, address->viewport()->height());
    EXPECT_EQ(address->verticalScrollBar()->maximum(), 0);
}

TEST_F(OnboardingTest, TheStepDotsRunFromTheStartSide) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QApplication::setLayoutDirection(direction);
        mountWizard(700);
        auto* dots = find(QStringLiteral("onboardingStepDots"));
        const QImage image = dots->grab().toImage();
        // The current (first) step is the long bar at the start side.
        const QColor primary = AppTheme::light().colorScheme.primary;
        // Three pixels in from the start side. From the right that is width - 4, as the last
        // column is width - 1: for a width of 100, columns 3 and 96.
        const int startX = direction == Qt::LeftToRight ? 3 : dots->width() - 4;
        EXPECT_EQ(QColor(image.pixel(startX, 4)).name(), primary.name()) << int(direction);
        delete wizard_;
        pump();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// The wizard and its pages show the theme of their container, which need not be the one the
// application was given last.
TEST_F(OnboardingTest, TheWizardShowsTheThemeOfItsContainer) {
    const AppTheme dark = AppTheme::dark();
    // If both themes had the same primary colour, the checks below would pass whichever one was
    // painted.
    ASSERT_NE(hex(dark.colorScheme.primary), hex(AppTheme::light().colorScheme.primary));
    // Set in the container only and before mounting; the application itself is not given the dark
    // theme.
    notifierOf(container(), appThemeProvider).set(dark);
    mountWizard(700);
    auto* dots = find(QStringLiteral("onboardingStepDots"));
    EXPECT_EQ(hex(pixelAt(dots, QPoint(3, 4))), hex(dark.colorScheme.primary));
    auto* intro = find<QLabel>(QStringLiteral("onboardingWelcomeIntro"));
    EXPECT_EQ(hex(intro->palette().color(QPalette::WindowText)), hex(toneColor(Tone::muted, dark)));
    // The currency note sits on page 1, so this also covers a page that was not the first one
    // shown.
    next();
    auto* note = find(QStringLiteral("onboardingCurrencyNote"));
    auto* noteIcon = note->findChild<AppIconWidget*>();
    ASSERT_NE(noteIcon, nullptr);
    EXPECT_EQ(hex(noteIcon->color()), hex(dark.colorScheme.primary));
}

// The wizard's own chrome paints with the theme its container holds now, so it follows a switch
// while it is open.
TEST_F(OnboardingTest, TheStepDotsFollowAThemeSwitch) {
    mountWizard(700);
    auto* dots = find(QStringLiteral("onboardingStepDots"));
    // Dark comes first because the container starts with the light theme, so each pass is a real
    // change. The pixel is read straight after the switch, with no pump between.
    for (const AppTheme& theme : {AppTheme::dark(), AppTheme::light()}) {
        notifierOf(container(), appThemeProvider).set(theme);
        EXPECT_EQ(hex(pixelAt(dots, QPoint(3, 4))), hex(theme.colorScheme.primary));
    }
}

// Going on a step moves the step dots' lengths and colours over 300 ms and fades the header's
// back button in over 200 ms: neither shows its new look at once, both end in it, and neither
// the dots, the button nor the header change size meanwhile.
TEST_F(OnboardingTest, TheNarrowHeaderMovesIntoTheNextStepWithoutChangingSize) {
    using onboarding::StepDots;
    mountWizard(700);
    auto* dots = dynamic_cast<StepDots*>(find(QStringLiteral("onboardingStepDots")));
    ASSERT_NE(dots, nullptr);
    auto* header =
        dynamic_cast<onboarding::MobileHeader*>(find(QStringLiteral("onboardingMobileHeader")));
    ASSERT_NE(header, nullptr);
    auto* back = find<QToolButton>(QStringLiteral("onboardingHeaderBack"));
    // The starting look is read only once the window is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(header->window()));
    // On the first page the back button is fully transparent but keeps its place, so its size can
    // be compared before and after.
    EXPECT_EQ(header->backOpacity(), 0.0);
    EXPECT_EQ(dots->barLength(0), StepDots::kLong);
    // Taken before the step; sameSizes compares against these during the movement and after it.
    const QSize sizes[] = {dots->size(), back->size(), header->size()};
    auto sameSizes = [&] {
        return dots->size() == sizes[0] && back->size() == sizes[1] && header->size() == sizes[2];
    };

    next();
    ASSERT_EQ(wizard_->pageIndex(), 1);
    // Read straight after the click: the new step's bar has not reached its full length, the old
    // one has not shrunk to its end, and the button is not yet opaque.
    EXPECT_LT(dots->barLength(1), StepDots::kLong) << "not at once";
    EXPECT_GT(dots->barLength(0), StepDots::kShort) << "not at once";
    EXPECT_LT(header->backOpacity(), 1.0) << "not at once";
    bool keptSizes = true;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Compared on each poll and not only at the end, so a size that changes during the
            // movement and comes back can be noticed as well.
            keptSizes &= sameSizes();
            return dots->barLength(1) == StepDots::kLong &&
                   dots->barLength(0) == StepDots::kShort && header->backOpacity() == 1.0;
        },
        60000));
    EXPECT_TRUE(keptSizes && sameSizes()) << "the header moved its layout";
    const AppColorScheme& scheme = AppTheme::light().colorScheme;
    const QImage image = dots->grab().toImage();
    // The first bar is short by now, so the second starts at kShort + kGap. Fourteen pixels
    // further lies inside the long bar.
    EXPECT_EQ(hex(QColor(image.pixel(StepDots::kShort + StepDots::kGap + 14, 4))),
              hex(scheme.primary));
    // The last, later step: short, in the outline colour.
    const int lastBar = 2 * (StepDots::kShort + StepDots::kGap) + StepDots::kLong + StepDots::kGap;
    EXPECT_EQ(hex(QColor(image.pixel(lastBar + 4, 4))), hex(scheme.outline));
}

// In the wide layout's step list a name sits beside its circle, and the product's name above
// them starts where the Arabic subtitle does.
TEST_F(OnboardingTest, TheSidebarsTextsStartFromTheStartSide) {
    for (const char* code : {"en", "ar"}) {
        const bool rtl = QLatin1String(code) == QLatin1String("ar");
        // Language and layout direction are two separate settings, and both are in place before
        // the wizard is mounted.
        scope_->setAppLocale(QLocale(QString::fromLatin1(code)));
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        mountWizard(1100);
        auto* name = find<QLabel>(QStringLiteral("onboardingProductName"));
        // A label lines its text up by the text's own direction: a Latin name needs a side.
        EXPECT_EQ(name->alignment() & (Qt::AlignLeft | Qt::AlignRight),
                  rtl ? Qt::AlignRight : Qt::AlignLeft)
            << code;

        QWidget* step = find(QStringLiteral("onboardingSidebarStep"));
        // The current step's highlight fades in: the picture is taken once every step is still.
        ASSERT_TRUE(QTest::qWaitFor(
            [step] {
                const auto fades = step->parentWidget()->findChildren<QVariantAnimation*>();
                // The list must not be empty, because all_of is true for an empty one and the wait
                // would then end before any fade exists.
                return step->property("stepState").isValid() && !fades.isEmpty() &&
                       std::all_of(fades.begin(), fades.end(), [](QVariantAnimation* fade) {
                           return fade->state() == QAbstractAnimation::Stopped;
                       });
            },
            60000));
        // On the sidebar's gradient, which the step itself does not paint.
        const QImage image = step->parentWidget()->grab(step->geometry()).toImage();
        // White text on the gradient, left of or right of the 28-pixel circle at the start.
        const int circleLeft = rtl ? step->width() - 36 : 8;
        // Start values for "nothing found": any bright column lowers the first and raises the
        // second, and a last still at -1 means that no text was painted.
        int first = step->width();
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            // Leaves out the circle with a small margin, columns 6 to 38 from the left, since
            // bright pixels in it would be taken for the name.
            if (x >= circleLeft - 2 && x <= circleLeft + 30) continue;
            for (int y = 0; y < image.height(); ++y) {
                if (QColor(image.pixel(x, y)).red() > 200) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        ASSERT_GE(last, 0) << code << ": the step shows its name";
        if (rtl) {
            // Only the side next to the circle is measured, with 24 pixels allowed between: in a
            // step 200 wide the Arabic name must reach beyond column 140, and the English one must
            // begin before column 60.
            EXPECT_GT(last, circleLeft - 24) << "the name ends beside the circle";
        } else {
            EXPECT_LT(first, circleLeft + 28 + 24) << "the name starts beside the circle";
        }
        delete wizard_;
        pump();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// On the last page Tab goes round the fields and the buttons, each showing its focus; the
// scrolling page around the fields is no stop of its own, which would show nothing.
TEST_F(OnboardingTest, EveryTabStopOfTheLastPageIsAControlThatShowsItsFocus) {
    mountWizard(1100);
    next();
    field("onboardingBusinessName")->setText(QStringLiteral("Shop"));
    next();
    next();
    ASSERT_EQ(wizard_->pageIndex(), 3);
    // Focus is given with the reason Tab would give, so the walk starts as if the keyboard had led
    // here.
    field("onboardingAdminName")->setFocus(Qt::TabFocusReason);
    pump();
    QStringList stops;
    // The walk normally ends when a name comes up a second time. The limit of 12 ends it too if
    // the round never closes.
    for (int i = 0; i < 12; ++i) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        const QString name = at->objectName();
        // Stops are told apart by object name alone, so controls on this page need names of their
        // own: a second one without a name would end the walk early.
        if (stops.contains(name)) break;
        stops << name;
        EXPECT_TRUE(qobject_cast<QLineEdit*>(at) || qobject_cast<QAbstractButton*>(at) ||
                    qobject_cast<QPlainTextEdit*>(at))
            << "a stop that shows no focus: " << at->metaObject()->className() << "#"
            << name.toStdString();
        QTest::keyClick(at, Qt::Key_Tab);
        pump();
    }
    // Shows that the walk left the fields and came to the buttons, and did not merely circle among
    // the first few stops.
    EXPECT_TRUE(stops.contains(QStringLiteral("onboardingPrimaryButton")))
        << stops.join(QLatin1Char(' ')).toStdString();
}

}  // namespace

// The pages sit in a rounded card: a page that fills its own background paints square corners
// over it (a scroll area turns its content's background on when it takes the content).
TEST_F(OnboardingTest, ThePagesLeaveTheRoundedCardToShowThrough) {
    mountWizard(1100);
    auto* pages = find<QStackedWidget>(QStringLiteral("onboardingPages"));
    ASSERT_EQ(pages->count(), 4);
    for (int i = 0; i < pages->count(); ++i) {
        // Each page has to be a scroll area, as the checks below look at its inner parts.
        auto* page = qobject_cast<QScrollArea*>(pages->widget(i));
        ASSERT_NE(page, nullptr) << i;
        // Both layers are checked, since either the content or the viewport behind it would cover
        // the corners. As taking the content turns its filling on, turning it off has an effect
        // only after setWidget.
        EXPECT_FALSE(page->widget()->autoFillBackground()) << page->objectName().toStdString();
        EXPECT_FALSE(page->viewport()->autoFillBackground()) << page->objectName().toStdString();
    }
}
