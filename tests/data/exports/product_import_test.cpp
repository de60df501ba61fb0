#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <thread>

#include "core/utils/when_finished.h"
#include "features/products/domain/csv/product_csv_file.h"
#include "features/products/domain/csv/product_stock_export.h"
#include "features/sales/data/repositories/sales_repository_impl.h"
#include "import_fixture.h"
#include "support/temp_dir.h"

void PrintTo(const ProductCsvImportSummary& s, std::ostream* os) {
    *os << s.created << " created, " << s.updated << " updated, " << s.skipped << " skipped";
}

namespace {

ProductCsvImportSummary counts(qint64 created, qint64 updated, qint64 skipped) {
    ProductCsvImportSummary s;
    s.created = created;
    s.updated = updated;
    s.skipped = skipped;
    return s;
}

}  // namespace

TEST_F(ImportFixture, TheUnchangedTemplateCreatesItsTwoProductsInGeneral) {
    addCategory("Drinks");
    EXPECT_EQ(import(productCsvTemplate().toUtf8()), counts(2, 0, 0));

    EXPECT_EQ(t.count("SELECT COUNT(*) FROM categories WHERE name = 'General' AND "
                      "icon_name = 'restaurant'"),
              1);
    const ProductEntity sample = named("Sample Product");
    EXPECT_EQ(categoryName(sample.categoryId), "General");
    EXPECT_EQ(sample.stockQty, 25);
    EXPECT_EQ(sample.price, 100);
    EXPECT_EQ(sample.costPrice, 60);
    EXPECT_EQ(sample.description, "Simple product description");
    EXPECT_FALSE(sample.sku) << "the template's SKU is not read";
    EXPECT_TRUE(sample.isAvailable && sample.tracksStock && !sample.isService);
    EXPECT_EQ(sample.createdAt, now);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM stock_adjustments WHERE product_id = ? AND "
                      "quantity_delta = 25 AND reason_code = 'initial_stock' AND note = 'CSV "
                      "import' AND user_id IS NULL",
                      {sample.id}),
              1);

    const ProductEntity service = named("Service Item");
    EXPECT_EQ(categoryName(service.categoryId), "General") << "no category named Services";
    EXPECT_TRUE(service.isService);
    EXPECT_EQ(service.stockQty, 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM stock_adjustments"), 1);
}

TEST_F(ImportFixture, FindsHeadersByTheirAliasesAfterAByteOrderMark) {
    const QString hot = addCategory("Hot  Drinks");
    EXPECT_EQ(import("\xEF\xBB\xBF Name ,PRICE,Cost Price,Stock,isservice,Category\n"
                     "Tea,2.5,1.25,4,no,  hot drinks\n"
                     "Cake,3,,,,\n"),
              counts(2, 0, 0));
    const ProductEntity tea = named("Tea");
    EXPECT_EQ(tea.costPrice, 1.25);
    EXPECT_EQ(tea.stockQty, 4);
    EXPECT_EQ(tea.categoryId, hot) << "category names compare normalised";
    const ProductEntity cake = named("Cake");
    EXPECT_EQ(cake.costPrice, 3) << "no cost: the price";
    EXPECT_EQ(cake.stockQty, 0);
    EXPECT_EQ(categoryName(cake.categoryId), "General");
}

TEST_F(ImportFixture, ANameAndPriceFileCreatesPlainProducts) {
    EXPECT_EQ(import("name,price\nA,1\nB,2.75\n"), counts(2, 0, 0));
    for (const ProductEntity& p : list()) {
        EXPECT_EQ(p.costPrice, p.price);
        EXPECT_FALSE(p.description);
        EXPECT_FALSE(p.barcode);
        EXPECT_FALSE(p.isService);
        EXPECT_EQ(p.stockQty, 0);
        EXPECT_EQ(categoryName(p.categoryId), "General");
    }
}

TEST_F(ImportFixture, AnUpdateRewritesTheFileFieldsAndKeepsTheRest) {
    const QString drinks = addCategory("Drinks");
    ProductEntity p;
    p.name = "Old";
    p.description = "Old text";
    p.price = 9;
    p.costPrice = 4;
    p.stockQty = 7;
    p.sku = "SKU-9";
    p.barcode = "B-1";
    p.image = "images/old.jpg";
    p.categoryId = drinks;
    p.isAvailable = false;
    p.createdAt = now.addDays(-10);
    p.updatedAt = now.addDays(-10);
    p = addProduct(p);
    ProductEntity stale = p;
    stale.stockQty = 1;  // the screen's list was read before a sale took stock

    EXPECT_EQ(
        import(("id,name,description,price,cost_price,is_service,barcode,category,stock_qty\n" +
                p.id + ",New,,3.5,,true,,,99\n")
                   .toUtf8(),
               {stale}),
        counts(0, 1, 0));
    const ProductEntity after = named("New");
    EXPECT_EQ(after.id, p.id);
    EXPECT_FALSE(after.description) << "an empty cell clears it";
    EXPECT_EQ(after.price, 3.5);
    EXPECT_EQ(after.costPrice, 4) << "an empty cost keeps it";
    EXPECT_EQ(after.barcode, "B-1") << "an empty barcode keeps it";
    EXPECT_EQ(categoryName(after.categoryId), "General") << "an empty category moves it";
    EXPECT_TRUE(after.isService);
    EXPECT_FALSE(after.tracksStock) << "a tracked product that became a service";
    EXPECT_EQ(after.stockQty, 7) << "the stock as stored, not the screen's older copy";
    EXPECT_EQ(after.sku, "SKU-9");
    EXPECT_EQ(after.image, "images/old.jpg");
    EXPECT_FALSE(after.isAvailable);
    EXPECT_EQ(after.createdAt, now.addDays(-10));
    EXPECT_EQ(after.updatedAt, now);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM stock_adjustments"), 0);
}

