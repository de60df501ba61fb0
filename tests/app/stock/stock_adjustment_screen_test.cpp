/*
 * Drives the stock adjustment screen through its widgets, from the right to see the form up to the
 * journal rows a submission leaves. The screen shows one of the modes noBusiness, restricted or
 * form, and most tests start in the last with a manager signed in. Products are chosen in the
 * picker sheet or the selection list, and each gets a row with a quantity field. A submission ends
 * in a notice, and the tests then compare the form with the stock in the database. Rows changed by
 * plain SQL reach the screen only after the product provider is invalidated.
 */
#include "features/inventory/presentation/stock_adjustment_screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "features/business/providers/business_selection_provider.h"
#include "features/inventory/presentation/product_picker_sheet.h"
#include "features/inventory/presentation/stock_adjustment_form.h"
#include "features/inventory/presentation/stock_adjustment_history_screen.h"
#include "features/products/providers/products_stream_provider.h"
#include "l10n/app_localizations_scope.h"
#include "shared/busy_button.h"
#include "shared/management_page.h"
#include "stock_fixture.h"
#include "support/ui/cut_texts.h"
#include "ui/theme/app_style_roles.h"

namespace {

// Adds the steps a user takes on the form to the stock fixture. They act on the real widgets and
// let the event loop settle where the screen reacts later.
class StockAdjustmentScreenTest : public StockScreenFixture {
protected:
    StockAdjustmentScreen* open(int width = 1280) {
        return mount(new StockAdjustmentScreen(*container, std::nullopt), width);
    }
    void setUpShop() {
        addBusiness();
        // The manager is read back after signing in, so a test can compare the user id written to
        // the journal.
        signIn(addStaff("Mona", StaffRole::manager));
        manager = *signedIn();
    }
    NewStockAdjustmentPage* openForm(int width = 1280) {
        StockAdjustmentScreen* screen = open(width);
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(screen->mode(), "form");
        return screen->adjustmentPage();
    }
    // Ticks the products in the sheet, in this order, and closes it with OK.
    void pick(NewStockAdjustmentPage* form, const QStringList& ids) {
        ProductPickerSheet* sheet = form->openProductPicker();
        pump();
        // The order of ticking becomes the order of the selection, which is also the order of
        // writing.
        for (const QString& id : ids) sheet->setTicked(id, true);
        sheet->okButton()->click();
        settle();
    }
    void setQuantity(NewStockAdjustmentPage* form, const QString& id, const QString& text) {
        form->quantityField(id)->setText(text);
    }
    void submit(NewStockAdjustmentPage* form) {
        form->submitButton()->click();
        // Works for both outcomes: a refused submission is not busy and passes at once, a write is
        // waited for until it ends.
        EXPECT_TRUE(pumpUntil([&] { return !form->isBusy(); }));
        settle();
    }
    QStringList shownNames(NewStockAdjustmentPage* form) {
        QStringList out;
        // In the order on screen, which is by name and can differ from selectedIds.
        for (SelectedProductRow* row : form->shownRows()) out << row->productName();
        return out;
    }
    // Rows written with plain SQL announce nothing; the live list reads them again.
    void reloadProducts() {
        container->invalidate(productsForBusinessProvider(business));
        settle();
    }
    StaffEntity manager;
};

TEST_F(StockAdjustmentScreenTest, OnlyAdminsAndManagersOfACurrentBusinessSeeTheForm) {
    StockAdjustmentScreen* screen = open();
    EXPECT_EQ(screen->mode(), "noBusiness");
    EXPECT_EQ(shownText(screen, "stockAdjustmentNoBusinessTitle"), "No business selected.");
    addBusiness();
    // The screen stays open throughout: the new business and each sign-in below must change its
    // mode without mounting it again.
    container->invalidate(businessesStreamProvider);
    settle();
    // Nobody signed in is no one with the right to change stock.
    EXPECT_EQ(screen->mode(), "restricted");
    EXPECT_EQ(shownText(screen, "stockAdjustmentRestrictedTitle"), "Access restricted");
    EXPECT_EQ(shownText(screen, "stockAdjustmentRestrictedText"),
              "You do not have permission to adjust stock.");
    signIn(addStaff("Cass", StaffRole::cashier));
    EXPECT_EQ(screen->mode(), "restricted");
    signIn(addStaff("Ada", StaffRole::admin, "4321"));
    EXPECT_EQ(screen->mode(), "form");
    EXPECT_EQ(screen->page()->title(), "Update stock");
}

TEST_F(StockAdjustmentScreenTest, ADeliveryOfSeveralProductsIsWrittenInSelectionOrder) {
    setUpShop();
    const QString milk = addProduct("Milk", 3);
    const QString apples = addProduct("apples", 0);
    const QString bread = addProduct("Bread", 10);
    // A service and a product without tracked stock, neither of which may be offered.
    addProduct("Delivery fee", 0, true, true);
    addProduct("Gift wrap", 0, false);
    NewStockAdjustmentPage* form = openForm();
    EXPECT_TRUE(form->isWide());
    // Offered: stock-tracked goods only, by name code unit by code unit.
    ProductPickerSheet* sheet = form->openProductPicker();
    pump();
    EXPECT_EQ(sheet->listedNames(), QStringList({"Bread", "Milk", "apples"}));
    EXPECT_EQ(
        sheet->findChild<QListWidget*>("productPickerList")->property(kAppRoleProperty).toString(),
        "card")
        << "the sheet's list has the card look of the app's lists";
    // The search ignores case and the spaces around the text, so this finds Milk.
    sheet->searchField()->setText("  MIL ");
    EXPECT_EQ(sheet->listedNames(), QStringList({"Milk"}));
    sheet->searchField()->clear();
    for (const QString& id : {milk, apples, bread}) sheet->setTicked(id, true);
    sheet->reject();  // closing it any way keeps what was ticked
    settle();
    // The selection keeps the order of ticking, while the rows are sorted by name.
    EXPECT_EQ(form->selectedIds(), QStringList({milk, apples, bread}));
    EXPECT_EQ(shownNames(form), QStringList({"Bread", "Milk", "apples"}));
    EXPECT_EQ(form->productButton()->text(), "3 products selected");
    EXPECT_EQ(form->reasonOptions(), QStringList({"purchase", "customer_return", "sale_refund",
                                                  "received_other", "correction_add"}));

    // Leading zeros are accepted: "007" counts as 7 and takes the milk from 3 to 10.
    setQuantity(form, milk, "007");
    setQuantity(form, apples, "12");
    setQuantity(form, bread, "1");
    // Index 0 is the first reason offered for adding, "purchase".
    form->reasonBox()->setCurrentIndex(0);
    form->noteField()->setPlainText("  Tuesday delivery  ");
    submit(form);
    EXPECT_EQ(notice(), "Stock updated");
    EXPECT_EQ(stockOf(milk), 10);
    EXPECT_EQ(stockOf(apples), 12);
    EXPECT_EQ(stockOf(bread), 11);
    // Joins the journal rows in the order they were inserted. Milk (7), apples (12) and bread (1)
    // follow the ticking and not the sorted rows, and the note has lost its outer spaces.
    EXPECT_EQ(text("SELECT group_concat(quantity_delta || ':' || reason_code || ':' || note || ':' "
                   "|| user_id, '|') FROM (SELECT * FROM stock_adjustments ORDER BY rowid)"),
              QStringLiteral("7:purchase:Tuesday delivery:%1|12:purchase:Tuesday delivery:%1|"
                             "1:purchase:Tuesday delivery:%1")
                  .arg(manager.id));
    EXPECT_TRUE(form->selectedIds().isEmpty());
    EXPECT_TRUE(form->noteField()->toPlainText().isEmpty());
    EXPECT_EQ(form->reason(), "purchase") << "the reason stays for the next delivery";
}

TEST_F(StockAdjustmentScreenTest, AWriteOffChecksEveryQuantityBeforeItWritesAnything) {
    setUpShop();
    const QString a = addProduct("Apples", 5);
    const QString b = addProduct("Bananas", 5);
    const QString c = addProduct("Cherries", 5);
    NewStockAdjustmentPage* form = openForm(800);
    // At 800 the page uses its narrow layout, unlike the 1280 of the other forms.
    EXPECT_FALSE(form->isWide());
    form->submitButton()->click();
    EXPECT_EQ(notice(), "Select a product") << "the product check comes first";
    pick(form, {a, b, c});
    form->setReason(QStringLiteral("purchase"));
    form->directionButton(false)->click();
    EXPECT_FALSE(form->reason()) << "switching direction clears a reason of the other one";
    form->submitButton()->click();
    EXPECT_EQ(notice(), "Select a reason");
    // Looked up by reason code, so the test does not depend on the order or wording of the
    // entries.
    form->reasonBox()->setCurrentIndex(form->reasonBox()->findData("damaged"));
    for (const auto& [id, qty] : {std::pair{a, "2"}, std::pair{b, ""}, std::pair{c, "5"}})
        setQuantity(form, id, qty);
    // The last value is too large for a signed 64-bit number, so it must be refused and not
    // wrapped into some other quantity. The apples and cherries are valid each time, yet nothing
    // of them may be written.
    for (const QString& bad : {QString(), QString("0"), QString("99999999999999999999")}) {
        setQuantity(form, b, bad);
        submit(form);
        EXPECT_EQ(notice(), "Enter a valid quantity");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_adjustments"), 0) << "nothing written";
    }
    setQuantity(form, b, "1");
    submit(form);
    EXPECT_EQ(notice(), "Stock updated");
    EXPECT_EQ(stockOf(a), 3);
    EXPECT_EQ(stockOf(b), 4);
    // Removing exactly what is there, 5 of 5, is allowed and leaves 0.
    EXPECT_EQ(stockOf(c), 0);
    // Removals are stored as negative quantities, and a note left empty is stored as NULL and not
    // as an empty text.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_adjustments WHERE reason_code = 'damaged' AND "
                     "quantity_delta < 0 AND note IS NULL"),
              3);
}

