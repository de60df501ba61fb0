// Every text a person or a peer can set is filled with markup, every screen is opened over
// it, and no label, tooltip, text view or list tooltip may draw that markup as rich text.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <functional>

#include "app/sales_history/sales_history_fixture.h"
#include "features/business/presentation/business_settings_screen.h"
#include "features/categories/presentation/categories_list_screen.h"
#include "features/customers/presentation/customers_list_screen.h"
#include "features/dashboard/presentation/business_reports_screen.h"
#include "features/expenses/presentation/expenses_list_screen.h"
#include "features/inventory/presentation/product_stock_history_screen.h"
#include "features/inventory/presentation/stock_adjustment_history_screen.h"
#include "features/inventory/presentation/stock_adjustment_screen.h"
#include "features/payments/presentation/payment_methods_screen.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/sales/presentation/tax_report/tax_service_report_screen.h"
#include "features/sales/presentation/transactions/transactions_list_screen.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "features/tables/presentation/restaurant_tables_screen.h"
#include "shell/shell_screens.h"

namespace {

// What the data holds: a tag pair no screen has a reason to draw.
QString markup(const QString& what) {
    // The mark MK- survives whether the tags are drawn or parsed away, while the font tag is
    // readable only in the raw string. markup("a") gives <b><font color=red
    // size=7>MK-a</font></b>.
    return QStringLiteral("<b><font color=red size=7>MK-") + what + QStringLiteral("</font></b>");
}
// Escaped text holds "&lt;font" instead of "<font", so it does not count as raw markup.
bool holdsRawMarkup(const QString& text) { return text.contains(QLatin1String("<font color=red")); }
bool showsData(const QString& text) { return text.contains(QLatin1String("MK-")); }

// AutoText is a QLabel's default, and there Qt decides from the text itself. The same Qt function
// is asked here, so the answer matches what the label will do.
bool drawnRich(const QLabel* label) {
    return label->textFormat() == Qt::RichText ||
           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// Where a widget tree draws markup from the data as rich text, one line per place.
QStringList richTextFromData(QWidget* root) {
    QStringList found;
    // findChildren leaves out the root itself, so it is added by hand; otherwise a screen that is
    // itself a label or a view would go unchecked.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString where = QString::fromLatin1(w->metaObject()->className()) +
                              QStringLiteral(" ") + w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (drawnRich(label) && holdsRawMarkup(label->text())) {
                found << where + QStringLiteral(" label: ") + label->text();
            }
        }
        // A tooltip has no text format to set: Qt draws it rich whenever the text looks rich.
        // Plain display therefore needs the data escaped or the text otherwise kept from looking
        // like markup.
        if (holdsRawMarkup(w->toolTip()) && Qt::mightBeRichText(w->toolTip())) {
            found << where + QStringLiteral(" tooltip: ") + w->toolTip();
        }
        if (auto* edit = qobject_cast<QTextEdit*>(w)) {
            // Shown as rich text, the tags themselves are gone from what the view reads.
            const QString shown = edit->toPlainText();
            if (showsData(shown) && !shown.contains(QLatin1String("<font"))) {
                found << where + QStringLiteral(" text view: ") + shown;
            }
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            QAbstractItemModel* model = view->model();
            // This skips the rest of the loop body for this widget, which is harmless only while
            // the view check comes last. A check added below it would miss views without a model.
            if (model == nullptr) continue;
            // Tooltips are read from the model, so no hovering is needed. Only top-level rows are
            // visited, and at most 200 of them, to bound the time on long lists.
            for (int row = 0; row < std::min(model->rowCount(), 200); ++row) {
                for (int col = 0; col < model->columnCount(); ++col) {
                    const QString tip = model->index(row, col).data(Qt::ToolTipRole).toString();
                    if (holdsRawMarkup(tip) && Qt::mightBeRichText(tip)) {
                        found << where + QStringLiteral(" list tooltip: ") + tip;
                    }
                }
            }
        }
    }
    return found;
}

