/*
 * Drives the business-wide and the per-product stock history screens through their widgets and
 * checks what they list, sum up, export and lay out. A test fills the database with setUpShop,
 * which also signs in a manager, then mounts a screen, clicks pills or calls its methods, and
 * reads the cards, summary and filter chips back. Exports end up in the fixture's fake share
 * service or print dialog, where their bytes and text can be opened. The language tests build a
 * new window for each case and change the application's layout direction, so they set it back to
 * left-to-right at the end.
 */
#include <QComboBox>
#include <QScrollArea>
#include <QToolButton>

#include "core/csv/export_stamp.h"
#include "core/utils/sale_id_display.h"
#include "features/inventory/presentation/product_stock_history_screen.h"
#include "features/inventory/presentation/stock_adjustment_history_screen.h"
#include "features/inventory/presentation/stock_history_widgets.h"
#include "l10n/app_localizations_scope.h"
#include "shared/management_page.h"
#include "shared/pill_chip.h"
#include "stock_fixture.h"
#include "support/python_csv.h"
#include "support/ui/cut_texts.h"
#include "support/ui/poppler.h"
#include "support/ui/widget_pixels.h"

namespace {

class StockHistoryScreensTest : public StockScreenFixture {
protected:
    void SetUp() override {
        StockScreenFixture::SetUp();
        // Pill labels and row dates such as "Mar 9" are compared in US English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // A shop with a week of movements around kNow.
    void setUpShop() {
        addBusiness("Corner Shop");
        ada = addStaff("Ada", StaffRole::manager);
        signIn(ada);
        milk = addProduct("Milk", 20);
        fee = addProduct("Delivery fee", 0, true, true);
        // This id is never inserted as a product, so its movement looks like one of a deleted
        // product.
        gone = generateUuid();
        // Three movements fall today, at 09:00, 08:00 and 07:00. The service fee moved on 9 March,
        // and the last row, 40 days back, is reached by the 90-day range but not by today's. The
        // padded note shows later which outputs trim it.
        addMove(milk, 5, "purchase", kNow.addSecs(-3600), ada.id, QStringLiteral("  crate  "));
        addMove(milk, -3, "damaged", kNow.addSecs(-7200), std::nullopt);
        addMove(gone, -1, "theft", kNow.addSecs(-10800), QStringLiteral("deactivated-user-0042"));
        addMove(fee, -1, "pos_sale", kNow.addDays(-3), std::nullopt);
        addMove(milk, 2, "correction_add", kNow.addDays(-40), std::nullopt);
    }
    StockAdjustmentHistoryScreen* openBusinessHistory(int width = 1280) {
        return mount(new StockAdjustmentHistoryScreen(*container), width);
    }
    // The cards are read in display order, so comparisons cover sorting too.
    QStringList titles(StockHistoryCardList* list) {
        QStringList out;
        for (StockHistoryCard* card : list->cards()) out << card->content().title;
        return out;
    }
    QStringList quantities(StockHistoryCardList* list) {
        QStringList out;
        for (StockHistoryCard* card : list->cards()) out << card->content().quantity;
        return out;
    }
    StaffEntity ada;
    QString milk, fee, gone;
};

TEST_F(StockHistoryScreensTest, TheBusinessHistoryIsForManagersAndOpensOnToday) {
    setUpShop();
    StockAdjustmentHistoryScreen* screen = openBusinessHistory();
    EXPECT_EQ(screen->mode(), "content");
    EXPECT_TRUE(screen->isTwoColumns());
    EXPECT_EQ(screen->list()->columns(), 2);
    EXPECT_EQ(screen->list()->cards().first()->height(), 141);
    // The unknown product still gets a card, titled with the display form of its id.
    EXPECT_EQ(titles(screen->list()),
              QStringList({"Milk", "Milk", "Product #" + formatSaleIdForDisplay(gone)}));
    EXPECT_EQ(quantities(screen->list()), QStringList({"+5", "-3", "-1"}));
    const StockHistoryCardContent first = screen->list()->cards().first()->content();
    EXPECT_EQ(first.note, "crate");
    EXPECT_EQ(first.details.last().second, "Ada");
    EXPECT_EQ(screen->list()->cards().last()->content().details.last().second,
              "Staff #" + formatSaleIdForDisplay("deactivated-user-0042"));
    // The values are records, added, removed and net: +5 is one addition, -3 and -1 are two
    // removals, and the sum is +1.
    EXPECT_EQ(screen->summary()->values(), QStringList({"3", "1", "2", "+1"}));
    EXPECT_EQ(screen->listHeading(), "3 matching records");
    EXPECT_EQ(screen->activeFilterTexts(), QStringList({"Showing default history view (today)."}));
    QStringList choices;
    for (int i = 0; i < screen->productBox()->count(); ++i)
        choices << screen->productBox()->itemText(i);
    EXPECT_EQ(choices, QStringList({"All products", "Milk"})) << "no services among the choices";

    // The screen stays open while the user changes, so access must be checked again on each
    // sign-in and not just when it is built.
    signIn(addStaff("Cass", StaffRole::cashier, "5555"));
    EXPECT_EQ(screen->mode(), "restricted");
    EXPECT_EQ(shownText(screen, "stockHistoryRestrictedTitle"), "Access restricted");
    notifierOf(*container, authSessionProvider).logout().waitForFinished();
    settle();
    EXPECT_EQ(screen->mode(), "restricted") << "nobody signed in has no access either";
    // Called directly, as no button is needed to reach it: without access nothing may be shared.
    screen->exportAs(StockHistoryExportFormat::csv);
    EXPECT_TRUE(share.shared.isEmpty());
}

TEST_F(StockHistoryScreensTest, TheBusinessHistoryFiltersChipsAndCustomRange) {
    setUpShop();
    StockAdjustmentHistoryScreen* screen = openBusinessHistory(900);
    EXPECT_FALSE(screen->isTwoColumns());
    // Looks the entry up by its stored code, which does not change with the language.
    screen->reasonBox()->setCurrentIndex(screen->reasonBox()->findData("purchase"));
    // Index 1 is the "Added" pill. The +2 correction stays out because the range is still today.
    screen->directionPills()[1]->click();
    EXPECT_EQ(quantities(screen->list()), QStringList({"+5"}));
    EXPECT_EQ(screen->activeFilterTexts(),
              QStringList({"Why?: Purchase / delivery", "Change type: Added"}));
    // The first chip belongs to the reason; closing it must clear that filter.
    screen->activeFilterCloseButtons().first()->click();
    settle();
    EXPECT_FALSE(screen->filter().reasonCode);
    screen->setDirection(StockHistoryDirection::stockOut);
    // Index 3 is the last 90 days. With only removals shown, the service fee's -1 joins today's -3
    // and -1.
    screen->rangePills()[3]->click();
    EXPECT_EQ(quantities(screen->list()), QStringList({"-3", "-1", "-1"}));
    screen->productBox()->setCurrentIndex(1);
    EXPECT_EQ(quantities(screen->list()), QStringList({"-3"}));
    EXPECT_EQ(screen->activeFilterTexts(),
              QStringList({"Product: Milk", "Change type: Removed", "Range: Last 90 days"}));

    screen->resetFilters();
    // A range of a single day, which must still cover that whole day: the fee moved at 10:00 on 9
    // March.
    pickerAnswer = StockHistoryDays{QDate(2026, 3, 9), QDate(2026, 3, 9)};
    screen->rangePills()[4]->click();
    // No custom days had been chosen yet, so the picker opens on the default seven days ending
    // today.
    EXPECT_EQ(pickerOpenedWith->first, QDate(2026, 3, 6));
    EXPECT_EQ(pickerOpenedWith->last, QDate(2026, 3, 12));
    EXPECT_EQ(titles(screen->list()), QStringList({"Delivery fee"}))
        << "movements of services are listed under all products";
    EXPECT_EQ(screen->rangePills()[4]->text(), QString::fromUtf8("Mar 9 – Mar 9"));
    // Closing the range chip returns the range to today but keeps the chosen days, so the custom
    // pill still shows them.
    screen->activeFilterCloseButtons().last()->click();
    settle();
    EXPECT_EQ(screen->filter().range, StockHistoryRange::today);
    EXPECT_EQ(screen->rangePills()[4]->text(), QString::fromUtf8("Mar 9 – Mar 9"));
    // An empty answer acts as a cancelled picker. Only resetFilters, below, makes the pill forget
    // its days.
    pickerAnswer.reset();
    screen->rangePills()[4]->click();
    EXPECT_EQ(screen->filter().range, StockHistoryRange::today) << "cancelling keeps the range";
    screen->resetFilters();
    EXPECT_EQ(screen->rangePills()[4]->text(), "Custom");
    // No movement has this reason. Exporting the empty list must give a notice and share nothing.
    screen->setReasonFilter(QStringLiteral("expired"));
    EXPECT_EQ(screen->listHeading(), "No matching records");
    screen->exportAs(StockHistoryExportFormat::pdf);
    EXPECT_EQ(notice(), "No rows to export for selected filters.");
    EXPECT_TRUE(share.shared.isEmpty());
}

TEST_F(StockHistoryScreensTest, TheBusinessHistoryExportsWhatTheListShows) {
    setUpShop();
    StockAdjustmentHistoryScreen* screen = openBusinessHistory();
    screen->exportAs(StockHistoryExportFormat::csv);
    settle();
    ASSERT_EQ(share.shared.size(), 1);
    // The stamp in the name comes from the fixture's clock, 12 March 2026 at 10:00:00.
    EXPECT_EQ(share.shared[0].name, "stock_adjustment_history_20260312_100000.csv");
    EXPECT_EQ(share.shared[0].subject, QString::fromUtf8("Stock history · Export"));
    const QList<QStringList> rows = readCsvWithPython(share.shared[0].bytes);
    // Five rows up to the column names, three movements, a blank row, the summary title, its
    // column names and four values make 15, so the net is at index 14.
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[1], QStringList({"Business", "Corner Shop"}));
    EXPECT_EQ(rows[5], QStringList({formatExportDate(kNow.addSecs(-3600)), "Milk",
                                    "Purchase / delivery", "5", "Ada", "crate"}));
    // The CSV writes "Product" and "Staff" without the "#" that the cards put before the id.
    EXPECT_EQ(rows[7][1], "Product " + formatSaleIdForDisplay(gone));
    EXPECT_EQ(rows[7][4], "Staff " + formatSaleIdForDisplay("deactivated-user-0042"));
    EXPECT_EQ(rows[14], QStringList({"Net units", "1"}));