TEST_F(StockAdjustmentScreenTest, ARefusalPartWayDropsTheWrittenProductsAndNamesThem) {
    setUpShop();
    const QString a = addProduct("Apples", 5);
    const QString b = addProduct("Bananas", 3);
    const QString c = addProduct("Cherries", 9);
    NewStockAdjustmentPage* form = openForm();
    // Products are written in this order, so the refusal of the bananas falls between a written
    // product and one not yet tried.
    pick(form, {a, b, c});
    form->setAdding(false);
    form->setReason(QStringLiteral("theft"));
    setQuantity(form, a, "2");
    setQuantity(form, b, "5");
    setQuantity(form, c, "1");
    submit(form);
    // One notice tells both halves: what was written and why the rest was not.
    EXPECT_EQ(notice(),
              "Stock updated only for Apples. Insufficient stock: have 3, cannot remove 5.");
    EXPECT_EQ(stockOf(a), 3);
    EXPECT_EQ(stockOf(b), 3);
    EXPECT_EQ(stockOf(c), 9) << "the products after the refused one are not tried";
    EXPECT_EQ(form->selectedIds(), QStringList({b, c}));
    // What is left keeps its typed quantities, so only the refused one has to be corrected.
    EXPECT_EQ(form->quantityField(b)->text(), "5");
    EXPECT_EQ(form->quantityField(c)->text(), "1");
    // Pressing again never takes the apples off twice.
    setQuantity(form, b, "3");
    submit(form);
    EXPECT_EQ(notice(), "Stock updated");
    EXPECT_EQ(stockOf(a), 3);
    EXPECT_EQ(stockOf(b), 0);
    EXPECT_EQ(stockOf(c), 8);
    // A single journal row shows that the second press did not repeat the removal; the stock alone
    // could hide one that was undone.
    EXPECT_EQ(journalRows(a), 1);
}