TEST_F(ImportFixture, AFileWithoutAServiceColumnKeepsServiceAndTrackingSettings) {
    ProductEntity service;
    service.name = "Haircut";
    service.isService = true;
    service.tracksStock = false;
    service = addProduct(service);
    ProductEntity tracked;
    tracked.name = "Shampoo";
    tracked = addProduct(tracked);

    EXPECT_EQ(
        import(("id,name,price\n" + service.id + ",Haircut,20\n" + tracked.id + ",Shampoo,5\n")
                   .toUtf8(),
               list()),
        counts(0, 2, 0));
    EXPECT_TRUE(named("Haircut").isService);
    EXPECT_FALSE(named("Haircut").tracksStock);
    EXPECT_FALSE(named("Shampoo").isService);
    EXPECT_TRUE(named("Shampoo").tracksStock);

    EXPECT_EQ(
        import(("id,name,price,is_service\n" + service.id + ",Haircut,20,\n").toUtf8(), list()),
        counts(0, 1, 0));
    EXPECT_FALSE(named("Haircut").isService) << "an empty cell in the column reads as no";
    EXPECT_FALSE(named("Haircut").tracksStock) << "untracked stays untracked";
}

TEST_F(ImportFixture, CountsSkippedRowsAndPassesOverBlankAndCommentRows) {
    EXPECT_EQ(import("name,price,cost_price,stock_qty\n"
                     "# a comment\n"
                     ",1\n"
                     "Free,,\n"
                     "Bad,abc\n"
                     "Quoted,\"1,200\"\n"
                     "Split,1,200\n"
                     "\n"
                     " , ,\n"
                     "NoNumber,NaN\n"
                     "Endless,Infinity\n"
                     "Huge,1e300\n"
                     "NaNCost,2,nan\n"
                     "OddCost,2,abc,\n"
                     "Negative,1,,-3\n"
                     "\"#Quoted comment\",1\n"),
              counts(3, 0, 8));
    const ProductEntity split = named("Split");
    EXPECT_EQ(split.price, 1);
    EXPECT_EQ(split.costPrice, 200) << "an unquoted 1,200 is two cells";
    EXPECT_EQ(named("OddCost").costPrice, 2);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM stock_adjustments"), 0)
        << "a negative stock gives no opening stock";
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products WHERE price IS NULL OR cost_price IS NULL"),
              0);
}

// A value the row cannot carry as written is not stored as another one: the row is skipped
// and counted, for a new product and for an update alike. A stock must be a whole number in
// ASCII digits; a cost may not be negative nor written in other digits; a price that is not 0
// may not round to 0.00. An update keeps the product's stock and reads no stock cell, so a
// stock it cannot read does not cost it its new name, price and cost.
TEST_F(ImportFixture, AValueThatWouldBeStoredAsAnotherSkipsItsRow) {
    const ProductEntity kept =
        addProduct({.name = "Kept", .price = 1, .costPrice = 0.5, .stockQty = 6});
    const struct {
        const char* stock;
        const char* cost;
        const char* price;
        bool skipsNew;
        bool skipsUpdate;
        const char* why;
    } cases[] = {
        {"1e3", "", "1", true, false, "an exponent"},
        {"1.5", "", "1", true, false, "a fraction"},
        {"25.0", "", "1", true, false, "a point"},
        {"\u0663", "", "1", true, false, "an Arabic-Indic three"},
        {"\u06F3", "", "1", true, false, "an extended Arabic-Indic three"},
        {"many", "", "1", false, false, "letters: no opening stock"},
        {"99999999999999999999", "", "1", true, false, "past nine digits"},
        {"3", "-3", "1", true, true, "a negative cost"},
        {"3", "-0.01", "1", true, true, "a negative cost"},
        {"3", "\u0663", "1", true, true, "a cost in other digits"},
        {"3", "", "\u0663", true, true, "a price in other digits"},
        {"3", "", "0.004", true, true, "a price of 0.00 once in minor units"},
        {"3", "", "-0.004", true, true, "a price of -0.00"},
        {"3", "", "0.006", false, false, "a price of 0.01 once in minor units"},
        {"3", "0.004", "1", false, false, "a cost of nothing is no loss to a sale"},
        {"3", "0", "0", false, false, "free"},
        {"", "abc", "2", false, false, "an unreadable cost still falls back to the price"},
        {"-3", "", "1", false, false, "read; gives no opening stock"},
    };
    for (const auto& c : cases) {
        const QString stock = QString::fromUtf8(c.stock), cost = QString::fromUtf8(c.cost),
                      price = QString::fromUtf8(c.price);
        SCOPED_TRACE(
            ("stock " + stock + " cost " + cost + " price " + price + ": " + c.why).toStdString());
        const QString row = ",New," + price + "," + cost + "," + stock + "\n" + kept.id +
                            ",Kept again," + price + "," + cost + "," + stock + "\n";
        const ProductCsvImportSummary got =
            import(("id,name,price,cost_price,stock_qty\n" + row).toUtf8(), list());
        EXPECT_EQ(got, counts(c.skipsNew ? 0 : 1, c.skipsUpdate ? 0 : 1,
                              int(c.skipsNew) + int(c.skipsUpdate)));
        if (c.skipsUpdate) {
            EXPECT_EQ(named("Kept").name, "Kept") << "the update was not applied";
            EXPECT_EQ(named("Kept").costPrice, 0.5);
        } else {
            EXPECT_EQ(named("Kept again").id, kept.id) << "the update was applied";
            EXPECT_EQ(named("Kept again").stockQty, 6) << "with the stock kept";
        }
        t.exec("DELETE FROM stock_adjustments");
        t.exec("DELETE FROM products WHERE name = 'New'");
        t.exec("UPDATE products SET name = 'Kept', price = 100, cost_price = 50 WHERE id = ?",
               {kept.id});
    }
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products WHERE cost_price < 0"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM stock_adjustments"), 0);
}