// Whether the tree shows any of the data yet, in whatever form.
bool showsAnyData(QWidget* root) {
    // This is polled while a screen loads, so it returns at the first hit. It looks for MK- and
    // not for the tags, since a screen that wrongly draws the markup must still count as loaded
    // and go on to the real check.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (auto* label = qobject_cast<QLabel*>(w); label && showsData(label->text())) return true;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && showsData(button->text())) {
            return true;
        }
        if (auto* line = qobject_cast<QLineEdit*>(w); line && showsData(line->text())) return true;
        // All entries are searched, not just the current one, because the data may sit in a choice
        // nobody has picked.
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < box->count(); ++i) {
                if (showsData(box->itemText(i))) return true;
            }
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            QAbstractItemModel* model = view->model();
            for (int row = 0; row < std::min(model->rowCount(), 50); ++row) {
                for (int col = 0; col < model->columnCount(); ++col) {
                    const QModelIndex at = model->index(row, col);
                    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
                        if (showsData(at.data(role).toString())) return true;
                    }
                    // Lists that paint their own rows often keep the text in custom roles and
                    // leave the display role empty. Values that cannot become a string give an
                    // empty one here and simply do not match.
                    for (int role = Qt::UserRole; role < Qt::UserRole + 32; ++role) {
                        if (showsData(at.data(role).toString())) return true;
                    }
                }
            }
        }
        if (showsData(w->toolTip())) return true;
    }
    return false;
}

class MarkupSweep : public SalesHistoryFixture {
protected:
    // Rows go in first with short harmless values, then one loop overwrites the listed text
    // columns. A row inserted after that loop would carry no markup, and a new text column has to
    // be added to the list to be covered.
    void seed() {
        addPaymentMethods({QStringLiteral("Cash"), QStringLiteral("Card")});
        const QString customer = generateUuid();
        exec("INSERT INTO customers (id, business_id, name, created_at) VALUES (?, ?, ?, ?)",
             {customer, business, QStringLiteral("c"), int64_t(1700000000)});
        exec("INSERT INTO categories (id, business_id, name, created_at) VALUES (?, ?, ?, ?)",
             {generateUuid(), business, QStringLiteral("c"), int64_t(1700000000)});
        exec("UPDATE products SET category_id = (SELECT id FROM categories)");
        exec(
            "INSERT INTO restaurant_tables (id, business_id, name, table_number, created_at) "
            "VALUES (?, ?, ?, 7, ?)",
            {generateUuid(), business, QStringLiteral("t"), int64_t(1700000000)});
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        exec(
            "INSERT INTO expenses (id, business_id, category, amount, expense_date, created_at, "
            "updated_at, user_id) VALUES (?, ?, 'x', 1200, ?, ?, ?, ?)",
            {generateUuid(), business, now, now, now, admin.id});
        exec(
            "INSERT INTO stock_adjustments (id, business_id, product_id, quantity_delta, "
            "reason_code, created_at, user_id) VALUES (?, ?, ?, 3, 'purchase', ?, ?)",
            {generateUuid(), business, tea, now, admin.id});
        closedSale = sell({{tea, QStringLiteral("Green tea"), 2.5, 2}}, 1.0);
        // The customer can be attached only now, as the sale's id comes from sell(). It lets the
        // closed sale show a customer name too.
        exec("UPDATE sales SET customer_id = ? WHERE id = ?", {customer, closedSale});
        openSale = openOrder({{cake, QStringLiteral("Carrot cake"), 4.0, 1}});

        // Every text column a person or a peer sets, as markup.
        const std::vector<std::pair<QString, QStringList>> columns = {
            {"businesses", {"name", "phone", "address"}},
            {"staff_users", {"display_name"}},
            {"products", {"name", "description", "sku", "barcode"}},
            {"categories", {"name"}},
            {"customers", {"name", "phone", "email", "note"}},
            {"payment_methods", {"name"}},
            {"restaurant_tables", {"name"}},
            {"sales", {"sale_number", "table_name", "payment_method"}},
            {"sale_payment_splits", {"method_name"}},
            {"stock_adjustments", {"reason_code", "note"}},
            {"expenses", {"category", "note", "payment_method"}},
        };
        // Table and column names cannot be bound as SQL parameters, so they are put into the
        // statement as text; they come only from the list above. Every table listed needs an id
        // column. For products.name and an id starting with 3f2a the value becomes <b><font
        // color=red size=7>MK-products.name-3f2a</font></b>.
        for (const auto& [table, names] : columns) {
            for (const QString& column : names) {
                // Each row gets its own text, so two rows never read as one.
                exec(QStringLiteral(
                         "UPDATE %1 SET %2 = ? || '-' || substr(id, 1, 4) || '</font></b>'")
                         .arg(table, column),
                     {QStringLiteral("<b><font color=red size=7>MK-") + table + "." + column});
            }
        }
        // The admin entity was filled before the update and still has the old name. Signing in
        // with a renamed copy brings the markup to the screens that show the signed-in person.
        StaffEntity renamed = admin;
        renamed.displayName = text("SELECT display_name FROM staff_users WHERE id = ?", {admin.id});
        signIn(renamed);
        // The names were changed by plain SQL, so the provider is told to start afresh and not go
        // on with the business it may already hold.
        container->invalidate(businessesStreamProvider);
        settle();
    }