TEST_F(StockAdjustmentScreenTest, AProductThatLeavesTheOfferLeavesTheSelectionAndTheRestSubmits) {
    setUpShop();
    const QString tea = addProduct("Tea", 4);
    const QString jam = addProduct("Jam", 2);
    const QString honey = addProduct("Honey", 5);
    NewStockAdjustmentPage* form = openForm();
    pick(form, {tea, jam, honey});
    // Jam and honey get no quantity. If they stayed selected, the submit below would be refused
    // for an invalid quantity.
    setQuantity(form, tea, "3");
    form->reasonBox()->setCurrentIndex(0);
    // On another device, before the quantities of jam and honey were typed.
    exec("UPDATE products SET is_service = 1 WHERE id = ?", {jam});
    exec("UPDATE products SET tracks_stock = 0 WHERE id = ?", {honey});
    reloadProducts();
    // Jam became a service and honey lost its stock tracking; either change takes a product out of
    // the offer.
    EXPECT_EQ(form->selectedIds(), QStringList({tea}));
    EXPECT_EQ(shownNames(form), QStringList({"Tea"}));
    submit(form);
    EXPECT_EQ(notice(), "Stock updated");
    // 4 in stock and 3 delivered. The other two keep their old numbers.
    EXPECT_EQ(stockOf(tea), 7);
    EXPECT_EQ(stockOf(jam), 2);
    EXPECT_EQ(stockOf(honey), 5);
}