// A new product's stock cell: a whole number in ASCII digits is its opening stock; a cell
// without digits gives none; digits that spell another kind of number, or that are not ASCII,
// would be read as some other stock, so the row is skipped.
TEST_F(ImportFixture, ANewProductsStockCellGivesItsOpeningStockNoneOrSkipsTheRow) {
    const struct {
        const char* stock;
        std::optional<qint64> opening;  // none: the row is skipped
    } cases[] = {
        {"25", 25},
        {" 7 ", 7},
        {"+4", 4},
        {"", 0},
        {"   ", 0},
        {"many", 0},
        {"n/a", 0},
        {"nan", 0},
        {"-3", 0},
        {"25.0", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"25 units", std::nullopt},
        {"\u0663", std::nullopt},
        {"\u0662\u0665", std::nullopt},
        {"\u06F3", std::nullopt},
        {"\uFF12\uFF15", std::nullopt},
        {"1000000000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock);
        EXPECT_EQ(import(QByteArray("name,price,stock_qty\nNew,2,") + c.stock + "\n"),
                  c.opening ? counts(1, 0, 0) : counts(0, 0, 1));
        const qint64 adjustments = t.count("SELECT COUNT(*) FROM stock_adjustments");
        if (c.opening) {
            const ProductEntity made = named("New");
            EXPECT_EQ(made.stockQty, *c.opening);
            EXPECT_EQ(made.price, 2);
            EXPECT_EQ(adjustments, *c.opening > 0 ? 1 : 0);
        } else {
            EXPECT_TRUE(list().empty());
            EXPECT_EQ(adjustments, 0);
        }
        t.exec("DELETE FROM stock_adjustments");
        t.exec("DELETE FROM products");
    }
}

// Names, descriptions and barcodes that begin with U+FEFF, one or more, come back whole from
// an export imported again, beside other cells that need care.
TEST_F(ImportFixture, ExportedTextsThatBeginWithAByteOrderMarkImportAgainWhole) {
    const QString mark(QChar(0xFEFF));
    const QStringList texts = {mark + "Tea",        mark + mark + "Tea", mark + mark + mark,
                               mark + "=1+1",       "Tea" + mark,        mark + "a,\"b\"\nc",
                               "\u0634\u0627\u064A"};
    for (const QString& text : texts)
        addProduct({.name = text, .description = text, .price = 1.5, .barcode = text});
    const std::vector<ProductEntity> before = list();
    const QByteArray file = productStockCsv(before, {}).toUtf8();
    EXPECT_EQ(import(file, before), counts(0, qint64(before.size()), 0));
    std::map<QString, ProductEntity> after;
    for (const ProductEntity& p : list()) after[p.id] = p;
    ASSERT_EQ(after.size(), before.size());
    for (const ProductEntity& p : before) {
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_EQ(after[p.id].name, p.name);
        EXPECT_EQ(after[p.id].description, p.description);
        EXPECT_EQ(after[p.id].barcode, p.barcode);
    }
    // A new product from a file keeps its name whole too, written bare or quoted, and a file
    // marked twice (by a tool that marks what it saves) still finds its columns.
    t.exec("DELETE FROM products");
    EXPECT_EQ(import(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFname,price\n") +
                     (mark + mark + "Tea,1\n" + csvCell(mark + "Cake") + ",2\n").toUtf8()),
              counts(2, 0, 0));
    EXPECT_EQ(named(mark + "Cake").price, 2);
    EXPECT_EQ(named(mark + mark + "Tea").price, 1);
}

// The file is decoded and parsed on a worker, never on the window's thread: while the one
// worker is held, no import gets past its file, whatever the file holds, though the main
// thread goes on with its events; once the worker is free each ends as its file says.
TEST_F(ImportFixture, TheFileIsDecodedAndParsedOnAWorker) {
    // The gate outlives the pool, and whatever is held is let go however the test ends.
    QSemaphore gate;
    std::atomic<int> holds = 0;
    QThreadPool workers;
    workers.setMaxThreadCount(1);
    const auto letGo = qScopeGuard([&] { gate.release(100); });
    const struct {
        QByteArray file;
        std::optional<ProductCsvImportOutcome> outcome;  // none: the future fails
    } cases[] = {
        {"name,price\nT\xE9,1\n", std::nullopt},
        {"", ProductCsvImportOutcome::emptyFile},
        {"name,cost\nTea,1\n", ProductCsvImportOutcome::missingNameOrPrice},
        {"name,price\n\"Tea,1\n", ProductCsvImportOutcome::unclosedQuote},
        {"name,price\nTea,1\n", ProductCsvImportOutcome::imported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const int held = holds + 1;
        workers.start([&] {
            ++holds;
            gate.acquire();
        });
        ProductCsvImportServices s = services();
        s.workers = &workers;
        const QFuture<ProductCsvImportResult> f = ProductCsvImport::start(c.file, business, {}, s);
        EXPECT_FALSE(f.isFinished()) << "nothing of the file was read on this thread";
        EXPECT_TRUE(activity->running()) << "counted as running while its file is parsed";
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        ASSERT_TRUE(pumpUntil([&] { return ticked && holds == held; }));
        EXPECT_FALSE(f.isFinished());
        gate.release();
        settled(f);
        if (c.outcome) {
            EXPECT_EQ(f.result().outcome, *c.outcome);
        } else {
            EXPECT_EQ(failureOf(f), "Exception: The file is not valid UTF-8 text");
        }
        EXPECT_FALSE(activity->running());
    }
    EXPECT_EQ(named("Tea").price, 1);
}

TEST_F(ImportFixture, MatchesByIdAloneAndTheLaterOfTwoRowsWins) {
    ProductEntity p;
    p.name = "Tea";
    p.sku = "T";
    p = addProduct(p);
    EXPECT_EQ(import(("id,name,price,barcode\n" + p.id + ",First,1,111\n" + p.id +
                      ",Second,2,\n,Tea,3,\nunknown-id,Other,4,\n")
                         .toUtf8(),
                     list()),
              counts(2, 2, 0));
    const ProductEntity after = named("Second");
    EXPECT_EQ(after.id, p.id);
    EXPECT_EQ(after.price, 2);
    EXPECT_EQ(after.barcode, "111") << "the later row's empty barcode keeps the first's";
    EXPECT_NE(named("Other").id, "unknown-id") << "an id the business lacks gets a new one";
    EXPECT_EQ(list().size(), 3u) << "a row without an id creates, even with a taken name";

    EXPECT_EQ(import(("id,name,price\n" + p.id + ",Again,1\n").toUtf8(), {}), counts(1, 0, 0))
        << "while the screen's list loads every row is new";
}

TEST_F(ImportFixture, EmptyFilesHeadersWithoutNameOrPriceAndBadBytesWriteNothing) {
    EXPECT_EQ(settled(start("")).result().outcome, ProductCsvImportOutcome::emptyFile);
    EXPECT_EQ(settled(start("# only a comment\n")).result().outcome,
              ProductCsvImportOutcome::emptyFile);
    EXPECT_EQ(settled(start("name,cost\nTea,1\n")).result().outcome,
              ProductCsvImportOutcome::missingNameOrPrice);
    EXPECT_EQ(failureOf(settled(start("name,price\nT\xE9,1\n"))),
              "Exception: The file is not valid UTF-8 text");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM categories"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products"), 0);
}

