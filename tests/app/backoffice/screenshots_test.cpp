// Pictures of the back-office screens for a person to look at; they assert nothing. Written
// only when TALLYMAR_SCREENSHOT_DIR names a folder.
#include <QComboBox>
#include <QLineEdit>

#include "backoffice_screen_fixture.h"
#include "features/customers/presentation/customers_list_screen.h"
#include "features/expenses/presentation/add_edit_expense_dialog.h"
#include "features/expenses/presentation/expenses_list_screen.h"
#include "features/payments/presentation/payment_methods_screen.h"
#include "features/staff/presentation/staff_management_screen.h"
#include "features/staff/presentation/staff_profile_screen.h"
#include "features/staff/presentation/upsert_staff_dialog.h"

namespace {

// Stores one business with four members, one of them disabled, and signs in its administrator.
// Each test then mounts a screen in the fixture's window, resizes it and saves a picture per size;
// dialogs are saved on their own.
class BackofficeScreenshots : public BackofficeScreenFixture {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
        // Skipping inside SetUp also keeps the test body from running, so without a folder neither
        // the base fixture is set up nor a picture written.
        if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_SCREENSHOT_DIR not set";
        BackofficeScreenFixture::SetUp();
        QDir().mkpath(folder);
        addBusiness(QStringLiteral("Harbour Café"));
        admin = addStaff("Amina Diallo", StaffRole::admin);
        addStaff("Ben Okafor", StaffRole::manager);
        addStaff("carla ruiz", StaffRole::cashier);
        addStaff("Dev Patel", StaffRole::cashier, "1234", /*active=*/false);
        signIn(admin);
    }
    void save(QWidget* widget, const QString& name) {
        // Waiting runs the event loop, so pending layout and repaint events are handled before the
        // widget is grabbed.
        QTest::qWait(100);
        // grab() renders this widget and its children, not other top-level windows, which is why a
        // dialog has to be passed in itself. The suffix of the name picks the image format.
        widget->grab().save(QDir(folder).filePath(name));
    }
    void expensesAndMethods() {
        int order = 0;
        for (const char* name : {"Cash", "Card", "Mobile money"}) {
            // order++ numbers the methods 0, 1 and 2, so they are listed in the order of the
            // array.
            exec(QStringLiteral("INSERT INTO payment_methods (id, business_id, name, sort_order) "
                                "VALUES (?, ?, ?, ?)"),
                 {generateUuid(), business, QString::fromUtf8(name), int64_t(order++)});
        }
        // The two optional texts mark absence differently: method may be nullptr, while note is
        // tested by its first character and so must be "" and never nullptr. Both end up as NULL
        // in the table.
        struct Row {
            const char* category;
            int64_t minor;
            int daysAgo;
            const char* method;
            const char* note;
        };
        const Row rows[] = {
            {"Rent", 120000, 1, "Card", "March rent"},
            {"Utilities", 8450, 3, "Cash", ""},
            {"Inventory & Supplies", 23999, 5, "Mobile money", "Coffee beans and milk"},
            {"Office snacks", 1250, 12, nullptr, ""},
            {"Transport", 3000, 20, "Cash", "Delivery van fuel"},
        };
        for (const Row& r : rows) {
            // Dates count back from the current time, so the expenses stay recent whenever the
            // pictures are taken. The one 20 days back may fall in the previous month.
            const QDateTime date = QDateTime::currentDateTime().addDays(-r.daysAgo);
            exec(QStringLiteral("INSERT INTO expenses (id, business_id, category, amount, note, "
                                "expense_date, payment_method, created_at, updated_at) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, 1600000000, 1600000000)"),
                 {generateUuid(), business, QString::fromUtf8(r.category), r.minor,
                  *r.note ? SqliteValue(QString::fromUtf8(r.note)) : SqliteValue(),
                  date.toSecsSinceEpoch(),
                  r.method ? SqliteValue(QString::fromUtf8(r.method)) : SqliteValue()});
        }
    }
    QString folder;
    // Kept so that the staff test can find this member's card by id.
    StaffEntity admin;
};