TEST_F(StockAdjustmentScreenTest, TheWideSelectionCardAndAProductThatStopsBeingOffered) {
    setUpShop();
    NewStockAdjustmentPage* form = openForm();
    EXPECT_FALSE(form->productButton()->isEnabled()) << "no stock-tracked product yet";
    EXPECT_FALSE(form->submitButton()->isEnabled());
    const QString tea = addProduct("Tea", 4);
    const QString jam = addProduct("Jam", 2);
    reloadProducts();
    EXPECT_TRUE(form->submitButton()->isEnabled());
    QListWidget* list = form->selectionList();
    // An ASSERT, since the item at index 1 is used right below.
    ASSERT_EQ(list->count(), 2);
    // The list has the card look of the panels beside it.
    EXPECT_EQ(list->property(kAppRoleProperty).toString(), "card");
    list->item(1)->setCheckState(Qt::Checked);  // Tea
    settle();
    EXPECT_EQ(form->selectedIds(), QStringList({tea}));
    form->searchField()->setText("zzz");
    // isVisibleTo asks whether the list itself is hidden within the form, whatever the state of
    // the window. Without a match the list is hidden.
    EXPECT_FALSE(form->selectionList()->isVisibleTo(form));
    form->searchField()->clear();
    form->selectProduct(jam, true);
    EXPECT_EQ(form->shownRows().size(), 2);
    // Jam was selected after tea but its row comes first, because rows are sorted by name.
    EXPECT_EQ(form->shownRows().first()->stockText(), "Current stock: 2");
    exec("UPDATE products SET tracks_stock = 0 WHERE id = ?", {jam});
    reloadProducts();
    EXPECT_EQ(form->shownRows().size(), 1);
    EXPECT_EQ(form->selectedIds(), QStringList({tea})) << "it left the selection with its row";
    // Clearing takes away the rows together with the selection, not just the check marks.
    form->clearButton()->click();
    settle();
    EXPECT_TRUE(form->selectedIds().isEmpty());
    EXPECT_TRUE(form->shownRows().isEmpty());
}

}  // namespace

TEST_F(StockAdjustmentScreenTest, TheHistoryButtonPushesTheHistoryItWasGiven) {
    setUpShop();
    int built = 0;
    // The last argument is the function the screen calls to build its history. This one counts its
    // calls and marks the widget, so that the pushed page can be told from a history made any
    // other way.
    auto* screen =
        mount(new StockAdjustmentScreen(*container, std::nullopt, nullptr,
                                        [&built](ProviderContainer& c, QWidget* parent) {
                                            ++built;
                                            QWidget* history =
                                                createStockAdjustmentHistoryScreen(c, parent);
                                            history->setProperty("givenHistory", true);
                                            return history;
                                        }),
              1280);
    ASSERT_EQ(screen->mode(), "form");
    // Found by object name, since the button is reached here without an accessor.
    screen->adjustmentPage()->findChild<QPushButton*>("stockViewHistoryButton")->click();
    settle();
    EXPECT_EQ(built, 1);
    QWidget* pushed = nullptr;
    // Searched from the window, because a pushed page lies beside the screen and not inside it.
    for (QWidget* w : screen->window()->findChildren<QWidget*>())
        if (w->property("givenHistory").toBool()) pushed = w;
    ASSERT_NE(pushed, nullptr);
    pushed->close();
    settle();
}