TEST_F(ImportFixture, AFailedWriteStopsTheImportAndKeepsWhatWasWritten) {
    ProductEntity foreign;
    foreign.id = "foreign";
    foreign.businessId = "b2";
    foreign.name = "Not ours";
    const ProductCsvImportResult r =
        settled(start("id,name,price,stock_qty\n,Before,1,3\nforeign,Not ours,1,\n,After,1,\n",
                      {foreign}))
            .result();
    ASSERT_EQ(r.outcome, ProductCsvImportOutcome::stopped);
    EXPECT_EQ(failureOf(QtFuture::makeExceptionalFuture<int>(r.failure)),
              "Bad state: Product not found");
    EXPECT_EQ(r.written(), 1);
    EXPECT_EQ(named("Before").stockQty, 3);
    EXPECT_EQ(list().size(), 1u) << "the rows after the failure are not imported";
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM categories WHERE name = 'General'"), 1);
    EXPECT_FALSE(activity->running());
}

TEST_F(ImportFixture, OnlyOneImportRunsAtATime) {
    QList<bool> changes;
    QObject watcher;
    QObject::connect(activity.get(), &ProductCsvImportActivity::runningChanged, &watcher,
                     [&](bool running) { changes.append(running); });
    const QFuture<ProductCsvImportResult> first = start("name,price\nA,1\nB,2\n");
    EXPECT_TRUE(activity->running());
    const QFuture<ProductCsvImportResult> second = start("name,price\nC,1\n");
    EXPECT_EQ(failureOf(settled(second)), "Bad state: A product import is already running");
    EXPECT_EQ(settled(first).result().counts, counts(2, 0, 0));
    EXPECT_EQ(changes, QList<bool>({true, false}));
    EXPECT_EQ(import("name,price\nC,1\n"), counts(1, 0, 0)) << "free again afterwards";
}

// A quote that never closes would swallow the rest of the file into one cell; a cell may
// still run over a few lines.
TEST_F(ImportFixture, AStrayQuoteRefusesTheWholeFileNamingItsLine) {
    QByteArray goodRows;
    for (int i = 0; i < 50000; ++i) goodRows += "Row " + QByteArray::number(i) + ",2\n";
    QByteArray elevenLines = "\"";
    for (int i = 0; i < 11; ++i) elevenLines += "line\n";
    elevenLines += "\",1\n";
    const struct {
        QByteArray file;
        qint64 line;
    } refused[] = {
        {"name,price\n\"Tea,1\n" + goodRows, 2},
        {"name,price\nA,1\r\nB,2\r\n\"C,3\r\nD,4\r\n", 4},
        {"name,price\nA,1\n" + elevenLines + "B,2\n", 3},
        {"name,price\nA,\"1\n" + goodRows.left(200) + "\"\n" + goodRows.left(40), 2},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file.left(60).toStdString());
        const ProductCsvImportResult r = settled(start(c.file)).result();
        EXPECT_EQ(r.outcome, ProductCsvImportOutcome::unclosedQuote);
        EXPECT_EQ(r.quoteLine, c.line);
    }
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM categories"), 0) << "not even General";

    QByteArray tenLines = "\"";
    for (int i = 0; i < 10; ++i) tenLines += "line\n";
    EXPECT_EQ(import("name,description,price\nTea," + tenLines + "end\",1\nCake,,2\n"),
              counts(2, 0, 0));
    EXPECT_EQ(named("Tea").description, QString("line\n").repeated(10) + "end");
}