TEST_F(BackofficeScreenshots, Staff) {
    auto* screen = mount(new StaffManagementScreen(*container), 1280, 800);
    save(window.get(), "staff_1280x800.png");
    resize(screen, 600, 900);
    save(window.get(), "staff_600x900.png");
    screen->showAddDialog(business);
    pump();
    auto* d = dialog<UpsertStaffDialog>();
    d->nameField()->setText("Jane Smith");
    save(d, "staff_dialog_add.png");
    d->close();
    // The edit dialog gets the member held by the card, so it shows what the list shows.
    screen->showEditDialog(screen->cardFor(admin.id)->member());
    pump();
    save(dialog<UpsertStaffDialog>(), "staff_dialog_edit.png");
    dialog<UpsertStaffDialog>()->close();
    pump();
    // Closed before the next screen is mounted, so that it does not appear in that screen's
    // picture.
    screen->close();
    auto* profile = mount(new StaffProfileScreen(*container), 1000, 720);
    save(window.get(), "staff_profile_1000x720.png");
    profile->close();
    // Replaces the administrator's session, so the staff screen mounted next shows its refusal.
    signIn(addStaff("Max", StaffRole::manager));
    mount(new StaffManagementScreen(*container), 900, 500);
    save(window.get(), "staff_refused_manager.png");
}

TEST_F(BackofficeScreenshots, PaymentMethods) {
    // The rows are stored before the screen is mounted, so its first picture already has them.
    expensesAndMethods();
    auto* screen = mount(new PaymentMethodsScreen(*container), 1280, 720);
    save(window.get(), "payment_methods_1280x720.png");
    resize(screen, 600, 800);
    save(window.get(), "payment_methods_600x800.png");
}

TEST_F(BackofficeScreenshots, Expenses) {
    expensesAndMethods();
    auto* screen = mount(new ExpensesListScreen(*container), 1366, 800);
    save(window.get(), "expenses_1366x800.png");
    resize(screen, 1000, 800);
    save(window.get(), "expenses_1000x800.png");
    resize(screen, 600, 900);
    save(window.get(), "expenses_600x900.png");
    // Index 0 needs at least one listed expense; expensesAndMethods has stored five.
    screen->editExpense(screen->cards()[0]->expense());
    pump();
    auto* d = dialog<AddEditExpenseDialog>();
    save(d, "expense_dialog_edit.png");
    d->close();
    pump();
    screen->addExpense();
    pump();
    d = dialog<AddEditExpenseDialog>();
    d->categoryField()->setCurrentIndex(7);
    // QComboBox emits activated when a user picks an entry, not on setCurrentIndex. It is emitted
    // by hand so that whatever the dialog does on a choice happens here too.
    emit d->categoryField()->activated(7);
    d->resize(420, d->height());
    save(d, "expense_dialog_add_narrow.png");
}

TEST_F(BackofficeScreenshots, Customers) {
    // The three tuples must deduce to the same type for the list to compile, hence "" and not
    // nullptr for a missing phone. An empty phone is stored as NULL, and so is the walk-in
    // customer's email.
    for (auto [name, walkIn, phone] :
         {std::tuple{"Walk-In Customer", true, ""}, std::tuple{"Amina Diallo", false, "555-0199"},
          std::tuple{"Bola Ade", false, ""}}) {
        exec(QStringLiteral("INSERT INTO customers (id, business_id, name, phone, email, "
                            "is_walk_in, created_at) VALUES (?, ?, ?, ?, ?, ?, 1700000000)"),
             {generateUuid(), business, QString::fromUtf8(name),
              *phone ? SqliteValue(QString::fromUtf8(phone)) : SqliteValue(),
              walkIn ? SqliteValue() : SqliteValue(QStringLiteral("hello@example.com")),
              int64_t(walkIn)});
    }
    auto* screen = mount(new CustomersListScreen(*container), 1000, 700);
    save(window.get(), "customers_1000x700.png");
    // Index 1 needs two tiles; three customers are stored above.
    screen->showEditSheet(screen->tiles()[1]->customer());
    pump();
    // The sheet is looked up by object name among the top-level windows. Hidden ones are passed
    // over, and if none matches, no picture is written.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "customerFormSheet" && w->isVisible())
            save(w, "customer_sheet_edit.png");
    }
}

}  // namespace