    screen->exportAs(StockHistoryExportFormat::pdf);
    // The PDF is waited for with an event loop that runs until the second share arrives, so the
    // checks after it do not depend on how long that takes.
    EXPECT_TRUE(pumpUntil([&] { return share.shared.size() == 2; }));
    ASSERT_EQ(share.shared.size(), 2);
    EXPECT_EQ(share.shared[1].name, "stock_adjustment_history_20260312_100000.pdf");
    const QString text = PopplerReader(share.shared[1].bytes).text();
    EXPECT_TRUE(text.contains("Stock adjustment history - Corner Shop"));
    EXPECT_TRUE(text.contains("Generated 2026-03-12 10:00 | 3 records"));
    EXPECT_TRUE(text.contains("+5"));

    // The notice capitalises the thrown message and closes it with a full stop.
    share.fail = [] { throw PlainException("disk full"); };
    screen->exportAs(StockHistoryExportFormat::csv);
    settle();
    EXPECT_EQ(notice(), "Could not export CSV: Disk full.");
}

TEST_F(StockHistoryScreensTest, AProductHistoryFiltersSumsUpAndExports) {
    setUpShop();
    // The screen takes the product as an entity from its caller, so the test fills in only the id,
    // business and name.
    ProductEntity product;
    product.id = milk;
    product.businessId = business;
    product.name = QStringLiteral("Milk");
    auto* screen = new ProductStockHistoryScreen(*container, product);
    // 719 and 720 sit on either side of the width where the side column appears.
    mount(screen, 719);
    EXPECT_EQ(screen->mode(), "content");
    EXPECT_FALSE(screen->isTwoColumns());
    EXPECT_EQ(screen->page()->title(), "Stock history");
    // All movements here belong to one product, so the cards are titled by reason instead of by
    // product name.
    EXPECT_EQ(titles(screen->list()), QStringList({"Purchase / delivery", "Damaged / waste"}))
        << "on opening only today's movements";
    // Two of today's movements are of milk: 5 - 3 = +2.
    EXPECT_EQ(screen->summary()->values(), QStringList({"2", "1", "1", "+2"}));
    resize(screen, 720);
    EXPECT_TRUE(screen->isTwoColumns());
    screen->rangePills()[3]->click();
    screen->directionPills()[1]->click();
    EXPECT_EQ(quantities(screen->list()), QStringList({"+5", "+2"}));
    // Back to today, so the exports below hold two movements and not the 90-day selection.
    screen->resetFilters();

    screen->exportAs(StockHistoryExportFormat::csv);
    settle();
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_EQ(share.shared[0].name, "stock_history_" + milk + "_20260312_100000.csv");
    EXPECT_EQ(share.shared[0].subject, QString::fromUtf8("Stock history · Export"));
    const QList<QStringList> rows = readCsvWithPython(share.shared[0].bytes);
    // The product line, the column names and two movements.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringList({"Product", "Milk"}));
    // The note keeps its outer spaces in this export, while the business CSV trims them.
    EXPECT_EQ(rows[2], QStringList({stockHistoryRowDate(kNow.addSecs(-3600)), "5",
                                    "Purchase / delivery", "Ada", "  crate  "}));
    // Checked on the raw bytes because the parsed rows no longer show that every cell was quoted.
    EXPECT_TRUE(share.shared[0].bytes.startsWith("\"Product\",\"Milk\"\n\"Date\""));

    // This screen sends its PDF to the print dialog and not to sharing, so the fake printer holds
    // the document and the test renders it itself.
    screen->exportAs(StockHistoryExportFormat::pdf);
    ASSERT_EQ(printer->printed.size(), 1);
    const QString text = PopplerReader(renderPdfExport(printer->printed[0])).text();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Stock history · Milk")));
    EXPECT_TRUE(text.contains("Generated 2026-03-12 10:00 | 2 records"));

    // Failures are reported with the export notices, not dropped.
    printer->fail = [] { throw PlainException("no printer"); };
    screen->exportAs(StockHistoryExportFormat::pdf);
    EXPECT_EQ(notice(), "Could not export PDF: No printer.");
    share.fail = [] { throw PlainException("disk full"); };
    screen->exportAs(StockHistoryExportFormat::csv);
    settle();
    EXPECT_EQ(notice(), "Could not export CSV: Disk full.");
}

TEST_F(StockHistoryScreensTest, AProductHistoryListTakesAllOfItsColumnWhenWide) {
    setUpShop();
    ProductEntity product;
    product.id = milk;
    product.businessId = business;
    product.name = QStringLiteral("Milk");
    auto* screen = mount(new ProductStockHistoryScreen(*container, product), 1280);
    ASSERT_TRUE(screen->isTwoColumns());
    settle();
    // Beside the 280 side column and 16 apart, the list fills the rest inside the 20 margins.
    auto* scroll = screen->findChild<QScrollArea*>("productStockHistoryContent");
    // Measured on the viewport, because a scroll bar could take part of the screen's width. A
    // viewport of 1280 would leave 1280 - 40 - 280 - 16 = 944.
    const int room = scroll->viewport()->width() - 2 * 20 - 280 - 16;
    EXPECT_EQ(screen->sideColumn()->width(), 280);
    EXPECT_EQ(screen->list()->width(), room);
    EXPECT_EQ(screen->list()->columns(), 2);
    const QList<StockHistoryCard*> cards = screen->list()->cards();
    ASSERT_EQ(cards.size(), 2);
    // Two cards and the gap of 10 between them fill the list; one pixel is allowed for an odd
    // width that cannot be halved. With 944 each card is 467 wide.
    EXPECT_NEAR(cards[0]->width() + 10 + cards[1]->width(), room, 1);
    EXPECT_EQ(cards[0]->height(), 132);
}

// The first and last columns of `image` where anything but its top-left pixel's colour is.
std::pair<int, int> drawnColumns(const QImage& image) {
    // The top-left pixel must be background and the image must not be empty. If nothing else is
    // drawn, the result is {-1, -1}, which the caller tests for.
    const QRgb ground = image.pixel(0, 0);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == ground) continue;
            if (first < 0) first = x;
            last = x;
            // One differing pixel is enough to count the column, so the rest of it is skipped.
            break;
        }
    }
    return {first, last};
}