// A stock is read within nine digits either way (a negative one gives no opening stock, as
// before); past them, like a negative price that no sale would take, the row is skipped.
TEST_F(ImportFixture, AStockOutOfRangeOrANegativePriceSkipsItsRow) {
    const ProductEntity kept = addProduct({.name = "Kept", .price = 1, .stockQty = 4});
    const ProductEntity priced = addProduct({.name = "Priced", .price = 3, .stockQty = 1});
    EXPECT_EQ(import("id,name,price,stock_qty\n"
                     ",Huge,1,99999999999999999999\n"
                     ",Low,1,-99999999999999999999\n"
                     ",Largest,1,9223372036854775807\n"
                     ",Smallest,1,-9223372036854775808\n"
                     ",PastLimit,1,1000000000\n"
                     ",BelowLimit,1,-1000000000\n"
                     ",AtLimit,1,999999999\n"
                     ",NegativeAtLimit,1,-999999999\n"
                     ",Minus,-5,3\n"
                     ",Free,0,3\n"
                     ",Fine,1,3\n" +
                         kept.id.toUtf8() + ",Kept again,2,99999999999999999999\n" +
                         priced.id.toUtf8() + ",Priced again,-0.01,\n",
                     list()),
              counts(4, 1, 8));
    EXPECT_EQ(named("AtLimit").stockQty, 999999999);
    EXPECT_EQ(named("NegativeAtLimit").stockQty, 0) << "a negative stock gives no opening stock";
    EXPECT_EQ(named("Free").price, 0);
    EXPECT_EQ(named("Fine").stockQty, 3);
    EXPECT_EQ(named("Kept again").price, 2) << "an update reads no stock cell";
    EXPECT_EQ(named("Kept again").stockQty, 4);
    EXPECT_EQ(named("Priced").price, 3) << "its row was skipped, not applied";
    EXPECT_EQ(list().size(), 6u);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products WHERE price < 0 OR ABS(stock_qty) > "
                      "999999999"),
              0);
}

// A row's product and its opening stock go in together or not at all, and the notice can say
// how many rows went in before the failure.
TEST_F(ImportFixture, ARowWhoseOpeningStockFailsLeavesNoProductAndStopsAcrossChunks) {
    t.exec(
        "CREATE TRIGGER refuse_seven BEFORE INSERT ON stock_adjustments "
        "WHEN NEW.quantity_delta = 7 BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    QByteArray file = "name,price,stock_qty\n";
    for (int i = 0; i < 600; ++i)
        file += "P" + QByteArray::number(i) + ",1," + (i == 400 ? "7" : "2") + "\n";
    const ProductCsvImportResult r = settled(start(file)).result();
    ASSERT_EQ(r.outcome, ProductCsvImportOutcome::stopped);
    EXPECT_EQ(r.written(), 400);
    EXPECT_EQ(r.counts.created, 400);
    EXPECT_EQ(failureOf(QtFuture::makeExceptionalFuture<int>(r.failure)).contains("disk is full"),
              true);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products"), 400);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products WHERE name = 'P400'"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products p WHERE stock_qty != 2 OR NOT EXISTS "
                      "(SELECT 1 FROM stock_adjustments a WHERE a.product_id = p.id)"),
              0)
        << "every product has the opening stock written with it";
    EXPECT_FALSE(activity->running());
}

// A disk that fills up mid-import: SQLite may then end the whole transaction, and whatever it
// keeps, the count said is the count stored, and no product lacks its opening stock.
TEST_F(ImportFixture, AFullDiskStopsTheImportAndTheNoticeCountsWhatWasStored) {
    const int64_t pages = await(
        t.db->run([](DbSession& s) { return s.selectInt(QStringLiteral("PRAGMA page_count")); }));
    await(t.db->run([pages](DbSession& s) {
        s.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 200));
    }));
    QByteArray file = "name,description,price,stock_qty\n";
    const QByteArray padding(300, 'x');
    for (int i = 0; i < 2000; ++i) file += "P" + QByteArray::number(i) + "," + padding + ",1,5\n";
    const ProductCsvImportResult r = settled(start(file)).result();
    ASSERT_EQ(r.outcome, ProductCsvImportOutcome::stopped);
    EXPECT_GT(r.written(), 0);
    EXPECT_LT(r.written(), 2000);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products"), r.written());
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products p WHERE stock_qty != 5 OR NOT EXISTS "
                      "(SELECT 1 FROM stock_adjustments a WHERE a.product_id = p.id)"),
              0);
}

