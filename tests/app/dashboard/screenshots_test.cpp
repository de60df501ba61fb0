// Pictures of the dashboard and the business reports, and the report's PDF, for a person to
// look at; they assert nothing. Written only when TALLYMAR_SCREENSHOT_DIR names a folder.
#include <QScrollArea>

#include "core/services/share_service.h"
#include "dashboard_fixture.h"
#include "features/dashboard/presentation/business_reports_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/print_orchestration.h"
#include "support/ui/shown_theme.h"

namespace {

// Keeps the bytes of the last file handed over for sharing and ignores the other arguments. A
// second share overwrites the first, so reports() writes the PDF out right after its export.
struct KeepingShare : ShareService {
    QByteArray bytes;
    QString shareFile(QWidget*, const QByteArray& data, const QString&, const QString&,
                      const QString&, const QRect&) override {
        bytes = data;
        return QString();
    }
};

class DashboardScreenshots : public DashboardFixture {
protected:
    // Member objects are built before this body runs, so share already exists when the fixture is
    // given its address.
    DashboardScreenshots() { shareService = &share; }
    void SetUp() override {
        folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
        // GTEST_SKIP returns from SetUp and GoogleTest then leaves the test body out. Standing
        // before the base SetUp, it spares a run without the folder the work of building the
        // fixture.
        if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_SCREENSHOT_DIR not set";
        DashboardFixture::SetUp();
        QDir().mkpath(folder);
        addBusiness(QStringLiteral("Harbour Café"));
        admin = addStaff("Amina Diallo", StaffRole::admin);
        const StaffEntity ben = addStaff("Ben Okafor", StaffRole::cashier);
        signIn(admin);
        const QString drinks = addCategory("Drinks");
        const QString bakery = addCategory("Bakery");
        struct P {
            const char* name;
            int64_t price, cost, stock;
            QString category;
        };
        const P products[] = {
            {"Espresso", 250, 60, 40, drinks},      {"Cappuccino", 350, 90, 35, drinks},
            {"Croissant", 300, 120, 4, bakery},     {"Banana bread", 280, 100, 2, bakery},
            {"Orange juice", 400, 150, 12, drinks}, {"Muffin", 260, 90, 7, bakery}};
        std::vector<QString> ids;
        for (const P& p : products) {
            ids.push_back(addProduct(p.name, p.price, p.cost, p.stock, p.category));
        }
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 140; ++i) {
            // i stays below 140, so the dates go back in steps of two days, from today to 278 days
            // ago, at a quarter past some hour from 7 to 18.
            const QDateTime at(now.date().addDays(-(i % 200) * 2), QTime(7 + (i * 5) % 12, 15));
            // b is product 1 for an even i and product 4 for an odd one, so it never equals a: i =
            // 1 gives 1 and 4, i = 4 gives 4 and 1.
            const QString a = ids[size_t(i % 6)], b = ids[size_t((i * 3 + 1) % 6)];
            const int64_t qa = 1 + i % 3, total = qa * 300 + 280;
            // The splits must add up to total. For i = 4, qa is 2 and total 880, paid as 680 in
            // cash and 200 by card; the smallest total is 580, so the cash part stays positive.
            addSale(at, {{a, qa, qa * 300}, {b, 1, 280}},
                    i % 4 == 0 ? std::vector<Split>{{"Cash", total - 200}, {"Card", 200}}
                               : std::vector<Split>{{i % 3 ? "Cash" : "Mobile money", total}},
                    i % 2 ? admin.id : ben.id, i % 17 == 0 ? "partial" : "paid",
                    i % 17 == 0 ? 150 : 0);
        }
        addSale(now.addSecs(-300), {{ids[0], 2, 500}}, {{"Cash", 500}}, admin.id);
        addExpense("Rent", 90000, now.addDays(-3));
        addExpense("Utilities", 12050, now.addDays(-8));
        addAdjustment(ids[2], 24, "purchase", now.addDays(-5));
        addAdjustment(ids[2], -3, "damaged", now.addDays(-4));
        addAdjustment(ids[3], -5, "pos_sale", now.addDays(-2));
        addAdjustment(ids[4], 12, "initial_stock", now.addDays(-9));
        announce();
    }
    // Must come before the screen is mounted, as both callers do, so that the screen is built in
    // Arabic. The window's direction is set on its own here, beside the locale.
    void arabic() {
        auto* scope = new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
        (void)scope;
        window->setLayoutDirection(Qt::RightToLeft);
    }
    void save(QWidget* widget, const QString& name) {
        // Lets the event loop run, so that pending layout and data updates reach the widget before
        // it is grabbed.
        QTest::qWait(100);
        widget->grab().save(QDir(folder).filePath(name));
    }
    void dashboard(int width, int height, const QString& name) {
        auto* screen = mount(new DashboardScreen(*container, {}), width, height);
        save(screen, name);
    }
    // The name comes without a suffix, because three files grow from it: "reports_wide" gives
    // reports_wide.png, reports_wide_full.png and reports_wide.pdf.
    void reports(int width, const QString& name) {
        auto* screen = mount(new BusinessReportsScreen(*container), width, 900);
        // An EXPECT and not an ASSERT: a load that never ends fails the test but still leaves a
        // picture of the state it got stuck in.
        EXPECT_TRUE(pumpUntil([screen] { return !screen->isLoading(); }));
        pump();
        save(screen, name + ".png");
        // The whole report, below the fold too.
        QWidget* content = screen->findChild<QWidget*>("reportsContent");
        if (content) save(content, name + "_full.png");
        screen->exportReport(BusinessReportsScreen::ExportFormat::pdf);
        QFile pdf(QDir(folder).filePath(name + ".pdf"));
        if (pdf.open(QIODevice::WriteOnly)) pdf.write(share.bytes);
    }
    QString folder;
    KeepingShare share;
    StaffEntity admin;
};

TEST_F(DashboardScreenshots, DashboardWide) { dashboard(1280, 860, "dashboard_wide.png"); }
TEST_F(DashboardScreenshots, DashboardNarrow) { dashboard(420, 900, "dashboard_narrow.png"); }
TEST_F(DashboardScreenshots, DashboardArabic) {
    arabic();
    dashboard(1280, 860, "dashboard_ar.png");
}
TEST_F(DashboardScreenshots, ReportsWide) { reports(1400, "reports_wide"); }
TEST_F(DashboardScreenshots, ReportsNarrow) { reports(420, "reports_narrow"); }
TEST_F(DashboardScreenshots, DashboardDark) {
    showTheme(*container, AppTheme::dark());
    dashboard(1280, 860, "dashboard_dark.png");
}
TEST_F(DashboardScreenshots, ReportsDark) {
    showTheme(*container, AppTheme::dark());
    reports(1400, "reports_dark");
}
TEST_F(DashboardScreenshots, ReportsArabic) {
    arabic();
    reports(1400, "reports_ar");
}

}  // namespace