// A card's Latin date starts at the right in Arabic, beside the Arabic around it, and at the
// left in English.
TEST_F(StockHistoryScreensTest, ACardsDateStartsAtTheLayoutsStartSide) {
    const ScopedAppTheme theme;
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        StockHistoryCard card(AppTheme::light());
        // Set on the card alone, so the application's direction stays as it was for other tests.
        card.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        card.resize(420, 132);
        StockHistoryCardContent content;
        content.title = QStringLiteral("Milk");
        content.quantity = QStringLiteral("+5");
        content.date = QStringLiteral("Dec 20, 2026 09:15");
        content.note = QStringLiteral("crate");
        card.show(content);
        // The qualified call is needed because the card's own show, which takes the content, hides
        // the one inherited from QWidget.
        card.QWidget::show();
        // Lets the pending layout run, so the label has its final width before it is rendered.
        QCoreApplication::processEvents();
        for (const char* name : {"stockHistoryCardDate"}) {
            auto* label = card.findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            const auto [first, last] = drawnColumns(renderWidget(label));
            ASSERT_GE(first, 0) << name << ": nothing drawn";
            // The date is much narrower than its label, so its side can be told by the middle: in
            // Arabic even the first drawn column lies right of it, and in English even the last
            // lies left.
            const int middle = label->width() / 2;
            if (arabic) {
                EXPECT_GT(first, middle) << name;
            } else {
                EXPECT_LT(last, middle) << name;
            }
        }
    }
}