// An import cut short (here by a refused row; a crash leaves the same file, whole chunks with
// the mark of their last row) goes on after the rows it wrote when the same file comes again,
// so no product is made twice; another file, or the same file once finished, starts afresh.
TEST_F(ImportFixture, AnImportCutShortGoesOnAfterItsWrittenRowsWhenTheSameFileComesAgain) {
    t.exec(
        "CREATE TRIGGER refuse_seven BEFORE INSERT ON stock_adjustments "
        "WHEN NEW.quantity_delta = 7 BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    QByteArray file = "name,price,stock_qty\n";
    for (int i = 0; i < 600; ++i)
        file += "P" + QByteArray::number(i) + ",1," + (i == 400 ? "7" : "2") + "\n";
    ASSERT_EQ(settled(start(file)).result().outcome, ProductCsvImportOutcome::stopped);
    ASSERT_EQ(t.count("SELECT COUNT(*) FROM products"), 400);
    EXPECT_EQ(t.count("SELECT last_row FROM product_import_journal"), 400)
        << "the file's record of P399 is the last one written";

    t.exec("DROP TRIGGER refuse_seven");
    EXPECT_EQ(import(file), counts(200, 0, 0));
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products"), 600);
    EXPECT_EQ(t.count("SELECT COUNT(DISTINCT name) FROM products"), 600);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM stock_adjustments"), 600);
    EXPECT_EQ(named("P400").stockQty, 7);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM product_import_journal"), 0);

    EXPECT_EQ(import(file), counts(600, 0, 0)) << "a finished file imported again is a new import";
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products"), 1200);
}

TEST_F(ImportFixture, AnotherFileOrAnotherBusinessDoesNotResumeACutShortImport) {
    t.exec(
        "CREATE TRIGGER refuse_seven BEFORE INSERT ON stock_adjustments "
        "WHEN NEW.quantity_delta = 7 BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    const QByteArray cut = "name,price,stock_qty\nA,1,2\nB,1,2\nC,1,7\n";
    ASSERT_EQ(settled(start(cut)).result().outcome, ProductCsvImportOutcome::stopped);
    t.exec("DROP TRIGGER refuse_seven");
    EXPECT_EQ(import("name,price,stock_qty\nA,1,2\nB,1,2\nC,1,7\nD,1,1\n"), counts(4, 0, 0));
    t.exec("UPDATE product_import_journal SET business_id = 'b2' WHERE business_id = ?",
           {business});
    EXPECT_EQ(import(cut), counts(3, 0, 0));
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM product_import_journal WHERE business_id = 'b2'"), 1)
        << "another business's mark is left alone";
}

// The import's process killed at a random moment: what the file holds afterwards is whole
// rows with the mark of the last one, and the same file imported again makes every product
// once.
TEST_F(ImportFixture, AnImportKilledMidwayGoesOnAfterItsCommittedRowsWhenTheFileComesAgain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QByteArray file = "name,price,stock_qty\n";
    constexpr int kRows = 5000;
    for (int i = 0; i < kRows; ++i) file += "P" + QByteArray::number(i) + ",1,2\n";
    ASSERT_EQ(t.count("SELECT COUNT(*) FROM products"), 0);  // the schema, before the child
    // The child runs this test again from the start, in a fixture of its own: it finds the
    // parent's file through the environment it inherits.
    const char* const kParentFile = "TALLYMAR_IMPORT_KILL_FILE";
    if (!qEnvironmentVariableIsSet(kParentFile))
        qputenv(kParentFile, t.dir.file("tallymar.db.sqlite").toUtf8());
    const QString path = qEnvironmentVariable(kParentFile);
    // Killed a few milliseconds after a random number of rows is seen stored: mostly while
    // a later chunk is being written.
    const int64_t killAfterRows = 1 + QRandomGenerator::global()->bounded(3500);
    const int killAfterMs = int(QRandomGenerator::global()->bounded(25));
    // The child: the import on the same file, until the kill.
    const auto importUntilKilled = [&] {
        auto db = std::make_shared<AppDatabase>(
            path, std::make_shared<PreferencesStore>(path + QStringLiteral(".child-prefs.json")));
        ProductCsvImportServices services{std::make_shared<ProductRepositoryImpl>(db),
                                          std::make_shared<CategoryRepositoryImpl>(db),
                                          std::make_shared<TestClock>(now),
                                          std::make_shared<ProductCsvImportActivity>()};
        (void)ProductCsvImport::start(file, business, {}, services);
        QObject context;
        std::function<void()> poll = [&] {
            whenFinished(db->run([](DbSession& s) {
                return s.selectInt(QStringLiteral("SELECT COUNT(*) FROM products"));
            }),
                         &context, [&](QFuture<int64_t> done) {
                             if (done.result() < killAfterRows) return poll();
                             QTimer::singleShot(killAfterMs, [] { std::raise(SIGKILL); });
                         });
        };
        poll();
        QTimer::singleShot(60000, [] { std::raise(SIGKILL); });
        QEventLoop().exec();
    };
    EXPECT_EXIT(importUntilKilled(), ::testing::KilledBySignal(SIGKILL), "");
    qunsetenv(kParentFile);

    EXPECT_EQ(t.text("PRAGMA integrity_check"), "ok");
    const int64_t stored = t.count("SELECT COUNT(*) FROM products");
    EXPECT_EQ(t.count("SELECT COALESCE(MAX(last_row), 0) FROM product_import_journal"), stored)
        << "the mark names the last row committed";
    ASSERT_LT(stored, kRows) << "the kill came after the import's end";
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products p WHERE NOT EXISTS (SELECT 1 FROM "
                      "stock_adjustments a WHERE a.product_id = p.id)"),
              0);
    EXPECT_EQ(import(file), counts(kRows - stored, 0, 0));
    EXPECT_EQ(t.count("SELECT COUNT(DISTINCT name) FROM products"), kRows);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products"), kRows);
}

// Other jobs run between the jobs of an import, and each sees whole rows only: no product
// without the opening stock written with it.
TEST_F(ImportFixture, JobsQueuedDuringAnImportRunBetweenWholeChunks) {
    QByteArray file = "name,price,stock_qty\n";
    for (int i = 0; i < 2000; ++i) file += "P" + QByteArray::number(i) + ",1,1\n";
    QFuture<ProductCsvImportResult> f = start(file);
    QList<int64_t> seen;
    std::function<void()> poll;
    QObject context;
    int64_t halfRows = 0;
    poll = [&] {
        whenFinished(t.db->run([](DbSession& s) {
            const int64_t bare = s.selectInt(
                QStringLiteral("SELECT COUNT(*) FROM products p WHERE NOT EXISTS (SELECT 1 FROM "
                               "stock_adjustments a WHERE a.product_id = p.id)"));
            return std::pair(s.selectInt(QStringLiteral("SELECT COUNT(*) FROM products")), bare);
        }),
                     &context, [&](QFuture<std::pair<int64_t, int64_t>> done) {
                         seen << done.result().first;
                         halfRows += done.result().second;
                         if (seen.last() < 2000) poll();
                     });
    };
    poll();
    EXPECT_EQ(settled(f).result().counts, counts(2000, 0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty() && seen.last() == 2000; }, 60000));
    EXPECT_EQ(halfRows, 0) << "a product seen without its opening stock";
    bool between = false;
    for (int64_t n : seen) between = between || (n > 0 && n < 2000);
    EXPECT_TRUE(between) << "no job ran while the import ran";
}