// Every text of the form is whole at the usual widths in English, Arabic and German, with
// products chosen.
TEST_F(StockAdjustmentScreenTest, NoTextIsCutAtAnyWidthOrLanguage) {
    // Held for the whole test, since the room a text needs depends on the style and font in force.
    const ScopedAppTheme theme;
    setUpShop();
    const QString tea = addProduct("Tea", 4);
    const QString jam = addProduct("Strawberry jam from the hills", 12);
    for (const char* language : {"en", "ar", "de"}) {
        for (const int width : {1280, 900, 480}) {
            // Each pass gets a fresh window; the assignment destroys the one before together with
            // its screen and scope.
            window = std::make_unique<QWidget>();
            // The scope is made before the screen, so the texts are in the right language from the
            // start and are measured in it.
            auto* scope =
                new AppLocalizationsScope({QLocale(QString::fromLatin1(language))}, window.get());
            // The direction belongs to the whole application and not to the window, so it is set
            // for each language and put back to left to right after the loops.
            QGuiApplication::setLayoutDirection(scope->locale().textDirection());
            auto* screen =
                mount(new StockAdjustmentScreen(*container, std::nullopt, window.get()), width);
            ASSERT_EQ(screen->mode(), "form");
            NewStockAdjustmentPage* form = screen->adjustmentPage();
            form->selectProduct(tea, true);
            form->selectProduct(jam, true);
            settle();
            EXPECT_EQ(cutTexts(screen), QStringList()) << language << " at " << width;
            // Rows read from their start side: in Arabic the name right of its quantity, and
            // the selection card, first of the wide layout, at the right.
            const bool rtl = QString::fromLatin1(language) == "ar";
            // Positions are mapped to the screen, because the compared widgets may have different
            // parents and their own x values would not be comparable.
            const auto x = [screen](const QWidget* w) { return w->mapTo(screen, QPoint()).x(); };
            for (SelectedProductRow* row : form->shownRows()) {
                const int name = x(row->findChild<QLabel*>("selectedProductName"));
                const int quantity = x(row->quantityField());
                // One check for both directions: in Arabic the name must lie right of the
                // quantity, in English and German it must not.
                EXPECT_EQ(rtl, name > quantity) << language << " at " << width;
            }
            // Only the wide layout sets the two cards side by side, so narrower widths have no
            // order to compare.
            if (width >= NewStockAdjustmentPage::kWide) {
                const int selection = x(screen->findChild<QWidget*>("stockSelectionCard"));
                const int card = x(screen->findChild<QWidget*>("stockAdjustmentFormCard"));
                EXPECT_EQ(rtl, selection > card) << language << " at " << width;
            }
        }
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// "Restock" from a product: the product is chosen, also when the products were loaded before
// the screen opened and no change of the list follows.
TEST_F(StockAdjustmentScreenTest, APreselectedProductShowsWithAListLoadedBefore) {
    setUpShop();
    const QString tea = addProduct("Tea", 4);
    // This screen has the products loaded and stays alive, so the second one finds the list ready
    // and hears of no change.
    auto* first = open();
    ASSERT_EQ(first->mode(), "form");
    // Makes sure of the situation under test: without a loaded list, the preselection could arrive
    // with a later update and prove nothing.
    ASSERT_TRUE(first->adjustmentPage()->form()->products().hasValue());
    auto* screen = mount(new StockAdjustmentScreen(*container, tea), 1280);
    NewStockAdjustmentPage* form = screen->adjustmentPage();
    EXPECT_EQ(form->selectedIds(), QStringList({tea}));
    EXPECT_EQ(shownNames(form), QStringList({"Tea"}));
    EXPECT_TRUE(form->submitButton()->isEnabled());
}

TEST_F(StockAdjustmentScreenTest, TheDirectionOptionsBlendIntoTheirNewLookAndKeepTheirSize) {
    setUpShop();
    addProduct("Apples", 5);
    NewStockAdjustmentPage* form = openForm(800);
    QPushButton* remove = form->directionButton(false);
    // The size and colours taken next serve as the reference, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->window()));
    const QSize size = remove->size();
    const QString before = remove->styleSheet();
    remove->click();
    EXPECT_TRUE(remove->isChecked());
    // Not instant: right after the tap the option still wears its old colours.
    EXPECT_EQ(remove->styleSheet().section(QLatin1Char(';'), 4, 4),
              before.section(QLatin1Char(';'), 4, 4));
    // Waits for the end of the blend without knowing its steps: the style sheet is read, the
    // length of one blend goes by, and it is read again. Two equal readings mean that the colours
    // have settled; otherwise the next round starts from the newer one, for up to a minute.
    const QString target = [&] {
        QString settled;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                settled = remove->styleSheet();
                QTest::qWait(NewStockAdjustmentPage::kDirectionMilliseconds);
                return settled == remove->styleSheet();
            },
            60000))
            << "the colours never settled";
        return settled;
    }();
    // The same declaration must differ in the end, or a button that never changed its look would
    // pass the check after the click.
    EXPECT_NE(target.section(QLatin1Char(';'), 4, 4), before.section(QLatin1Char(';'), 4, 4));
    EXPECT_EQ(remove->size(), size) << "the blend moved the layout";
}