TEST_F(StockHistoryScreensTest, AProductWithoutMovementsShowsTheEmptyPanel) {
    setUpShop();
    ProductEntity product;
    // The product exists but has no journal rows; its stock of 1 alone must not produce a card.
    product.id = addProduct("Salt", 1);
    product.businessId = business;
    product.name = QStringLiteral("Salt");
    auto* screen = mount(new ProductStockHistoryScreen(*container, product));
    EXPECT_EQ(screen->mode(), "empty");
    EXPECT_EQ(shownText(screen, "productStockHistoryEmptyText"),
              "Manual stock corrections will appear here.");
}

}  // namespace

// Both histories keep every text whole at the usual widths in English, Arabic and German: the
// reset button beside the filters title in the 280 px side column, the pills, and the
// summary's labels, however long a word the language has for them.
TEST_F(StockHistoryScreensTest, NoTextIsCutAtAnyWidthOrLanguage) {
    const ScopedAppTheme theme;
    setUpShop();
    ProductEntity product;
    product.id = milk;
    product.businessId = business;
    product.name = QStringLiteral("Milk");
    for (const char* language : {"en", "ar", "de"}) {
        for (const int width : {1280, 900, 480}) {
            for (const bool ofProduct : {true, false}) {
                // Replacing the window destroys the previous one with its screen, so no language
                // or size carries over to the next of the 18 cases.
                window = std::make_unique<QWidget>();
                auto* scope = new AppLocalizationsScope({QLocale(QString::fromLatin1(language))},
                                                        window.get());
                // This applies to the whole application and not just to this window, hence the
                // reset after the loops.
                QGuiApplication::setLayoutDirection(scope->locale().textDirection());
                // The two screens are of different types, and the conditional needs one common
                // pointer type; casting one branch to QWidget* lets the other convert to it.
                QWidget* screen =
                    ofProduct
                        ? static_cast<QWidget*>(mount(
                              new ProductStockHistoryScreen(*container, product, window.get()),
                              width))
                        : mount(new StockAdjustmentHistoryScreen(*container, window.get()), width);
                settle();
                // Comparing with an empty list, instead of testing for emptiness, makes a failure
                // print the texts that were cut.
                EXPECT_EQ(cutTexts(screen), QStringList())
                    << language << " at " << width << (ofProduct ? " product" : " business");
            }
        }
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// In the 280 px side column the direction pills of a product's history keep their whole labels
// side by side or on a second line, never over each other, in every language.
TEST_F(StockHistoryScreensTest, TheDirectionPillsOfAProductHistoryNeverOverlap) {
    const ScopedAppTheme theme;
    setUpShop();
    ProductEntity product;
    product.id = milk;
    product.businessId = business;
    product.name = QStringLiteral("Milk");
    for (const char* language : {"en", "ar", "de"}) {
        window = std::make_unique<QWidget>();
        auto* scope =
            new AppLocalizationsScope({QLocale(QString::fromLatin1(language))}, window.get());
        QGuiApplication::setLayoutDirection(scope->locale().textDirection());
        auto* screen =
            mount(new ProductStockHistoryScreen(*container, product, window.get()), 1280);
        settle();
        const QList<PillChip*> pills = screen->directionPills();
        ASSERT_EQ(pills.size(), 3);
        // Maps a widget into the screen's coordinates, since the pills and the filter card can
        // have different parents and their own positions would not compare.
        const auto inScreen = [screen](const QWidget* w) {
            return QRect(w->mapTo(screen, QPoint()), w->size());
        };
        const QRect card = inScreen(screen->findChild<QWidget*>("stockHistoryFilters"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(card.contains(inScreen(pills[i]))) << language << " " << i;
            // A pill at least as wide as its size hint has room for its whole label; one squeezed
            // to fit the column would fail here.
            EXPECT_GE(pills[i]->width(), pills[i]->sizeHint().width()) << language << " " << i;
            // Starting at i + 1 compares each pair once: 0-1, 0-2 and 1-2. Pills that merely touch
            // do not count as intersecting.
            for (int j = i + 1; j < 3; ++j)
                EXPECT_FALSE(inScreen(pills[i]).intersects(inScreen(pills[j])))
                    << language << " " << i << " and " << j;
        }
    }
    // The layout direction would otherwise outlive this test and reach later ones in the same
    // process.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