    QString closedSale;
    QString openSale;
};

}  // namespace

// Guards the sweep below, which would pass just as well with a detector that finds nothing. Of the
// four widgets two must be reported: the label left on AutoText and the tooltip. The plain label
// holds raw tags but does not draw them; the escaped one is rich text but holds no raw tags.
TEST(MarkupDetector, SeesMarkupDrawnAsRichTextAndLetsPlainOrEscapedTextBe) {
    QWidget root;
    auto* rich = new QLabel(markup("a"), &root);
    auto* plain = new QLabel(markup("b"), &root);
    plain->setTextFormat(Qt::PlainText);
    auto* escaped = new QLabel(markup("c").toHtmlEscaped(), &root);
    escaped->setTextFormat(Qt::RichText);
    auto* tip = new QWidget(&root);
    tip->setToolTip(markup("d"));
    const QStringList found = richTextFromData(&root);
    ASSERT_EQ(found.size(), 2) << found.join("\n").toStdString();
    EXPECT_TRUE(found[0].contains("MK-a"));
    EXPECT_TRUE(found[1].contains("tooltip"));
    Q_UNUSED(rich);
    Q_UNUSED(escaped);
}

TEST_F(MarkupSweep, NoScreenDrawsMarkupFromTheDataAsRichText) {
    seed();
    // The stock history screen takes a product entity, not an id. Its name is read back from the
    // database after seeding, because a name typed here would carry no markup.
    ProductEntity product;
    product.id = tea;
    product.name = text("SELECT name FROM products WHERE id = ?", {tea});
    product.businessId = business;
    using Make = std::function<QWidget*(ProviderContainer&)>;
    // With showsData false the sweep does not wait for data, which would suit a screen that has
    // none to show. An empty then means there is no dialog to open.
    struct Screen {
        const char* name;
        Make make;
        bool showsData = true;
        // Opens a dialog of the screen that shows the data, once the screen shows it.
        std::function<void(QWidget*)> then = {};
    };
    const QString closed = closedSale;
    const QString open = openSale;
    const SaleDetailScreens screens = detailScreens;
    const std::vector<Screen> all = {
        {"register", [](ProviderContainer& c) { return createPosScreen(c, nullptr); }},
        {"products", [](ProviderContainer& c) { return createProductsListScreen(c, nullptr); }},
        {"sales", [](ProviderContainer& c) { return createSalesListScreen(c, nullptr); }},
        {"dashboard", [](ProviderContainer& c) { return createDashboardScreen(c, nullptr); }},
        {"kitchen", [](ProviderContainer& c) { return createKitchenDisplayScreen(c, nullptr); }},
        {"open orders", [](ProviderContainer& c) { return createOpenOrdersScreen(c, nullptr); }},
        {"profile", [](ProviderContainer& c) { return createStaffProfileScreen(c, nullptr); }},
        {"closed sale",
         [closed, screens](ProviderContainer& c) -> QWidget* {
             // The cast in the step below relies on the mounted widget being this very screen,
             // with no wrapper around it. Wrapping it would make the static_cast wrong without any
             // warning.
             return new SaleDetailScreen(c, closed, nullptr, screens);
         },
         true, [](QWidget* w) { static_cast<SaleDetailScreen*>(w)->confirmRefund(); }},
        {"open sale",
         [open, screens](ProviderContainer& c) -> QWidget* {
             return new SaleDetailScreen(c, open, nullptr, screens);
         },
         true, [](QWidget* w) { static_cast<SaleDetailScreen*>(w)->confirmClearBalance(); }},
        {"open sale items",
         [open, screens](ProviderContainer& c) -> QWidget* {
             // The open order was seeded with the cake line alone, so index 0 is the item group to
             // edit.
             return new SaleDetailScreen(c, open, nullptr, screens);
         },
         true, [](QWidget* w) { static_cast<SaleDetailScreen*>(w)->editItemGroup(0); }},
        {"transactions",
         [screens](ProviderContainer& c) {
             return createPaymentTransactionsScreen(c, nullptr, screens);
         }},
        {"tax report",
         [](ProviderContainer& c) { return createTaxServiceReportScreen(c, nullptr); }},
        {"business reports",
         [](ProviderContainer& c) { return createBusinessReportsScreen(c, nullptr); }},
        {"expenses", [](ProviderContainer& c) { return createExpensesListScreen(c, nullptr); }},
        {"customers", [](ProviderContainer& c) { return createCustomersListScreen(c, nullptr); }},
        {"payment methods",
         [](ProviderContainer& c) { return createPaymentMethodsScreen(c, nullptr); }},
        {"staff", [](ProviderContainer& c) { return createStaffManagementScreen(c, nullptr); }},
        {"tables", [](ProviderContainer& c) { return createRestaurantTablesScreen(c, nullptr); },
         true,
         [](QWidget* w) {
             // The factory may hand back the screen itself or a widget around it, so both are
             // tried. The last tile is used, and with no tiles the step does nothing.
             auto* tables = qobject_cast<RestaurantTablesScreen*>(w);
             if (tables == nullptr) tables = w->findChild<RestaurantTablesScreen*>();
             if (tables != nullptr && !tables->tiles().empty()) {
                 tables->_removeTable(tables->tiles().back()->table());
             }
         }},
        {"categories",
         [](ProviderContainer& c) -> QWidget* { return new CategoriesListScreen(c, nullptr); }},
        {"stock adjustment",
         [this](ProviderContainer& c) { return createStockAdjustmentScreen(c, nullptr, tea); }},
        {"stock history",
         [](ProviderContainer& c) { return createStockAdjustmentHistoryScreen(c, nullptr); }},
        {"product stock history",
         [product](ProviderContainer& c) {
             return createProductStockHistoryScreen(c, nullptr, product);
         }},
        {"business settings",
         [](ProviderContainer& c) { return createBusinessSettingsScreen(c, nullptr); }},
    };
    for (const Screen& s : all) {
        window = std::make_unique<QWidget>();
        QWidget* screen = mount(s.make(*container), 1280, 860);
        if (s.showsData) {
            // An empty or still loading screen has no markup to find and would pass for nothing,
            // so the data has to appear first. EXPECT lets the loop go on, so one bad screen does
            // not hide the results of the others.
            EXPECT_TRUE(pumpUntil([&] { return showsAnyData(window.get()); }, 60000))
                << s.name << " never showed the data";
        }
        settle();
        // The step has to return while its dialog is still open. One that ran its own event loop
        // until the dialog closed would hold the sweep here, or leave nothing to inspect.
        if (s.then) {
            s.then(screen);
            settle();
        }
        QStringList found = richTextFromData(window.get());
        // Dialogs are windows of their own and are searched separately. One whose parent lies
        // inside the window is reached both ways, so a place may be listed twice; that does not
        // matter, as the list has to be empty.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != window.get() && top->isVisible()) found << richTextFromData(top);
        }
        EXPECT_TRUE(found.isEmpty()) << s.name << ":\n" << found.join("\n").toStdString();
        // A dialog left open would be picked up by the top-level search of the next screen and
        // blamed on it.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(w)) w->close();
        }
        window.reset();
        settle();
    }
}