// A sale placed while an import writes its rows is let in a few rows later, not at the end of
// the import's transaction: the import commits what it wrote, the sale runs, and the import
// goes on. The sale is placed on the main thread while the worker holds one row of the import,
// so it is surely queued mid-import whatever the machine's speed.
TEST_F(ImportFixture, ASaleQueuedDuringALongImportIsServedAfterAFewRowsAndTheImportGoesOn) {
    ProductEntity cola;
    cola.name = QStringLiteral("Cola");
    cola.price = 250;
    cola.stockQty = 100;
    cola.tracksStock = true;
    cola = addProduct(cola);
    SalesRepositoryImpl sales(*t.db, false);
    const auto sell = [&] {
        return sales.completeSale({.businessId = business,
                                   .lines = {{cola.id, QStringLiteral("Cola"), 2.5, 1}},
                                   .payments = {{QStringLiteral("Cash"), 2.5}}});
    };
    await(sell());  // the device's numbering, before the import
    t.exec("CREATE TABLE products_at_sale (n INTEGER NOT NULL)");
    t.exec(
        "CREATE TRIGGER count_at_sale AFTER INSERT ON sales BEGIN INSERT INTO products_at_sale "
        "VALUES ((SELECT COUNT(*) FROM products WHERE name != 'Cola')); END");

    constexpr int64_t kRows = 3000;
    constexpr int64_t kSaleRow = 1000;
    QObject context;
    QSemaphore queued;
    std::optional<QFuture<QString>> sale;
    std::vector<ProductWrite> writes;
    for (int64_t i = 0; i < kRows; ++i) {
        if (i == kSaleRow) {
            // Runs on the worker, inside the import's transaction.
            writes.push_back(ProductWrite::update(cola.id, business, [&](ProductEntity& p) {
                QMetaObject::invokeMethod(
                    &context,
                    [&] {
                        sale = sell();
                        queued.release();
                    },
                    Qt::QueuedConnection);
                EXPECT_TRUE(queued.tryAcquire(1, 60000)) << "the sale was never placed";
                p.name = QStringLiteral("Cola");
            }));
            continue;
        }
        ProductEntity p;
        p.businessId = business;
        p.name = QStringLiteral("P%1").arg(i);
        p.price = 100;
        p.tracksStock = true;
        p.createdAt = p.updatedAt = now;
        writes.push_back(
            ProductWrite::create(p, OpeningStock{1, QStringLiteral("CSV import"), {}}));
    }
    const ProductWritesResult r = settled(products->writeAll(std::move(writes), {})).result();
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(int64_t(r.ids.size()), kRows);
    ASSERT_TRUE(sale.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sale->isFinished(); }, 60000));
    EXPECT_EQ(failureOf(*sale), QString());

    const int64_t seen = t.count("SELECT n FROM products_at_sale");
    EXPECT_GE(seen, kSaleRow) << "the sale ran before the row it was placed during";
    EXPECT_LT(seen, kSaleRow + 100) << "the sale waited for the import's transaction to end";
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products WHERE name != 'Cola'"), kRows - 1);
    EXPECT_EQ(t.count("SELECT stock_qty FROM products WHERE id = ?", {cola.id}), 98);
}

// On a disk whose every commit takes most of a chunk's target, the import's jobs hold only a
// short run of rows each after the first commit showed it (a fifth of what a quick disk
// gives them), so a job that does not make the import give way (a watched list read again)
// never waits long behind one. The commits are slowed by a hook on the connection; each row
// takes at least a millisecond.
TEST_F(ImportFixture, OnADiskOfSlowCommitsEachChunkHoldsFewerRows) {
    constexpr int kRows = 600;
    t.exec(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO products (id, business_id, name, price, created_at, updated_at) "
               "SELECT printf('p%03d', i), 'b1', 'P' || i, 100, 100, 100 FROM n")
               .arg(kRows));
    static std::atomic<int> commits{0};
    commits = 0;
    await(t.db->run([](DbSession& s) {
        sqlite3_commit_hook(
            s.connection().handle(),
            [](void*) {
                ++commits;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return 0;
            },
            nullptr);
    }));
    // The commits seen before each row: rows of one chunk see the same count.
    std::vector<int> seenAtRow;
    std::vector<ProductWrite> writes;
    for (int i = 1; i <= kRows; ++i) {
        writes.push_back(ProductWrite::update(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
                                              business, [&seenAtRow](ProductEntity& p) {
                                                  seenAtRow.push_back(commits.load());
                                                  std::this_thread::sleep_for(
                                                      std::chrono::milliseconds(1));
                                                  p.name += QStringLiteral(" (new)");
                                              }));
    }
    const ProductWritesResult r = settled(products->writeAll(std::move(writes), {})).result();
    EXPECT_FALSE(r.failure);
    ASSERT_EQ(int(r.ids.size()), kRows);
    std::map<int, int> rowsOfChunk;
    for (const int seen : seenAtRow) ++rowsOfChunk[seen];
    ASSERT_GE(rowsOfChunk.size(), 3u) << "the rows went in one or two chunks";
    rowsOfChunk.erase(rowsOfChunk.begin());  // the first, before any commit was timed
    for (const auto& [seen, rows] : rowsOfChunk)
        EXPECT_LE(rows, 75) << "chunk after " << seen << " commits";
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM products WHERE name LIKE '% (new)'"), kRows);
}

