/*
 * Mounts the whole dashboard in a window and checks what a user sees and can click: tiles by role,
 * figures, the debt banner, the business selector, the layout at given widths and the Arabic
 * display. open() builds the screen with destinations that note their name in opened instead of
 * showing a real page, so a click is checked by reading that list. Rows, session, language and
 * clock are mostly set before open(); changes made later reach the screen through announce() or
 * the clock. Geometry is compared in the screen's own coordinates.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "dashboard_fixture.h"
#include "features/business/providers/business_selection_provider.h"
#include "l10n/app_localizations_scope.h"
#include "shared/app_icon.h"
#include "shared/placeholder_page.h"
#include "support/test_clock.h"
#include "support/ui/cut_texts.h"

namespace {

class DashboardScreenTest : public DashboardFixture {
protected:
    DashboardScreen* open(int width = 1280) {
        DashboardDestinations to;
        to.screens[DashboardDestination::printerSettings] = [this](ProviderContainer&,
                                                                   QWidget* parent) {
            opened << QStringLiteral("printer");
            return new QWidget(parent);
        };
        to.salesList = [this](ProviderContainer&, std::vector<SalePaymentStatus> statuses,
                              QWidget* parent) {
            // Notes the statuses the list was asked for, in the order given: partial and unpaid
            // become "sales:partial+unpaid", and a list without a filter becomes "sales:-".
            QStringList texts;
            for (SalePaymentStatus status : statuses) texts << storedText(status);
            opened << QStringLiteral("sales:") +
                          (texts.isEmpty() ? QStringLiteral("-") : texts.join('+'));
            return new QWidget(parent);
        };
        return mount(new DashboardScreen(*container, std::move(to)), width);
    }
    QStringList tileTitles(DashboardScreen* screen) {
        QStringList out;
        for (DashboardTile* tile : screen->tiles()) out << tile->data().title;
        return out;
    }
    // Names of the pages opened so far, in order. It is not cleared between clicks, so a
    // comparison with the whole list also shows that nothing else was opened.
    QStringList opened;
};

TEST_F(DashboardScreenTest, NoBusinessShowsOnlyThePlaceholder) {
    DashboardScreen* screen = open();
    EXPECT_TRUE(screen->isShowingPlaceholder());
    // isVisibleTo() asks whether the widget would show if the screen did, so the answer does not
    // depend on the test window being on display.
    EXPECT_FALSE(screen->statGrid()->isVisibleTo(screen));
}

TEST_F(DashboardScreenTest, ManagerSeesTheirSectionsAndADisabledSelector) {
    addBusiness();
    signIn(addStaff("Ben", StaffRole::manager));
    DashboardScreen* screen = open();
    ASSERT_FALSE(screen->isShowingPlaceholder());
    EXPECT_EQ(screen->sectionTitles(),
              (QStringList{"Sales & payments", "Catalog & Inventory", "App"}));
    EXPECT_EQ(tileTitles(screen),
              (QStringList{"Sales", "Transactions", "Tax & service report", "Business reports",
                           "Expenses", "Products", "Categories", "Restock", "Stock history",
                           "Printer settings", "App settings", "Send feedback", "Privacy Policy"}));
    // A manager still has the selector on the screen's interface but cannot use it, while the
    // button for adding a business is hidden altogether.
    EXPECT_FALSE(screen->businessSelector()->isEnabled());
    EXPECT_FALSE(screen->addBusinessButton()->isVisibleTo(screen));
}

TEST_F(DashboardScreenTest, AdminSeesEveryTileAndThePairingCodeOnlyWhenReal) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    // Sync is switched on from the start, so the missing tile below is due to the code and not to
    // the sync setting.
    exec("UPDATE businesses SET sync_enabled = 1, sync_code = '000000'");
    DashboardScreen* screen = open();
    EXPECT_EQ(screen->sectionTitles(), (QStringList{"Sales & payments", "Catalog & Inventory",
                                                    "Store setup", "Team", "App"}));
    EXPECT_FALSE(tileTitles(screen).contains("Pairing code"));
    EXPECT_TRUE(tileTitles(screen).contains("Delete Account"));
    EXPECT_TRUE(screen->businessSelector()->isEnabled());
    EXPECT_TRUE(screen->addBusinessButton()->isVisibleTo(screen));

    // The spaces around the code are deliberate: the tile must show it trimmed, as 482913.
    exec("UPDATE businesses SET sync_code = ' 482913 '");
    announce();
    // Fetched after announce(), since a list taken earlier would lack the new tile. Keeping it in
    // one variable also makes begin() and end() belong to the same list.
    const QList<DashboardTile*> tiles = screen->tiles();
    auto pairing = std::find_if(tiles.begin(), tiles.end(), [](DashboardTile* t) {
        return t->data().title == QLatin1String("Pairing code");
    });
    ASSERT_NE(pairing, tiles.end());
    EXPECT_EQ((*pairing)->data().subtitle, "482913");
    EXPECT_EQ((*pairing)->data().destination, DashboardDestination::businessSettings);
}

TEST_F(DashboardScreenTest, NobodySignedInGetsOnlyTheRoleFreeTiles) {
    addBusiness();
    DashboardScreen* screen = open();
    EXPECT_EQ(screen->sectionTitles(), (QStringList{"Sales & payments", "App"}));
    // A manager has 13 tiles, four of them in the catalog section. Leaving that section out would
    // give 9, so 8 means that one tile within the remaining two sections depends on the role as
    // well.
    EXPECT_EQ(screen->tiles().size(), 8);
}

TEST_F(DashboardScreenTest, CardsShowTodayAndTheDebtBannerOpensOutstandingSales) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    const QString tea = addProduct("Tea", 250, 100, 3);
    addProduct("Rice", 250, 100, 40);
    DashboardScreen* screen = open();
    EXPECT_EQ(screen->statGrid()->card(0)->valueText(), "0");
    EXPECT_EQ(screen->statGrid()->card(2)->valueText(), "2");
    // Tea with 3 left is the one product low on stock; it also turns the card's accent to warning.
    EXPECT_EQ(screen->statGrid()->card(3)->valueText(), "1");
    EXPECT_EQ(screen->statGrid()->card(3)->accent(), DashboardStatCard::Accent::warning);
    EXPECT_FALSE(screen->debtBanner()->isVisibleTo(screen));

    // A completed sale reaches the cards without any action; one cent owed shows the banner.
    addSale(QDateTime::currentDateTime(), {{tea, 2, 500}}, {{"Cash", 499}}, {},
            QStringLiteral("partial"), 1);
    announce();
    EXPECT_EQ(screen->statGrid()->card(0)->valueText(), "1");
    EXPECT_EQ(screen->statGrid()->card(1)->valueText(), "$5.00");
    ASSERT_TRUE(screen->debtBanner()->isVisibleTo(screen));
    QTest::mouseClick(screen->debtBanner(), Qt::LeftButton);
    // Partly paid and unpaid sales are the ones with money outstanding; the banner must ask for
    // both and leave paid ones out.
    EXPECT_EQ(opened, QStringList{"sales:partial+unpaid"});

    // Lifts both products to 50, so none is low and the accent has to go back to neutral on the
    // open screen.
    exec("UPDATE products SET stock_qty = 50");
    announce();
    EXPECT_EQ(screen->statGrid()->card(3)->accent(), DashboardStatCard::Accent::neutral);
}

// A shop left open over midnight: a test clock a moment before the end of a day.
class DashboardOverMidnightTest : public DashboardScreenTest {
protected:
    // testClock has a default initialiser, so it already exists when this body runs. GoogleTest
    // runs the constructor before SetUp(), so the clock is chosen before any setup there.
    DashboardOverMidnightTest() {
        clock = testClock;
        databaseUsesClock = true;
    }
    std::shared_ptr<TestClock> testClock =
        std::make_shared<TestClock>(QDateTime(QDate(2026, 3, 7), QTime(23, 59, 58)));
};

TEST_F(DashboardOverMidnightTest, TodaysFiguresStartAgainAtTheNextDayWithoutAnyChangeOfData) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    const QString tea = addProduct("Tea", 250, 100, 30);
    // Dated 28 seconds before the clock's 23:59:58, so it belongs to 7 March and counts as today's
    // until midnight.
    addSale(QDateTime(QDate(2026, 3, 7), QTime(23, 59, 30)), {{tea, 2, 500}}, {{"Cash", 500}});
    DashboardScreen* screen = open();
    ASSERT_EQ(screen->statGrid()->card(0)->valueText(), "1");
    EXPECT_EQ(screen->statGrid()->card(1)->valueText(), "$5.00");

    // Nothing is sold or changed; the clock alone passes midnight.
    testClock->set(QDateTime(QDate(2026, 3, 8), QTime(9, 0)));
    // Runs the event loop until the card reads 0 and returns at once when it does; 90 seconds is
    // the upper limit, not the usual duration. The screen's own timers can fire meanwhile.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return screen->statGrid()->card(0)->valueText() == "0"; }, 90'000));
    EXPECT_EQ(screen->statGrid()->card(1)->valueText(), "$0.00");
    // The product count is not a daily figure, so it must survive the change of day.
    EXPECT_EQ(screen->statGrid()->card(2)->valueText(), "1");
}

// The columns follow the card area's width; the grid spans it, and a card is never taller
// than at a grid of 520 (two columns) or 1040 (four).
TEST_F(DashboardScreenTest, StatGridColumnsFollowTheCardAreaWidth) {
    addBusiness();
    DashboardScreen* screen = open();
    DashboardStatGrid* grid = screen->statGrid();
    // The widths sit on both sides of each switch: 599 and 600 for two columns, 899 and 900 for
    // four. The height is 167 at 600 and at 899, and 162 at 1040 and at 2000, so past a limit the
    // cards grow wider but not taller. At 900, below the second limit, four cards are still lower,
    // at 139.
    const struct {
        int width;
        int columns;
        int cardHeight;  // 0: as its content needs
    } cases[] = {{599, 1, 0},   {600, 2, 167},  {899, 2, 167},
                 {900, 4, 139}, {1040, 4, 162}, {2000, 4, 162}};
    for (const auto& c : cases) {
        // Sizes the grid directly instead of the window, so the width under test is exact and free
        // of the page margins. relayout() then applies it at once, without waiting for a layout
        // pass.
        grid->resize(c.width, grid->height());
        grid->relayout();
        EXPECT_EQ(grid->columns(), c.columns) << c.width;
        EXPECT_EQ(grid->gridRect().width(), c.width) << c.width;
        EXPECT_EQ(grid->gridRect().left(), 0) << c.width;
        if (c.cardHeight > 0) EXPECT_EQ(grid->card(0)->height(), c.cardHeight) << c.width;
    }
}

// At the window widths of a laptop the stat cards' row lines up with the sections below it,
// with no empty band at either side.
TEST_F(DashboardScreenTest, StatCardsLineUpWithTheSectionsBelow) {
    addBusiness();
    signIn(addStaff("Ben", StaffRole::admin));
    DashboardScreen* screen = open(1024);
    for (int width : {1024, 1280}) {
        resize(screen, width);
        // The first tile found is enough, because its parent is the widget that holds the
        // sections; that widget's edges are what the cards are measured against.
        auto* tile = screen->findChild<QWidget*>(QStringLiteral("dashboardTile"));
        ASSERT_NE(tile, nullptr);
        QWidget* sections = tile->parentWidget();
        const QRect below(sections->mapTo(screen, QPoint(0, 0)), sections->size());
        // Starts as a null rectangle, which a union ignores, and grows to enclose all four cards.
        // Its left and right edges are then those of the row, whichever cards lie outermost.
        QRect cards;
        for (int i = 0; i < 4; ++i) {
            DashboardStatCard* card = screen->statGrid()->card(i);
            cards |= QRect(card->mapTo(screen, QPoint(0, 0)), card->size());
        }
        EXPECT_EQ(cards.left(), below.left()) << width;
        EXPECT_EQ(cards.right(), below.right()) << width;
    }
}

TEST_F(DashboardScreenTest, TilesPairFromAWindowOf640) {
    addBusiness();
    signIn(addStaff("Ben", StaffRole::manager));
    // Opened one pixel below the limit and then widened, so the same screen has to rearrange its
    // tiles rather than merely choose a layout when built.
    DashboardScreen* screen = open(639);
    EXPECT_EQ(screen->tileColumns(), 1);
    resize(screen, 640);
    EXPECT_EQ(screen->tileColumns(), 2);
    // Five tiles in the first section: two pairs, the last on a row of its own.
    const QList<DashboardTile*> tiles = screen->tiles();
    // Indexes follow the reading order: 0 and 1 share the first row, 2 and 3 the second, and 4 is
    // alone and takes the space of a pair, which makes it wider than 3.
    EXPECT_EQ(tiles[0]->y(), tiles[1]->y());
    EXPECT_EQ(tiles[0]->width(), tiles[1]->width());
    EXPECT_GT(tiles[4]->width(), tiles[3]->width());
}

TEST_F(DashboardScreenTest, TilesOpenTheirScreensOrAPageNamingThem) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    DashboardScreen* screen = open();
    for (DashboardTile* tile : screen->tiles()) {
        if (tile->data().title == QLatin1String("Printer settings")) {
            QTest::mouseClick(tile, Qt::LeftButton);
        }
    }
    EXPECT_EQ(opened, QStringList{"printer"});
    // Counts the placeholder pages already in the window, so the check below is on the one page
    // the click adds and does not depend on how many there were.
    const int before = int(window->findChildren<PlaceholderPage*>().size());
    for (DashboardTile* tile : screen->tiles()) {
        if (tile->data().title == QLatin1String("Business settings")) {
            QTest::mouseClick(tile, Qt::LeftButton);
        }
    }
    // Lets the pending events run, so that the page is in the window before it is counted.
    pump();
    EXPECT_EQ(int(window->findChildren<PlaceholderPage*>().size()), before + 1);
}

TEST_F(DashboardScreenTest, OnlyAnAdminSwitchesTheBusiness) {
    const QString first = addBusiness(QStringLiteral("First"));
    const StaffEntity admin = addStaff("Amina", StaffRole::admin);
    const QString second = addBusiness(QStringLiteral("Second"));
    business = first;
    signIn(admin);
    DashboardScreen* screen = open();
    QComboBox* selector = screen->businessSelector();
    ASSERT_EQ(selector->count(), 2);
    EXPECT_EQ(selector->currentText(), "First");
    selector->setCurrentIndex(1);
    // Qt sends activated() when a user picks an entry, not when setCurrentIndex() is called, so
    // the test has to emit it. Setting the index first leaves the box in the state a real choice
    // would.
    emit selector->activated(1);
    settle();
    // Reads the provider and not just the box: the choice must change the business for the whole
    // container, and the selector must still show it after the refresh.
    EXPECT_EQ(container->read(effectiveBusinessIdProvider), second);
    EXPECT_EQ(screen->businessSelector()->currentText(), "Second");
}

}  // namespace

namespace {

// The side a label shows its text on: a label without an absolute alignment aligns by the
// direction of its own text.
Qt::Alignment sideOf(const QLabel* label) {
    // Masks out the vertical flags, so that a label centred vertically can still be compared with
    // plain AlignRight.
    const Qt::Alignment sides = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter;
    const Qt::Alignment a = label->alignment();
    if (a & Qt::AlignAbsolute) return a & sides;
    // For right-to-left text Qt swaps left and right; for other text it keeps them. A label
    // aligned left with the text "$5.00" therefore gives left even in a mirrored window, and the
    // test would catch it. A label with no horizontal flag counts as aligned left before the swap.
    return QStyle::visualAlignment(
               label->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, a) &
           sides;
}

// In an Arabic window every text of the dashboard starts at the right, Latin ones too: the
// display name under the title, the figures, the debt amount, the pairing code under its
// tile's title; the banner's chevron points on.
TEST_F(DashboardScreenTest, ArabicTextsAndFiguresStartAtTheRight) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    exec("UPDATE businesses SET sync_enabled = 1, sync_code = 'K7QX2MZP9A'");
    const QString tea = addProduct("Tea", 250, 100, 3);
    // 100 of 500 is paid, so 400 is owed and the banner with its amount is there to be checked.
    addSale(QDateTime::currentDateTime().addSecs(-60), {{tea, 2, 500}}, {{"Cash", 100}}, {},
            QStringLiteral("partial"), 400);
    announce();
    // Language and direction are set on the window before open(), so the screen is built with both
    // in force. The scope gets the window as its parent and is not deleted here.
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    DashboardScreen* screen = open();
    ASSERT_TRUE(screen->debtBanner()->isVisibleTo(screen));
    const Qt::Alignment right = Qt::AlignRight;
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        // Hidden and empty labels show no text, and a label with a pixmap shows a picture, so none
        // of them has a side to check.
        if (!label->isVisibleTo(screen) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        if (label->alignment() & Qt::AlignHCenter) continue;  // centred on purpose
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(sideOf(label), right) << label->objectName().toStdString();
    }
    // The loop above passes silently over labels that are hidden, empty or centred. These two are
    // looked up by name so that the figure and the debt amount cannot drop out of the check that
    // way.
    for (const char* name : {"dashboardStatValue", "dashboardDebtAmount"}) {
        auto* label = screen->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(sideOf(label), right) << name;
    }
    for (AppIconWidget* chevron : screen->findChildren<AppIconWidget*>("endChevron")) {
        EXPECT_TRUE(chevron->isDrawnMirrored());
    }
}

// The Arabic fallback font draws hamza and other marks past the line it declares; the stat
// captions and the section subtitles keep them whole.
TEST_F(DashboardScreenTest, ArabicMarksAboveAndBelowTheLettersAreNotCutOff) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    DashboardScreen* screen = open();
    // Makes sure the sections are there; on a bare placeholder page the search for cut letters
    // could come back empty without having examined them.
    ASSERT_NE(screen->findChild<QWidget*>(QStringLiteral("dashboardSectionHeading")), nullptr);
    EXPECT_EQ(lettersCutAtTopOrBottom(screen), QStringList());
}

// Without a debt the stat cards are followed by the sections' own gap of 28, not 16 more.
TEST_F(DashboardScreenTest, NoDebtLeavesTheSectionGapAlone) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    DashboardScreen* screen = open();
    ASSERT_FALSE(screen->debtBanner()->isVisibleTo(screen));
    auto* heading = screen->findChild<QWidget*>(QStringLiteral("dashboardSectionHeading"));
    ASSERT_NE(heading, nullptr);
    // Maps the point at the grid's full height, which is the first row below it, so subtracting it
    // from the heading's top gives the exact gap: 28, where a leftover banner spacing of 16 would
    // make it 44.
    const int statsBottom =
        screen->statGrid()->mapTo(screen, QPoint(0, screen->statGrid()->height())).y();
    EXPECT_EQ(heading->mapTo(screen, QPoint(0, 0)).y() - statsBottom, 28);
}

}  // namespace
