/*
 * Drives SalesListScreen through its presenter, chips, menus and dialogs over rows written to the
 * fixture's database, and checks the rows, totals, geometry and painted pixels that come out. A
 * test usually writes its sales, mounts the screen, changes something, pumps until the load has
 * ended and only then reads view() or the timeline model. Two plain tests cover the period bounds
 * and the splitting of a balance without a screen. Some tests turn the application's layout
 * direction, which every widget shares, and must turn it back before they end.
 */
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <map>

#include "core/providers/table_changes_provider.h"
#include "features/expenses/providers/expenses_stream_provider.h"
#include "features/sales/domain/history/balance_split.h"
#include "features/sales/domain/history/history_period.h"
#include "features/sales/presentation/history/date_range_dialog.h"
#include "features/sales/presentation/history/sales_timeline_model.h"
#include "features/sales/providers/sales_stream_provider.h"
#include "sales_history_fixture.h"
#include "shared/pill_chip.h"
#include "shared/print_orchestration.h"
#include "support/ui/fake_share_service.h"
#include "support/ui/shown_theme.h"
#include "ui/theme/app_theme_provider.h"

namespace {

class SalesList : public SalesHistoryFixture {
protected:
    // Moves a sale in time by rewriting created_at, which holds epoch seconds. Both callers do
    // this before mounting the list, so its first load already sees the new time.
    void at(const QString& saleId, const QDateTime& when) {
        exec(QStringLiteral("UPDATE sales SET created_at = ? WHERE id = ?"),
             {when.toSecsSinceEpoch(), saleId});
    }
};

TEST_F(SalesList, NarrowsByPeriodRefundStateAndCashierAndTotalsForAdmins) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = sell({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    const QString refunded = sell({{cake, QStringLiteral("Carrot cake"), 4.0, 1}});
    await(sales()->refundSale(business, refunded, admin.id));
    const QString byCashier =
        sell({{tea, QStringLiteral("Green tea"), 2.5, 1}}, std::nullopt, cashier.id);
    const QString lastWeek = sell({{cake, QStringLiteral("Carrot cake"), 4.0, 3}});
    at(lastWeek, now.addDays(-5));
    // The amount column holds hundredths: the 300 written here is the $3.00 in the totals below.
    exec(QStringLiteral("INSERT INTO expenses (id, business_id, category, amount, expense_date, "
                        "created_at, updated_at) VALUES (?, ?, 'Rent', 300, ?, 1, 1)"),
         {generateUuid(), business, now.toSecsSinceEpoch()});

    SalesListScreen* list = mountList();
    EXPECT_EQ(list->view().shownSales.size(), 3u);
    ASSERT_EQ(list->view().shownExpenses.size(), 1u);
    // Today's net sales are 2 x 2.50 + 1 x 2.50 = 7.50. The receipts count the refunded sale too,
    // while its 4.00 is shown as a refund of its own, and 7.50 less the 3.00 of expenses leaves
    // 4.50. The sale from five days ago is outside the period.
    EXPECT_EQ(list->totalsText(),
              QStringLiteral("$7.50 | 3 receipts | $4.00 | 1 sale | -$3.00 | Net after: $4.50"));

    // The week reaches back far enough to take in the sale moved five days, which makes four.
    list->presenter()->setPeriod(HistoryPeriod::week);
    EXPECT_TRUE(pumpUntil([list] { return !list->isLoading(); }));
    EXPECT_EQ(list->view().shownSales.size(), 4u);
    list->presenter()->setRefundFilter(true);
    EXPECT_TRUE(pumpUntil([list] { return !list->isLoading(); }));
    ASSERT_EQ(list->view().shownSales.size(), 1u);
    EXPECT_EQ(list->view().shownSales[0].id, refunded);
    list->presenter()->setRefundFilter(std::nullopt);
    list->presenter()->setCashierFilter(cashier.id);
    EXPECT_TRUE(pumpUntil([list] { return !list->isLoading(); }));
    ASSERT_EQ(list->view().shownSales.size(), 1u);
    EXPECT_EQ(list->view().shownSales[0].id, byCashier);

    // A search hides the expenses.
    list->presenter()->setCashierFilter(std::nullopt);
    EXPECT_TRUE(pumpUntil([list] { return !list->isLoading(); }));
    list->presenter()->setSearchText(saleNumberOf(today));
    EXPECT_TRUE(list->view().shownExpenses.empty());
    EXPECT_EQ(list->view().shownSales.size(), 1u);
}

TEST_F(SalesList, TheStatusChipsNarrowByPaymentStatusAndTheUnsettledCreditSalesCarryTheirs) {
    const QString paid = sell({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    // The second argument is what was paid: 1.00 of 4.00 leaves the sale partial, 0.00 of 8.00
    // leaves it unpaid, and leaving it out pays in full.
    const QString partial = sell({{cake, QStringLiteral("Carrot cake"), 4.0, 1}}, 1.0);
    const QString unpaid = sell({{cake, QStringLiteral("Carrot cake"), 4.0, 2}}, 0.0);
    auto shown = [](SalesListScreen* list) {
        QStringList ids;
        for (const SaleEntity& sale : list->view().shownSales) ids << sale.id;
        ids.sort();
        return ids;
    };
    // The chip cases ask which sales are shown and not in what order, so both sides of the
    // comparison are sorted.
    auto sorted = [](QStringList ids) {
        ids.sort();
        return ids;
    };
    SalesListScreen* list = mountList();
    const auto chips = list->findChildren<PillChip*>(QStringLiteral("salesStatusChip"));
    ASSERT_EQ(chips.size(), 5);
    // In chip order: all, paid, partial, unpaid, outstanding.
    const std::vector<QStringList> narrowed = {
        sorted({paid, partial, unpaid}), {paid}, {partial}, {unpaid}, sorted({partial, unpaid})};
    for (int i = 0; i < chips.size(); ++i) {
        SCOPED_TRACE(i);
        chips[i]->click();
        ASSERT_TRUE(pumpUntil([list] { return !list->isLoading(); }));
        EXPECT_EQ(shown(list), narrowed[size_t(i)]);
        // Each click must also release the chip selected before it, so exactly one is selected
        // after every step.
        for (int j = 0; j < chips.size(); ++j) EXPECT_EQ(chips[j]->isSelected(), i == j);
    }

    std::map<QString, std::optional<SalePaymentStatus>> statuses;
    const SalesTimelineModel* model = list->timelineModel();
    for (int i = 0; i < model->rowCount(); ++i)
        statuses[model->row(i).saleId] = model->row(i).status;
    // A sale missing from the model would come out of the map as an empty optional and fail here,
    // so this also proves that the row is there.
    EXPECT_EQ(statuses[partial], SalePaymentStatus::partial);
    EXPECT_EQ(statuses[unpaid], SalePaymentStatus::unpaid);

    // Opened narrowed to what is still owed, as the dashboard does.
    auto* owed = mount(new SalesListScreen(*container, SaleListFilter::outstandingPaymentStatuses));
    ASSERT_TRUE(pumpUntil([owed] { return !owed->isLoading(); }));
    EXPECT_EQ(shown(owed), sorted({partial, unpaid}));
    const auto owedChips = owed->findChildren<PillChip*>(QStringLiteral("salesStatusChip"));
    ASSERT_EQ(owedChips.size(), 5);
    // The filter given to the constructor has to show in the chips as well, or the list would be
    // narrowed while "all" looked selected.
    EXPECT_TRUE(owedChips[4]->isSelected());
    EXPECT_FALSE(owedChips[0]->isSelected());
}

TEST_F(SalesList, CashiersSeeOnlyTheirOwnSalesWithoutTotals) {
    sell({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    const QString mine =
        sell({{tea, QStringLiteral("Green tea"), 2.5, 1}}, std::nullopt, cashier.id);
    signIn(cashier);
    SalesListScreen* list = mountList();
    EXPECT_EQ(list->presenter()->errorText(), std::nullopt);
    ASSERT_EQ(list->view().shownSales.size(), 1u);
    EXPECT_EQ(list->view().shownSales[0].id, mine);
    EXPECT_FALSE(list->presenter()->totalsShown());
    // isVisibleTo() asks whether the field would show if the list did, so the answer doesn't
    // depend on the list itself being on screen.
    EXPECT_FALSE(list->cashierField()->isVisibleTo(list));
}

TEST_F(SalesList, ReloadsSilentlyAfterChangesAndWhenTheBusinessChanges) {
    // The live reload's timers are collected here and fire only when the test calls them, so no
    // real delay is waited for.
    std::vector<std::function<void()>> timers;
    // An action already stored in the list can't be taken out by its timer, so cancel() sets a
    // flag that the action checks before it runs.
    struct Manual : OneShotTimer {
        bool* cancelled;
        explicit Manual(bool* c) : cancelled(c) {}
        void cancel() override { *cancelled = true; }
    };
    // Each flag has its own heap allocation, so the pointers held by the timers and actions stay
    // good when the vector grows. The factory shares ownership of the vector.
    auto cancelled = std::make_shared<std::vector<std::unique_ptr<bool>>>();
    SalesListScreen* list = mount(new SalesListScreen(*container), 1280, 800);
    // Set before the sales are made, so the reloads they ask for go through the factory.
    list->presenter()->setTimerFactory(
        [&timers, cancelled](std::chrono::milliseconds delay, std::function<void()> action) {
            EXPECT_EQ(delay, SalesHistoryPresenter::kLiveReloadDelay);
            cancelled->push_back(std::make_unique<bool>(false));
            bool* flag = cancelled->back().get();
            timers.push_back([flag, action] {
                if (!*flag) action();
            });
            return std::make_unique<Manual>(flag);
        });
    EXPECT_TRUE(pumpUntil([list] { return !list->isLoading(); }));
    settle();
    EXPECT_TRUE(list->view().shownSales.empty());
    sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    settle();
    ASSERT_FALSE(timers.empty());
    // Cancelled timers are called as well and do nothing, so it doesn't matter how many were
    // started for the two sales.
    for (auto& fire : timers) fire();
    EXPECT_FALSE(list->isLoading()) << "a live reload keeps the rows on screen";
    // The rows arrive some time after the reload was started, without isLoading() having been
    // raised, so the wait is on the rows themselves.
    EXPECT_TRUE(pumpUntil([list] { return list->view().shownSales.size() == 2; }));
    EXPECT_EQ(list->view().shownSales.size(), 2u);

    // Another business becomes the current one: its rows, not the old ones.
    const QString first = business;
    // The fixture's business now names the new shop, which the last check of this test confirms,
    // so the old id has to be saved first.
    addBusiness(QStringLiteral("Second Shop"));
    run([](DbSession& s) { s.notifyUpdates({{QStringLiteral("businesses"), std::nullopt}}); });
    // Selecting an id isn't enough by itself: the test waits until the effective business has
    // followed before it looks at the list.
    notifierOf(*container, selectedBusinessIdProvider).set(business);
    EXPECT_TRUE(
        pumpUntil([this] { return container->read(effectiveBusinessIdProvider) == business; }));
    settle();
    EXPECT_TRUE(pumpUntil([list] { return !list->isLoading(); }));
    settle();
    // Both sales belong to the first shop, so any row left here would be one of the old business.
    EXPECT_TRUE(list->view().shownSales.empty());
    EXPECT_NE(first, business);
}

// The live reload is told that sales or expenses changed; it never keeps a list of every
// closed sale (or expense) of the business to be told so.
TEST_F(SalesList, TheLiveReloadKeepsNoListOfEverySaleOfTheBusiness) {
    // A sale 40 days old belongs to the business but not to today's period, so the list opens
    // empty even though the table is not.
    const QString old = sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    at(old, QDateTime::currentDateTime().addDays(-40));
    SalesListScreen* list = mountList();
    EXPECT_TRUE(list->view().shownSales.empty());
    EXPECT_TRUE(container->exists(tableChangesProvider(QStringLiteral("sales"))));
    // These two providers would hold all the rows of the business. The screen may watch the
    // table's change signal but must not bring either of them to life.
    EXPECT_FALSE(container->exists(salesForBusinessProvider(business)));
    EXPECT_FALSE(container->exists(expensesForBusinessProvider(business)));
    sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    EXPECT_TRUE(pumpUntil([list] { return list->view().shownSales.size() == 1; }));
    exec(QStringLiteral("INSERT INTO expenses (id, business_id, category, amount, expense_date, "
                        "created_at, updated_at) VALUES (?, ?, 'Rent', 300, ?, 1, 1)"),
         {generateUuid(), business, QDateTime::currentDateTime().toSecsSinceEpoch()});
    // The expense was written with plain SQL, so the change has to be announced by hand for the
    // list to reload; the sale made through sell() needed no such call.
    run([](DbSession& s) { s.notifyUpdates({{QStringLiteral("expenses"), std::nullopt}}); });
    EXPECT_TRUE(pumpUntil([list] { return list->view().shownExpenses.size() == 1; }));
}

TEST_F(SalesList, RefreshAsksTheSyncEngineForAPassBeforeItReloads) {
    SalesListScreen* list = mountList();
    sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    // The rows and the flag are read without further pumping, so refresh() must not complete until
    // the reload has finished too.
    await(list->presenter()->refresh());
    // An earlier failure's backoff must not refuse the pass the person asked for.
    EXPECT_EQ(engine->calls, QStringList({"clearRetryBackoff", "runOnce"}));
    EXPECT_EQ(list->view().shownSales.size(), 1u);
    EXPECT_FALSE(list->presenter()->isRefreshing());
}

TEST_F(SalesList, TheExportMenuWritesTheRowsOnScreenAndWarnsWhenThereAreNone) {
    FakeShareService share;
    shareService = &share;  // read when the screen first exports
    const QString kept = sell({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    const QString other = sell({{cake, QStringLiteral("Carrot cake"), 4.0, 1}});
    SalesListScreen* list = mountList();
    auto* exportButton = list->findChild<QToolButton*>(QStringLiteral("salesExportButton"));
    ASSERT_NE(exportButton, nullptr);
    EXPECT_FALSE(exportButton->isHidden());
    EXPECT_EQ(exportButton->toolTip(), QStringLiteral("Export"));
    auto* csv = list->findChild<QAction*>(QStringLiteral("salesExportCsv"));
    ASSERT_NE(csv, nullptr);
    EXPECT_EQ(csv->text(), QStringLiteral("Download spreadsheet"));
    EXPECT_EQ(list->findChild<QAction*>(QStringLiteral("salesExportPdf"))->text(),
              QStringLiteral("Export PDF"));

    // The last five characters of the number are enough, as the search matches a part of it.
    list->presenter()->setSearchText(saleNumberOf(kept).right(5));
    csv->trigger();
    // The file is handed over some time after the action is triggered, so the test waits for it to
    // reach the share service.
    ASSERT_TRUE(pumpUntil([&] { return !share.shared.isEmpty(); }));
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_TRUE(share.shared[0].name.startsWith(QStringLiteral("sales_export_")));
    EXPECT_TRUE(share.shared[0].bytes.contains(saleNumberOf(kept).toUtf8()));
    // The other sale is loaded but hidden by the search; finding it in the file would mean the
    // export ignored what is on screen.
    EXPECT_FALSE(share.shared[0].bytes.contains(saleNumberOf(other).toUtf8()));

    list->presenter()->setSearchText(QStringLiteral("no such sale"));
    csv->trigger();
    settle();
    // Still the one file from before: with no rows nothing is shared and only the notice appears.
    EXPECT_EQ(share.shared.size(), 1);
    EXPECT_EQ(notice(), QStringLiteral("No sales to export for the selected filters."));
}

// A saved file is confirmed with the place it went, for the PDF and the CSV alike; a cancelled
// save says nothing. The export menu opens inside the window at its right edge.
TEST_F(SalesList, ASavedExportIsConfirmedAndTheMenuStaysInsideTheWindow) {
    FakeShareService share;
    shareService = &share;
    sell({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    SalesListScreen* list = mountList();
    for (const char* action : {"salesExportCsv", "salesExportPdf"}) {
        SCOPED_TRACE(action);
        // Emptied for each action, or the wait below would end at once on the file left by the CSV
        // pass.
        share.shared.clear();
        share.savedAs = QStringLiteral("/home/shop/Documents/Tallymar exports/sales.x");
        list->findChild<QAction*>(QString::fromLatin1(action))->trigger();
        ASSERT_TRUE(pumpUntil([&] { return !share.shared.isEmpty(); }));
        ASSERT_TRUE(pumpUntil([&] { return !notice().isEmpty(); }));
        // U+2066 and U+2069 isolate the path as left-to-right text, so its slashes and names keep
        // their order inside a right-to-left sentence. The separators are those of the platform,
        // so the expected text is built the same way.
        EXPECT_EQ(notice(), QStringLiteral("Saved to ") + QChar(0x2066) +
                                QDir::toNativeSeparators(share.savedAs) + QChar(0x2069));
    }

    QWidget* window = list->window();
    auto* exportButton = list->findChild<QToolButton*>(QStringLiteral("salesExportButton"));
    ASSERT_NE(exportButton, nullptr);
    // The window somewhere on the screen with room beside it, as on a desktop.
    window->move(100, 100);
    QCoreApplication::processEvents();
    QMenu* menu = exportButton->menu();
    ASSERT_NE(menu, nullptr);
    // The menu runs its own loop; it is read and closed from inside it once it shows, however
    // long a busy machine takes to get there (a close before it shows would leave it open).
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, menu, [menu, &watcher] {
        if (!menu->isVisible()) return;
        watcher.stop();
        // The geometry is valid only while the menu is up, so it is stored on the menu and read
        // once the loop has ended.
        menu->setProperty("seenAt", menu->geometry());
        menu->close();
    });
    watcher.start();
    // Doesn't return until the menu has closed, which is why the watcher is started first.
    exportButton->showMenu();
    const QRect seen = menu->property("seenAt").toRect();
    // A popup's geometry is in screen coordinates, so the window's area is mapped to the screen
    // before the two are compared.
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // If the watcher never saw the menu the property is unset and reads as an empty rectangle.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_TRUE(area.contains(seen))
        << seen.x() << "," << seen.y() << " " << seen.width() << "x" << seen.height() << " in "
        << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
}

TEST_F(SalesList, OnlyACashierHasTheTransactionsButton) {
    using Case = std::pair<StaffRole, bool>;
    for (const auto& [role, shown] :
         {Case{StaffRole::cashier, true}, Case{StaffRole::waiter, false},
          Case{StaffRole::manager, false}, Case{StaffRole::admin, false}}) {
        // The role is signed in before the list is mounted, so each pass looks at a screen opened
        // by that role.
        signIn(addStaff("Someone", role));
        SalesListScreen* list = mountList();
        auto* button = list->findChild<QToolButton*>(QStringLiteral("salesTransactionsButton"));
        ASSERT_NE(button, nullptr);
        // The button exists for every one of these roles and is only hidden, so the lookup above
        // must succeed even where it isn't offered.
        EXPECT_EQ(!button->isHidden(), shown) << int(role);
        if (shown) {
            EXPECT_EQ(button->toolTip(), QStringLiteral("Transactions"));
            button->click();
            settle();
            EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("transactionsListScreen")));
        }
        delete list;
    }
}

TEST_F(SalesList, TheCustomRangeIsPickedInItsDialogAndCancellingKeepsThePeriod) {
    SalesListScreen* list = mountList();
    list->pickCustomDateRange();
    settle();
    // The cast is unchecked and relies on the object name belonging to this dialog class alone.
    auto* dialog = static_cast<DateRangeDialog*>(topDialog(QStringLiteral("dateRangeDialog")));
    ASSERT_NE(dialog, nullptr);
    const QDate today = QDate::currentDate();
    // The dialog proposes seven days with both ends counted, from six days ago to today.
    EXPECT_EQ(dialog->range().first, today.addDays(-6));
    EXPECT_EQ(dialog->range().last, today);
    EXPECT_EQ(dialog->minimumDay(), QDate(2020, 1, 1));
    EXPECT_EQ(dialog->maximumDay(), QDate(today.year() + 2, 1, 1));
    dialog->reject();
    settle();
    // Cancelling leaves both the period and the custom range as they were, so the filter doesn't
    // change to "custom" with no dates.
    EXPECT_EQ(list->presenter()->period(), HistoryPeriod::today);
    EXPECT_FALSE(list->presenter()->customRange());

    list->pickCustomDateRange();
    settle();
    dialog = static_cast<DateRangeDialog*>(topDialog(QStringLiteral("dateRangeDialog")));
    // The later day is picked first on purpose: the range has to come out in order, 3 to 9 March,
    // whichever end is chosen first.
    dialog->pickDay(QDate(2024, 3, 9));
    dialog->pickDay(QDate(2024, 3, 3));
    dialog->applyButton()->click();
    settle();
    EXPECT_EQ(list->presenter()->period(), HistoryPeriod::custom);
    ASSERT_TRUE(list->presenter()->customRange());
    EXPECT_EQ(list->periodChips()[3]->text(), QStringLiteral("Mar 3 \u2013 Mar 9"));
    const SaleListFilter filter = list->presenter()->buildFilter();
    EXPECT_EQ(filter.from, QDateTime(QDate(2024, 3, 3), QTime(0, 0)));
    // The upper bound is the midnight after the last day, 10 March, so that all of 9 March falls
    // inside the range.
    EXPECT_EQ(filter.to, QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
}

TEST(HistoryPeriodBounds, AreElapsedSecondsFromLocalMidnight) {
    const QDateTime now(QDate(2025, 6, 18), QTime(15, 30));
    const QDateTime midnight(QDate(2025, 6, 18), QTime(0, 0));
    struct Case {
        HistoryPeriod period;
        std::optional<HistoryDateRange> range;
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
    };
    // Every span is counted back from the end of today, in seconds. From 19 June 00:00 the week
    // goes back 7 x 86400 = 604800 to 12 June, and the month 30 x 86400 = 2592000 to 20 May, so
    // today is the last of the 7 or 30 days. Where the clocks change within a span, its start is
    // therefore not a local midnight.
    const QDateTime end = midnight.addSecs(86400);
    const Case cases[] = {
        {HistoryPeriod::today, std::nullopt, midnight, end},
        {HistoryPeriod::week, std::nullopt, end.addSecs(-604800), end},
        {HistoryPeriod::month, std::nullopt, end.addSecs(-2592000), end},
        {HistoryPeriod::custom, HistoryDateRange{QDate(2025, 3, 3), QDate(2025, 3, 3)},
         QDateTime(QDate(2025, 3, 3), QTime(0, 0)),
         QDateTime(QDate(2025, 3, 3), QTime(0, 0)).addSecs(86400)},
        {HistoryPeriod::custom, std::nullopt, std::nullopt, std::nullopt},
    };
    // The custom period without a range gives no bounds at all, and the one-day range lasts a
    // whole day because its last day is included.
    for (const Case& c : cases) {
        const HistoryPeriodBounds bounds = historyPeriodBounds(c.period, c.range, now);
        EXPECT_EQ(bounds.from, c.from) << int(c.period);
        EXPECT_EQ(bounds.to, c.to) << int(c.period);
    }
    EXPECT_EQ(customPeriodChipLabel(std::nullopt), QStringLiteral("Custom"));
    EXPECT_EQ(customPeriodChipLabel(HistoryDateRange{QDate(2025, 3, 3), QDate(2025, 3, 3)}),
              QStringLiteral("Mar 3 \u2013 Mar 3"));
}

TEST(BalanceSplit, StartsHalvedAndKeepsTypedAmountsToTwoDecimals) {
    const QStringList one{QStringLiteral("Cash")};
    // Half of 0.01 can't be kept in cents, so the first line takes the whole cent and the second
    // gets what is left, 0.00. With a single method the second line repeats it.
    const auto cents = balance_split::startingLines(0.01, one);
    EXPECT_DOUBLE_EQ(cents[0].amount, 0.01);
    EXPECT_DOUBLE_EQ(cents[1].amount, 0.0);
    EXPECT_EQ(cents[1].methodName, QStringLiteral("Cash"));
    // The lines add up to the total and are still refused, so a right sum alone doesn't make a
    // split valid.
    EXPECT_FALSE(balance_split::isValid(cents, 0.01));
    const auto odd =
        balance_split::startingLines(10.05, {QStringLiteral("Cash"), QStringLiteral("Card")});
    // Half of 10.05 is 5.025; the first line is rounded up to 5.03 and the second takes the
    // remaining 5.02, so the sum stays exact.
    EXPECT_DOUBLE_EQ(odd[0].amount, 5.03);
    EXPECT_DOUBLE_EQ(odd[1].amount, 5.02);
    EXPECT_TRUE(balance_split::isValid(odd, 10.05));
    auto over = odd;
    // 12 is more than the whole balance. The rest would be -1.95, and the last line stops at 0
    // instead of going negative.
    over[0].amount = 12;
    balance_split::balanceLastLine(over, 10.05);
    EXPECT_DOUBLE_EQ(over[1].amount, 0.0);
    over[0].amount = 5.04;
    over[1].amount = 5.02;
    // 5.04 + 5.02 = 10.06, so the difference is positive when the lines exceed the total.
    EXPECT_DOUBLE_EQ(balance_split::difference(over, 10.05), 0.01);
    // Extra digits are cut off and not rounded, and a second point ends the number.
    EXPECT_EQ(balance_split::amountPrefix(QStringLiteral("12.345")), QStringLiteral("12.34"));
    EXPECT_EQ(balance_split::amountPrefix(QStringLiteral("1.2.3")), QStringLiteral("1.2"));
}

}  // namespace

namespace {

// From 1366 px the timeline shows two cards a row, each half the list wide; in a single
// column a card takes the list's whole width.
TEST_F(SalesList, WideWindowsPlaceTwoCardsARow) {
    // Five sales give at least two rows of cards in either layout, enough to compare the first two
    // cards.
    for (int i = 0; i < 5; ++i) sell({{tea, QStringLiteral("Green tea"), 2.5, 1 + i}});
    for (const auto& [width, expected] :
         std::vector<std::pair<int, int>>{{1600, 2}, {1366, 2}, {1280, 0}, {1000, 1}, {800, 1}}) {
        SCOPED_TRACE(width);
        SalesListScreen* list = mountList(width);
        // 0: either, by the room the list has beside the filters.
        if (expected != 0) EXPECT_EQ(list->columns(), expected);
        const int columns = list->columns();
        auto* view = list->findChild<QListView*>(QStringLiteral("salesTimeline"));
        ASSERT_NE(view, nullptr);
        ASSERT_GE(view->model()->rowCount(), 4);
        const QRect first = view->visualRect(view->model()->index(0, 0));
        const QRect second = view->visualRect(view->model()->index(1, 0));
        const int viewport = view->viewport()->width();
        // Follows the column count the list reports, so the width with no fixed expectation is
        // still checked for whichever layout it took.
        if (columns == 2) {
            EXPECT_EQ(second.top(), first.top());
            EXPECT_GT(second.left(), first.left());
            EXPECT_LE(second.right(), viewport);
        } else {
            EXPECT_GT(second.top(), first.top());
            // Two pixels of slack are allowed between the card and the viewport.
            EXPECT_GE(first.width(), viewport - 2);
        }
        delete list;
    }
}

}  // namespace

namespace {

// In an Arabic window a card reads from the right: its colour strip and kind icon on the
// right, the title after them, the amount, badge and chevron at the left with the chevron
// pointing left; in two columns the first card is the right one.
TEST_F(SalesList, ArabicCardsReadFromTheRight) {
    sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    // Paid only in part, so the two rows differ in payment status.
    sell({{cake, QStringLiteral("Carrot cake"), 4.0, 1}}, 1.0);
    inArabic();
    SalesListScreen* list = mountList(1600);
    ASSERT_EQ(list->columns(), 2);
    QListView* view = list->timelineView();
    ASSERT_EQ(view->model()->rowCount(), 2);
    const QRect first = view->visualRect(view->model()->index(0, 0));
    const QRect second = view->visualRect(view->model()->index(1, 0));
    EXPECT_GT(first.left(), second.left());

    auto* delegate = static_cast<SalesTimelineDelegate*>(view->itemDelegate());
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        const SalesTimelineCardGeometry g =
            delegate->cardGeometry(list->timelineModel()->row(row), cell, Qt::RightToLeft);
        // The card's edges are compared from right to left: strip, icon, title, amount, chevron.
        // Each check ties a part to its neighbour, so no fixed pixel positions are needed.
        EXPECT_EQ(g.strip.right(), g.card.right());
        EXPECT_GT(g.kindIcon.left(), g.title.right());
        EXPECT_LT(g.amount.right(), g.title.left());
        EXPECT_LT(g.chevron.right(), g.amount.left());
        EXPECT_TRUE(g.chevronMirrored);
        EXPECT_GT(g.date.right(), g.card.center().x());
        ASSERT_FALSE(g.tags.empty());
        EXPECT_GT(g.tags.front().right(), g.card.center().x());
        // A row may have no badge; where there is one it sits between the chevron and the amount.
        if (!g.badge.isNull()) {
            EXPECT_LT(g.badge.right(), g.amount.left());
            EXPECT_GT(g.badge.left(), g.chevron.right());
        }
    }
    // The strip is painted where the geometry puts it.
    const QImage shown = view->viewport()->grab().toImage();
    const SalesTimelineCardGeometry g =
        delegate->cardGeometry(list->timelineModel()->row(0), first, Qt::RightToLeft);
    const QColor primary = container->read(appThemeProvider).colorScheme.primary;
    // The geometry is in logical pixels and the grabbed image in device pixels, so points are
    // scaled by the pixel ratio before a colour is read.
    const QColor strip = shown.pixelColor(g.strip.center() * shown.devicePixelRatio());
    // The three channel distances are summed to allow for slight blending: 7 off in each channel
    // gives 21 and passes, 8 in each gives 24 and fails.
    EXPECT_LT(std::abs(strip.red() - primary.red()) + std::abs(strip.green() - primary.green()) +
                  std::abs(strip.blue() - primary.blue()),
              24);
    // A point just inside the left edge, where a strip painted for left-to-right reading would be;
    // it must not have the strip's colour.
    const QColor start =
        shown.pixelColor((g.card.topLeft() + QPoint(2, 60)) * shown.devicePixelRatio());
    EXPECT_NE(start, strip);
}

}  // namespace

namespace {

// The filter column keeps its texts whole in every language and at the widths a shop's
// screen has: the search field's hint (an example, with the field named above it) and the
// three refund segments. In Arabic the totals start at the right, under their captions.
// A customer with a long name and a phone is listed in the customer drop-down; the filter
// column keeps its width and its segments stay inside it, in Arabic too.
TEST_F(SalesList, ALongCustomerNameDoesNotWidenTheFilterColumn) {
    sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    exec(QStringLiteral("INSERT INTO customers (id, business_id, name, phone, created_at) "
                        "VALUES (?, ?, 'Fatima Al-Zahra Abdul-Rahman', '+44 20 7946 0958', 1)"),
         {generateUuid(), business});
    for (const char* code : {"en", "ar"}) {
        SCOPED_TRACE(code);
        // Each language gets a new window, which destroys the one before it with whatever it still
        // holds.
        window = std::make_unique<QWidget>();
        new AppLocalizationsScope({QLocale(QLatin1String(code))}, window.get());
        if (QLatin1String(code) == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
        for (int width : {1280, 1000}) {
            SCOPED_TRACE(width);
            SalesListScreen* list = mountList(width, 800);
            auto* column = list->findChild<QScrollArea*>(QStringLiteral("salesFilterColumn"));
            ASSERT_NE(column, nullptr);
            auto* customers = list->findChild<QComboBox*>(QStringLiteral("salesCustomerField"));
            ASSERT_NE(customers, nullptr);
            // Without the long name in the drop-down the width checks below would pass and prove
            // nothing.
            ASSERT_GT(customers->count(), 1) << "the customer is listed";
            // The content may not be wider than the part that shows, or the column's right-hand
            // side would be cut off.
            EXPECT_LE(column->widget()->width(), column->viewport()->width());
            for (QPushButton* segment : list->refundSegments()) {
                // Moved into the viewport's coordinates, since a segment's own position is
                // relative to its parent.
                const QRect at(segment->mapTo(column->viewport(), QPoint()), segment->size());
                EXPECT_TRUE(column->viewport()->rect().contains(at))
                    << segment->text().toStdString();
            }
            delete list;
        }
    }
}

// A switch of language or theme while the list is open keeps what the user chose: the
// period, the refund state and the search.
TEST_F(SalesList, ALanguageOrThemeSwitchKeepsTheFilters) {
    sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    auto* scope = new AppLocalizationsScope({QLocale(QStringLiteral("en"))}, window.get());
    SalesListScreen* list = mountList();
    list->periodChips()[1]->click();
    list->searchField()->setText(QStringLiteral("tea"));
    settle();
    ASSERT_EQ(list->presenter()->period(), HistoryPeriod::week);
    // Looks at the presenter and at the widgets: a rebuilt screen could show fresh chips and an
    // empty field while the presenter still held the old choice.
    const auto kept = [&](const char* after) {
        SCOPED_TRACE(after);
        settle();
        EXPECT_EQ(list->presenter()->period(), HistoryPeriod::week);
        EXPECT_TRUE(list->periodChips()[1]->isSelected());
        EXPECT_FALSE(list->periodChips()[0]->isSelected());
        EXPECT_EQ(list->searchField()->text(), QStringLiteral("tea"));
    };
    scope->setAppLocale(QLocale(QStringLiteral("de")));
    kept("German");
    showTheme(*container, AppTheme::dark());
    kept("dark");
    scope->setAppLocale(QLocale(QStringLiteral("ar")));
    // Changes the direction for the whole application, so it is set back below for the tests that
    // follow.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    kept("Arabic");
    showTheme(*container, AppTheme::light());
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    kept("light");
}

TEST_F(SalesList, TheFiltersKeepTheirWholeTextsInEveryLanguage) {
    sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    for (const char* code : {"en", "de", "ar", "fr", "es", "pt"}) {
        SCOPED_TRACE(code);
        window = std::make_unique<QWidget>();
        new AppLocalizationsScope({QLocale(QLatin1String(code))}, window.get());
        if (QLatin1String(code) == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
        for (const auto& [width, height] : std::vector<std::pair<int, int>>{
                 {1366, 820}, {1000, 800}, {900, 700}, {800, 600}, {480, 800}}) {
            SCOPED_TRACE(width);
            SalesListScreen* list = mountList(width, height);
            QLineEdit* search = list->searchField();
            // Measured in the field's own font, as the room a hint needs depends on it as much as
            // on the language.
            const QFontMetrics metrics(search->font());
            // The hint's room: the field less its frame, the search icon and the clear button.
            EXPECT_LE(metrics.horizontalAdvance(search->placeholderText()), search->width() - 64)
                << search->placeholderText().toStdString();
            auto* label = list->findChild<QLabel*>(QStringLiteral("salesSearchLabel"));
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->text().isEmpty());
            // A label narrower than its size hint would cut its text; the segments are held to the
            // same rule below.
            EXPECT_LE(label->sizeHint().width(), label->width());
            for (QPushButton* segment : list->refundSegments()) {
                SCOPED_TRACE(segment->text().toStdString());
                EXPECT_GE(segment->width(), segment->sizeHint().width());
            }
            if (QLatin1String(code) == QLatin1String("ar")) {
                for (const char* name : {"salesNetSales", "salesReceiptCount"}) {
                    auto* figure = list->findChild<QLabel*>(QLatin1String(name));
                    ASSERT_NE(figure, nullptr);
                    EXPECT_EQ(sideOf(figure), Qt::AlignRight) << name;
                }
            }
            delete list;
        }
    }
}

}  // namespace

namespace {

// The range calendar wears the app's colours rather than Qt's: no red weekends, muted weekday
// names, the range's ends in the primary colour, the app's arrows pointing the way the page
// reads (mirrored in Arabic) and the navigation bar in the surface colour.
TEST_F(SalesList, TheRangeCalendarWearsTheAppsLook) {
    const AppColorScheme colors = container->read(appThemeProvider).colorScheme;
    // Keeps the arrow drawn in each direction, so the two can be compared after both passes.
    std::map<Qt::LayoutDirection, QImage> nextArrow;
    // A failed ASSERT returns from the test at once. The destructor puts the direction back on
    // that way out too, so later tests don't run right to left.
    struct RestoreDirection {
        ~RestoreDirection() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(direction));
        // Dialogs take the application's direction, as the app sets it for a language.
        QGuiApplication::setLayoutDirection(direction);
        window->setLayoutDirection(direction);
        SalesListScreen* list = mountList();
        list->pickCustomDateRange();
        settle();
        auto* dialog = static_cast<DateRangeDialog*>(topDialog(QStringLiteral("dateRangeDialog")));
        ASSERT_NE(dialog, nullptr);
        QCalendarWidget* calendar = dialog->calendar();
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
            EXPECT_NE(calendar->weekdayTextFormat(day).foreground().color(), QColor(Qt::red));
        }
        EXPECT_EQ(calendar->headerTextFormat().foreground().color(), colors.onSurfaceVariant);
        const QDate last = dialog->range().last;
        EXPECT_EQ(calendar->dateTextFormat(last).background().color(), colors.primary);
        // The day before the last lies inside the proposed seven-day range and isn't an end, so it
        // has the softer colour.
        EXPECT_EQ(calendar->dateTextFormat(last.addDays(-1)).background().color(),
                  colors.primaryContainer);
        // The object names here are the ones QCalendarWidget gives its own parts, not the app's,
        // so each lookup is checked before use.
        auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
        auto* previous = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
        ASSERT_NE(next, nullptr);
        ASSERT_NE(previous, nullptr);
        // Icons can't be compared by their looks directly, so both arrows are drawn at one size
        // and compared as images; the previous arrow must be the next one flipped sideways.
        nextArrow[direction] = next->icon().pixmap(20, 20).toImage();
        EXPECT_EQ(previous->icon().pixmap(20, 20).toImage(),
                  nextArrow[direction].mirrored(true, false));
        auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
        ASSERT_NE(bar, nullptr);
        const QImage shown = bar->grab().toImage();
        // A point near the bar's corner, where its background shows. The plain RGB values are
        // compared because QColor's equality also takes in how the colour is stored.
        EXPECT_EQ(shown.pixelColor(2, 2).rgb(), colors.surface.rgb());
        dialog->reject();
        settle();
        delete list;
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // The next arrow in a right-to-left page must be the flipped left-to-right one; the checks
    // inside the loop compare arrows of one direction only and would miss a pair that never
    // turned.
    EXPECT_EQ(nextArrow[Qt::RightToLeft], nextArrow[Qt::LeftToRight].mirrored(true, false));
}

}  // namespace
