/*
 * Runs the product exports, the template download and the CSV import as a screen would, with a
 * fake share service, a fake file chooser and a stepping clock in place of the desktop's own. Each
 * action returns a future; settle() waits for it, and the test then looks at the files shared, the
 * notice on the window and the rows in the test database. Failures are injected through the fail
 * callbacks of the two fakes. The last test leaves the screens out and drives the PDF renderer's
 * page callback directly.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "core/csv/export_stamp.h"
#include "core/printing/printer_errors.h"
#include "core/providers/clock_provider.h"
#include "core/services/file_chooser.h"
#include "features/categories/data/repositories/category_repository_impl.h"
#include "features/inventory/data/repositories/stock_adjustment_repository_impl.h"
#include "features/products/data/repositories/product_repository_impl.h"
#include "features/products/domain/csv/product_csv_file.h"
#include "features/products/presentation/product_csv_menu.h"
#include "features/products/providers/product_csv_import_activity_provider.h"
#include "shared/app_snack_kind.h"
#include "shared/app_snack_overlay.h"
#include "shared/export_share.h"
#include "shared/print_orchestration.h"
#include "shared/ui_support.h"
#include "support/backoffice_fixture.h"
#include "support/future_waits.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"
#include "support/ui/fake_share_service.h"
#include "support/ui/poppler.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// Answers with path, where an empty optional means the user cancelled. A call is counted before
// fail may throw, so calls also includes the failed ones.
struct FakeFileChooser : FileChooser {
    std::optional<QString> path;
    std::function<void()> fail;
    int calls = 0;
    std::optional<QString> chooseFile(QWidget*, const Filter& filter) override {
        ++calls;
        EXPECT_EQ(filter.extensions, QStringList({"csv"}));
        if (fail) fail();
        return path;
    }
};

// The id is the name in lower case, so two products in one list need different names.
ProductEntity product(const char* name, double price, int64_t stock) {
    ProductEntity p;
    p.id = QString::fromUtf8(name).toLower();
    p.businessId = "b1";
    p.name = QString::fromUtf8(name);
    p.price = price;
    p.costPrice = price;
    p.stockQty = stock;
    return p;
}

// Month, day, hour, minute and second all have one digit, so a missing leading zero would show in
// the expected stamps.
const QDateTime kNow(QDate(2026, 2, 3), QTime(9, 5, 7));

// Moves on 90 s at each reading, so a test can tell which reading stamped what.
class SteppingClock : public TestClock {
public:
    SteppingClock() : TestClock(kNow) {}
    // Returns the time before the step: the readings give 09:05:07, then 09:06:37, then 09:08:07.
    // now() is const in the base class, hence the cast to move the clock from inside it. Any
    // additional reading in the code under test shifts the later stamps and fails the tests that
    // expect them.
    QDateTime now() const override {
        const QDateTime at = TestClock::now();
        const_cast<SteppingClock*>(this)->advance(90'000);
        return at;
    }
};

}  // namespace

// The exports find the fakes through the container, which overrides the clock and the print
// environment. The screen is a child of window and notices are searched under window, so a test
// can delete the screen and still see whether a notice came up.
class ExportActions : public ::testing::Test {
protected:
    void SetUp() override {
        applyAppTheme(AppTheme::light());
        window.resize(900, 700);
        window.show();
        screen = new QWidget(&window);
        screen->show();
    }
    void TearDown() override {
        // Widgets given to deleteLater are deleted here, while the container and the fakes they
        // may refer to still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The notice on screen and its kind, "" when none.
    QString notice() {
        for (AppSnackNotice* n : window.findChildren<AppSnackNotice*>())
            if (n->isVisible()) return n->message();
        return {};
    }
    // The kind is read from the background colour, compared with the look in the light theme. That
    // only works because SetUp applies the same theme.
    bool noticeIs(AppSnackKind kind) {
        for (AppSnackNotice* n : window.findChildren<AppSnackNotice*>())
            if (n->isVisible())
                return n->background() == appSnackLook(kind, AppTheme::light()).background;
        return false;
    }
    template <class T>
    static void settle(QFuture<T> f) {
        // A future that is not done within a minute fails the test instead of hanging it. The
        // events processed afterwards let queued work run before the test looks at the result.
        EXPECT_TRUE(finishes(f, 60000));
        QCoreApplication::processEvents();
    }
    // Every call writes the same chosen.csv, and opening it for writing cuts the old content, so
    // only the latest content can be imported. The file is closed when f goes out of scope, before
    // the caller uses the path.
    QString file(const QByteArray& bytes) {
        QFile f(tmp.file("chosen.csv"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The activity comes from the container, so the import reports to the same object the tests
    // ask for running() and the menu entry follows.
    ProductCsvImportServices services() {
        return {std::make_shared<ProductRepositoryImpl>(db.db),
                std::make_shared<CategoryRepositoryImpl>(db.db),
                {},
                container.read(productCsvImportActivityProvider)};
    }

    TempDir tmp;
    TestDb db;
    FakeShareService share;
    FakeFileChooser chooser;
    std::shared_ptr<SteppingClock> clock = std::make_shared<SteppingClock>();
    // The overrides point at clock and share, which are declared above and therefore outlive the
    // container.
    ProviderContainer container{{
        clockProvider.overrideWithValue(clock),
        printEnvironmentProvider.overrideWith([this](Ref&) {
            PrintEnvironment env = desktopPrintEnvironment();
            env.share = &share;
            return env;
        }),
    }};
    // Declared after the container, so it is destroyed first and its child widgets go while the
    // container and the fakes are still alive.
    QWidget window;
    QWidget* screen = nullptr;
    const CategoryNames names{{"c1", "Drinks"}};
};

// The file names show how often the clock is read: the stock CSV takes the first reading,
// 09:05:07, and the template the very next one, 09:06:37. A second reading within the CSV export
// would move the template's stamp to 09:08:07.
TEST_F(ExportActions, TheStockCsvAndTheTemplateAreSharedWithTheirNamesAndSubjects) {
    const std::vector<ProductEntity> list = {product("Tea", 2, 3)};
    settle(exportProductStockCsv(screen, container, list, names));
    settle(downloadProductCsvTemplate(screen, container));
    ASSERT_EQ(share.shared.size(), 2);
    EXPECT_EQ(share.shared[0].name, "products_export_20260203_090507.csv");
    EXPECT_EQ(share.shared[0].type, "text/csv");
    EXPECT_EQ(share.shared[0].subject, QString::fromUtf8("Products · Export"));
    EXPECT_EQ(share.shared[0].bytes, productStockCsv(list, names).toUtf8());
    EXPECT_EQ(share.shared[1].name, "product_import_template_20260203_090637.csv");
    EXPECT_EQ(share.shared[1].subject, QString::fromUtf8("Products · CSV"));
    EXPECT_EQ(share.shared[1].bytes, productCsvTemplate().toUtf8());
    EXPECT_EQ(notice(), "");
}

// The text inside the PDF carries the first reading, 09:05, and the file name the second,
// 09:06:37, so the two times differ by one step of the clock.
TEST_F(ExportActions, TheStockPdfTakesItsGeneratedTimeBeforeRenderingAndItsNameAfter) {
    settle(exportProductStockPdf(
        screen, container, {product("Tea", 1500, -2), product("Cake", 7.5, 5)}, names, "NGN"));
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_EQ(share.shared[0].name, "product_stock_20260203_090637.pdf");
    EXPECT_EQ(share.shared[0].type, "application/pdf");
    const QString text = PopplerReader(share.shared[0].bytes).text();
    EXPECT_TRUE(text.contains("Generated: 2026-02-03 09:05 | Products: 2")) << text.toStdString();
    EXPECT_TRUE(text.contains("NGN 1,500.00"));
}

TEST_F(ExportActions, AnEmptyExportListOnlyWarns) {
    settle(exportProductStockCsv(screen, container, {}, names));
    EXPECT_EQ(notice(), "No products to export.");
    EXPECT_TRUE(noticeIs(AppSnackKind::warning));
    settle(exportProductStockPdf(screen, container, {}, names, "USD"));
    EXPECT_TRUE(share.shared.isEmpty());
}

// Each action turns what the share service throws into a notice. A missing service is only a
// warning with a fixed text; other failures are errors with the action's own prefix. A platform
// error shows its message, or its code when it has none, as "denied" does here. A StateError's
// text gets a full stop added.
TEST_F(ExportActions, EachShareFailureGivesItsNotice) {
    const std::vector<ProductEntity> list = {product("Tea", 2, 3)};
    using Run = std::function<QFuture<void>()>;
    const Run csv = [&] { return exportProductStockCsv(screen, container, list, names); };
    const Run pdf = [&] { return exportProductStockPdf(screen, container, list, names, "USD"); };
    const Run tpl = [&] { return downloadProductCsvTemplate(screen, container); };
    const struct {
        Run run;
        std::function<void()> fail;
        const char* notice;
        AppSnackKind kind;
    } cases[] = {
        {csv, [] { throw ServiceMissingError("gone"); },
         "File sharing is not ready. Fully stop the app and run again.", AppSnackKind::warning},
        {csv, [] { throw PlatformServiceError("denied", QString("No access")); },
         "Could not export CSV: No access", AppSnackKind::error},
        {csv, [] { throw PlatformServiceError("denied", std::nullopt); },
         "Could not export CSV: denied", AppSnackKind::error},
        {csv, [] { throw StateError("Disk full"); }, "Could not export CSV: Disk full.",
         AppSnackKind::error},
        {pdf, [] { throw ServiceMissingError("gone"); },
         "PDF sharing is not ready. Fully stop the app and run again.", AppSnackKind::warning},
        {pdf, [] { throw PlatformServiceError("denied", QString("No access")); },
         "Could not export PDF: No access", AppSnackKind::error},
        {pdf, [] { throw StateError("Disk full"); }, "Could not export PDF: Disk full.",
         AppSnackKind::error},
        {tpl, [] { throw ServiceMissingError("gone"); },
         "File sharing is not ready. Fully stop the app and run again.", AppSnackKind::warning},
        {tpl, [] { throw PlatformServiceError("denied", QString("No access")); },
         "Could not download template: No access", AppSnackKind::error},
        {tpl, [] { throw StateError("Disk full"); }, "Could not download template: Disk full.",
         AppSnackKind::error},
    };
    for (const auto& c : cases) {
        share.fail = c.fail;
        settle(c.run());
        EXPECT_EQ(notice(), c.notice);
        EXPECT_TRUE(noticeIs(c.kind)) << c.notice;
    }
    EXPECT_TRUE(share.shared.isEmpty());
}

// Covers the two ways a screen can go away: the first is really deleted, the second still exists
// but is marked as unmounted. In both cases the export is already under way, and its future must
// still finish.
TEST_F(ExportActions, AScreenClosedWhileThePdfRendersSharesNothingAndSaysNothing) {
    const QFuture<void> f =
        exportProductStockPdf(screen, container, {product("Tea", 2, 3)}, names, "USD");
    delete screen;
    settle(f);
    QWidget* other = new QWidget(&window);
    const QFuture<void> g =
        exportProductStockPdf(other, container, {product("Tea", 2, 3)}, names, "USD");
    markUnmounted(other);
    // Should the share be reached after all, this throws, and the failure would show up as a
    // notice in the last check.
    share.fail = [] { throw StateError("must not be reached"); };
    settle(g);
    EXPECT_TRUE(share.shared.isEmpty());
    EXPECT_EQ(notice(), "");
}

TEST_F(ExportActions, AnImportEndsWithItsCountsAndTheScreensRefresh) {
    // The third row has a price but no name, so it is the one counted as skipped; Tea and Cake are
    // new and counted as created.
    chooser.path = file("name,price\nTea,1\nCake,2\n,3\n");
    int refreshed = 0;
    settle(importProductsFromCsv(screen, container, chooser, "b1", {}, services(),
                                 [&] { ++refreshed; }));
    EXPECT_EQ(notice(), "Import complete: 2 created, 0 updated, 1 skipped.");
    EXPECT_TRUE(noticeIs(AppSnackKind::success));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM products"), 2);
}

// The first four cases fail on the file's content or on reading it, the last one in the chooser
// itself. The byte E9 is é in Latin-1, but before a comma it is not valid UTF-8. No case may call
// the refresh callback or leave a product behind.
TEST_F(ExportActions, ImportProblemsGiveTheirNotices) {
    const struct {
        std::optional<QByteArray> file;  // none: the path names no file
        std::function<void()> fail;
        const char* notice;
        AppSnackKind kind;
    } cases[] = {
        {QByteArray(), {}, "CSV file is empty.", AppSnackKind::warning},
        {QByteArray("name,cost\nTea,1\n"),
         {},
         "CSV must include at least the name and price columns.",
         AppSnackKind::error},
        {QByteArray("name,price\nT\xE9,1\n"),
         {},
         "Could not import CSV: The file is not valid UTF-8 text.",
         AppSnackKind::error},
        {std::nullopt, {}, "Could not import CSV: Could not read the file: ", AppSnackKind::error},
        {QByteArray("name,price\n"),
         [] { throw PlatformServiceError("busy", QString("Chooser busy")); },
         "Could not choose CSV file: Chooser busy", AppSnackKind::error},
    };
    for (const auto& c : cases) {
        chooser.path = c.file ? file(*c.file) : tmp.file("missing.csv");
        chooser.fail = c.fail;
        int refreshed = 0;
        settle(importProductsFromCsv(screen, container, chooser, "b1", {}, services(),
                                     [&] { ++refreshed; }));
        // Only the start is compared, because the notice for an unreadable file goes on with
        // details that depend on the machine.
        EXPECT_TRUE(notice().startsWith(c.notice)) << notice().toStdString();
        EXPECT_TRUE(noticeIs(c.kind)) << c.notice;
        EXPECT_EQ(refreshed, 0);
    }
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM products"), 0);
}

// A file past the import's limit is refused with its message before a byte of it is read.
TEST_F(ExportActions, ACsvFileOverTheLimitIsRefusedWithItsMessage) {
    const QString path = tmp.file("huge.csv");
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The file starts with a valid header and product, so an import that read it in spite of its
    // size could store Tea and fail the count below.
    huge.write("name,price\nTea,1\n");
    // One byte past the limit, the smallest size that must be refused.
    ASSERT_TRUE(huge.resize(kMaxProductCsvFileBytes + 1));  // sparse: no disk is filled
    huge.close();
    chooser.path = path;
    int refreshed = 0;
    settle(importProductsFromCsv(screen, container, chooser, "b1", {}, services(),
                                 [&] { ++refreshed; }));
    EXPECT_EQ(notice(),
              "The CSV file is larger than 64 MB and was not imported. Split it into smaller "
              "files.");
    EXPECT_TRUE(noticeIs(AppSnackKind::error));
    EXPECT_EQ(refreshed, 0);
    // A refused file must also release the activity, or the next import would be turned away as a
    // second one.
    EXPECT_FALSE(container.read(productCsvImportActivityProvider)->running());
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM products"), 0);
}

// The cancelled choice is the chooser's first call and the import that follows its second. The
// import started while that one runs returns without a call, so the count stays at 2.
TEST_F(ExportActions, ACancelledChoiceDoesNothingAndASecondImportWaitsForTheFirst) {
    chooser.path.reset();
    settle(importProductsFromCsv(screen, container, chooser, "b1", {}, services()));
    EXPECT_EQ(notice(), "");

    QAction entry("Upload spreadsheet");
    disableWhileProductImportRuns(&entry, container);
    EXPECT_TRUE(entry.isEnabled());
    chooser.path = file("name,price\nTea,1\nCake,2\n");
    const QFuture<void> first =
        importProductsFromCsv(screen, container, chooser, "b1", {}, services());
    // Checked before any event is processed: the import marks itself as running before it returns
    // its future, which is what keeps the second one out.
    EXPECT_TRUE(container.read(productCsvImportActivityProvider)->running());
    EXPECT_FALSE(entry.isEnabled());
    settle(importProductsFromCsv(screen, container, chooser, "b1", {}, services()));
    EXPECT_EQ(chooser.calls, 2) << "the second import does not even ask for a file";
    settle(first);
    EXPECT_FALSE(container.read(productCsvImportActivityProvider)->running());
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM products"), 2);
}

// Unlike a PDF export, an import is not given up when its screen closes: both rows are stored, and
// only the notice is left out.
TEST_F(ExportActions, AnImportGoesOnQuietlyAfterItsScreenCloses) {
    chooser.path = file("name,price\nTea,1\nCake,2\n");
    const QFuture<void> f = importProductsFromCsv(screen, container, chooser, "b1", {}, services());
    delete screen;
    settle(f);
    EXPECT_EQ(notice(), "");
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM products"), 2);
}

// A long rendering shows its progress over the window; its Cancel stops the rendering, and
// nothing is shared or noticed.
TEST_F(ExportActions, ALongPdfShowsItsProgressAndACancelStopsIt) {
    PdfExportRequest request;
    request.filePrefix = "long_";
    // With no delay the progress dialog appears at once, and the 40000 rows keep the rendering
    // busy long enough to be cancelled.
    request.progressAfter = std::chrono::milliseconds(0);
    request.compose = [](const QDateTime&) {
        PdfExportDocument doc;
        doc.title = "Long";
        doc.table.headers = {"Name", "Value"};
        for (int i = 0; i < 40000; ++i) doc.table.rows.append({QString("row %1").arg(i), "1"});
        return doc;
    };
    const QFuture<void> f = exportPdfFile(screen, container, request);
    QProgressDialog* dialog = nullptr;
    // A QProgressDialog with a maximum of 0 only shows that it is busy, so this also waits until
    // the dialog has a real range to count towards.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dialog = window.findChild<QProgressDialog*>("pdfRenderProgress");
            return dialog && dialog->isVisible() && dialog->maximum() > 0;
        },
        60000));
    EXPECT_EQ(dialog->labelText(), "Export PDF");
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    cancel->click();
    settle(f);
    EXPECT_TRUE(share.shared.isEmpty());
    EXPECT_EQ(notice(), "");
    // A dialog removed with deleteLater stays a child of the window until its delete event is
    // handled, so that event is sent before the search.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<QProgressDialog*>("pdfRenderProgress"), nullptr);
}

TEST(PdfExportRender, ReportsEachPageAndStopsWhenToldTo) {
    PdfExportDocument doc;
    doc.title = "Rows";
    doc.table.headers = {"Name"};
    for (int i = 0; i < 200; ++i) doc.table.rows.append({QString::number(i)});
    std::vector<qsizetype> seen;
    qsizetype total = 0;
    ASSERT_TRUE(renderPdfExport(doc, [&](qsizetype done, qsizetype pages) {
                    seen.push_back(done);
                    total = pages;
                    return true;
                }).has_value());
    // More than two pages are needed, so that the stop at page 2 below comes before the end of the
    // document.
    ASSERT_GT(total, 2);
    EXPECT_EQ(seen.size(), size_t(total));
    EXPECT_EQ(seen.back(), total);
    int calls = 0;
    EXPECT_FALSE(renderPdfExport(doc, [&](qsizetype done, qsizetype) {
                     ++calls;
                     // The count given to the callback starts at 1: page 1 returns true and goes
                     // on, page 2 returns false and ends the rendering after two calls. A stopped
                     // rendering gives an empty result, not a shortened PDF.
                     return done < 2;
                 }).has_value());
    EXPECT_EQ(calls, 2);
}
