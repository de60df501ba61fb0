// Pictures of the sales history for a person to look at; they assert nothing. Written only
// when TALLYMAR_SCREENSHOT_DIR names a folder.
#include "sales_history_fixture.h"

namespace {

// Each test starts from the same six back-dated sales and one expense, mounts screens and passes
// them to save(). credit holds the id of the one sale the detail pictures show.
class SalesHistoryScreenshots : public SalesHistoryFixture {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
        // The macro returns from SetUp() before the base fixture or the folder is set up, and the
        // test body is then skipped.
        if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_SCREENSHOT_DIR not set";
        SalesHistoryFixture::SetUp();
        QDir().mkpath(folder);
        addPaymentMethods({QStringLiteral("Cash"), QStringLiteral("Card")});
        const QDateTime now = QDateTime::currentDateTime();
        struct Row {
            int teas;
            int cakes;
            std::optional<double> creditPaid;
            bool refund;
            bool byCashier;
        };
        // A missing creditPaid and a creditPaid of 0.0 are different cases: the first passes no
        // value to sell(), the second passes an explicit zero.
        const Row rows[] = {{2, 1, std::nullopt, false, false}, {1, 0, std::nullopt, true, true},
                            {0, 3, 4.0, false, false},          {4, 2, std::nullopt, false, true},
                            {1, 1, 0.0, false, false},          {3, 0, std::nullopt, false, false}};
        int minutes = 5;
        for (const Row& r : rows) {
            std::vector<CartLine> lines;
            // A zero quantity adds no line, so the second sale holds tea only and the third cake
            // only.
            if (r.teas) lines.push_back({tea, QStringLiteral("Green tea"), 2.5, r.teas});
            if (r.cakes) lines.push_back({cake, QStringLiteral("Carrot cake"), 4.0, r.cakes});
            const QString id = sell(lines, r.creditPaid,
                                    r.byCashier ? std::optional<QString>(cashier.id) : admin.id);
            if (r.refund) await(sales()->refundSale(business, id, admin.id));
            // The sale time is overwritten so that the list shows spread-out times: 5, 42, 79,
            // 116, 153 and 190 minutes before now.
            exec(QStringLiteral("UPDATE sales SET created_at = ? WHERE id = ?"),
                 {now.addSecs(-60 * minutes).toSecsSinceEpoch(), id});
            minutes += 37;
            // Only the third row, with 4.0, passes this test; the fifth has a value, but it is
            // zero.
            if (r.creditPaid && *r.creditPaid > 0) credit = id;
        }
        exec(QStringLiteral("INSERT INTO expenses (id, business_id, category, amount, note, "
                            "expense_date, payment_method, created_at, updated_at) VALUES (?, ?, "
                            "'Utilities', 4500, 'Electricity bill', ?, 'Card', 1, 1)"),
             {generateUuid(), business, now.addSecs(-60 * 50).toSecsSinceEpoch()});
        settle();
    }
    void save(QWidget* widget, const QString& name) {
        // The wait runs the event loop for a moment, so pending layout and painting can finish
        // before the widget is grabbed.
        QTest::qWait(100);
        widget->grab().save(QDir(folder).filePath(name));
    }
    QString folder;
    QString credit;
};

TEST_F(SalesHistoryScreenshots, List) {
    SalesListScreen* list = mountList(1366, 820);
    save(list, QStringLiteral("sales_list_wide.png"));
    resize(list, 420, 860);
    save(list, QStringLiteral("sales_list_narrow.png"));
    resize(list, 1000, 800);
    save(list, QStringLiteral("sales_list_medium.png"));
    resize(list, 800, 600);
    save(list, QStringLiteral("sales_list_800x600.png"));
    list->pickCustomDateRange();
    settle();
    // If no dialog came up, its picture is left out and the test still passes. reject() closes the
    // dialog without choosing a range.
    if (QDialog* range = topDialog(QStringLiteral("dateRangeDialog"))) {
        save(range, QStringLiteral("date_range_dialog.png"));
        range->reject();
    }
}

TEST_F(SalesHistoryScreenshots, Arabic) {
    inArabic();
    SalesListScreen* list = mountList(1366, 820);
    save(list, QStringLiteral("sales_list_wide_ar.png"));
    SaleDetailScreen* detail = mountDetail(credit, 1280);
    save(detail, QStringLiteral("sale_detail_wide_ar.png"));
}

TEST_F(SalesHistoryScreenshots, Detail) {
    SaleDetailScreen* detail = mountDetail(credit, 1280);
    save(detail, QStringLiteral("sale_detail_wide.png"));
    resize(detail, 480, 900);
    save(detail, QStringLiteral("sale_detail_narrow.png"));
    const QString order = openOrder({{tea, QStringLiteral("Green tea"), 2.5, 2},
                                     {cake, QStringLiteral("Carrot cake"), 4.0, 1}});
    SaleDetailScreen* open = mountDetail(order, 1280);
    save(open, QStringLiteral("sale_detail_open_order.png"));
    // This clicks on the first detail screen, not the open order mounted after it, so that screen
    // has to stay alive until here.
    button<BusyButton>(detail, QStringLiteral("clearBalanceButton"))->click();
    settle();
    if (auto* dialog =
            static_cast<ClearBalanceDialog*>(topDialog(QStringLiteral("clearBalanceDialog")))) {
        // The cast above is unchecked and relies on the object name alone. Split mode is set first
        // so that the picture shows it.
        dialog->setSplitMode(true);
        save(dialog, QStringLiteral("clear_balance_dialog.png"));
    }
}

}  // namespace