// A batch that goes in over many chunks announces its products a few times a second and
// once at its end, not once a chunk: each announcement has the Products screen read the
// whole catalogue again, which the import and the sales behind it would wait for. Each row
// takes two milliseconds, so the batch spans many chunks however fast the machine is.
TEST_F(ImportFixture, AManyChunkBatchAnnouncesItsProductsAFewTimesASecondAndAtItsEnd) {
    constexpr int kRows = 1000;
    t.exec(QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO products (id, business_id, name, price, created_at, updated_at) "
               "SELECT printf('p%04d', i), 'b1', 'P' || i, 100, 100, 100 FROM n")
               .arg(kRows));
    static std::atomic<int> commits{0};
    commits = 0;
    await(t.db->run([](DbSession& s) {
        sqlite3_commit_hook(
            s.connection().handle(),
            [](void*) {
                ++commits;
                return 0;
            },
            nullptr);
    }));
    int announced = 0;
    const StreamSubscription updates =
        t.db->tableUpdates().listen([&announced](const TableUpdates& u) {
            if (touchesAnyTable(u, {QStringLiteral("products")})) ++announced;
        });
    int renamed = 0;
    const StreamSubscription listed =
        products->watchByBusiness(business).listen([&renamed](const ProductList& list) {
            renamed = int(std::count_if(list.begin(), list.end(), [](const ProductEntity& p) {
                return p.name.endsWith(QStringLiteral(" (new)"));
            }));
        });
    std::vector<ProductWrite> writes;
    for (int i = 1; i <= kRows; ++i) {
        writes.push_back(ProductWrite::update(
            QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')), business, [](ProductEntity& p) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                p.name += QStringLiteral(" (new)");
            }));
    }
    const int commitsBefore = commits.load();
    QElapsedTimer took;
    took.start();
    const ProductWritesResult r = settled(products->writeAll(std::move(writes), {})).result();
    const qint64 tookMs = took.elapsed();
    ASSERT_FALSE(r.failure);
    ASSERT_EQ(int(r.ids.size()), kRows);
    ASSERT_GE(commits.load() - commitsBefore, 4) << "the rows went in too few chunks";
    // The last chunk's rows reach the list: the batch's end was announced.
    EXPECT_TRUE(QTest::qWaitFor([&] { return renamed == kRows; }, 30000)) << renamed;
    EXPECT_GE(announced, 1);
    EXPECT_LE(announced, tookMs / 500 + 1) << "over " << tookMs << " ms";
}

// An import of many chunks has the watched lists read again a few times a second, not once a
// chunk (each time the Products screen reads its whole catalogue, which the import and the
// sales wait for), and however it ends the list shows every product it stored.
TEST_F(ImportFixture, AManyChunkImportAnnouncesAFewTimesASecondAndWhatItStoredAtItsEnd) {
    addCategory(QStringLiteral("General"));
    t.exec(
        "CREATE TRIGGER refuse_seven BEFORE INSERT ON stock_adjustments "
        "WHEN NEW.quantity_delta = 7 BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    constexpr int kRows = 10500;
    constexpr int kRefused = 10400;  // in the file's fifth chunk of writes
    QByteArray file = "name,price,stock_qty\n";
    for (int i = 0; i < kRows; ++i)
        file += "P" + QByteArray::number(i) + ",1," + (i == kRefused ? "7" : "2") + "\n";
    int announced = 0;
    const StreamSubscription updates =
        t.db->tableUpdates().listen([&announced](const TableUpdates& u) {
            if (touchesAnyTable(u, {QStringLiteral("products")})) ++announced;
        });
    std::optional<size_t> listed;
    const StreamSubscription watched = products->watchByBusiness(business).listen(
        [&listed](const ProductList& list) { listed = list.size(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed.has_value(); }, 30000));
    announced = 0;
    QElapsedTimer took;
    took.start();
    const ProductCsvImportResult r = settled(start(file)).result();
    const qint64 tookMs = took.elapsed();
    ASSERT_EQ(r.outcome, ProductCsvImportOutcome::stopped);
    ASSERT_EQ(r.written(), kRefused);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed == size_t(kRefused); }, 30000))
        << listed.value_or(0);
    EXPECT_GE(announced, 1);
    EXPECT_LE(announced, tookMs / 500 + 1) << "over " << tookMs << " ms";
}

// The import reads a file up to its limit and no further, also when the file grows while it
// is read (the extra byte read tells it).
TEST(ProductCsvFile, ReadsUpToTheLimitAndRefusesALargerFile) {
    TempDir tmp;
    const QString path = tmp.file("catalogue.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kMaxProductCsvFileBytes));
    file.close();
    EXPECT_EQ(readProductCsvFile(path).size(), kMaxProductCsvFileBytes);
    ASSERT_TRUE(QFile(path).resize(kMaxProductCsvFileBytes + 1));
    EXPECT_THROW(readProductCsvFile(path), ProductCsvFileTooLarge);
    EXPECT_THROW(readProductCsvFile(tmp.file("missing.csv")), PlainException);
}
