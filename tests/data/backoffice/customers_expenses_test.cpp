/*
 * Runs the customer and expense repositories over a test database and checks both what they return
 * and what the rows hold, read back with plain SQL. Writes are also checked for their sync traces:
 * an updated row goes back to pending, and a deleted customer leaves a tombstone. Refusals are
 * compared by their whole message, where an empty text from failureOf() stands for success. Live
 * lists are followed by a Recorder and read after settle().
 */
#include <gtest/gtest.h>

#include "core/database/daos/customer_dao.h"
#include "features/customers/data/repositories/customer_repository_impl.h"
#include "features/expenses/data/repositories/expense_repository_impl.h"
#include "support/backoffice_fixture.h"

namespace {

const QDateTime kWhen = QDateTime::fromSecsSinceEpoch(1714572189);

CustomerEntity customer(const QString& name, const QString& business = "b1") {
    CustomerEntity c;
    // A made-up id that create() must replace; a test below checks that the returned id is a
    // different one.
    c.id = QStringLiteral("ignored");
    c.businessId = business;
    c.name = name;
    c.createdAt = kWhen;
    return c;
}

}  // namespace

TEST(Customers, WalkInComesFirstThenNamesInByteOrder) {
    TestDb t;
    CustomerRepositoryImpl repo(t.db);
    await(repo.create(customer("bob")));
    await(repo.create(customer("Zoe")));
    await(t.db->customerDao().seedWalkInForBusiness("b1"));
    // Seeding again must add nothing: the count below stays at 1.
    await(t.db->customerDao().seedWalkInForBusiness("b1"));
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM customers WHERE is_walk_in = 1"), 1);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM customers WHERE is_walk_in = 1 AND phone IS NULL AND "
                      "email IS NULL AND note IS NULL AND name = 'Walk-In Customer'"),
              1);

    Recorder<std::vector<CustomerEntity>> live;
    live.follow(repo.watchByBusiness("b1"));
    settle(*t.db);
    QStringList names;
    for (const auto& c : live.last()) names << c.name;
    // Capitals come before small letters in byte order, so "Zoe" precedes "bob" although it was
    // created later; an order that ignored case would swap them.
    EXPECT_EQ(names, QStringList({"Walk-In Customer", "Zoe", "bob"}));
}

TEST(Customers, CreateAndUpdateStoreTheEntityAsHeld) {
    TestDb t;
    CustomerRepositoryImpl repo(t.db);
    CustomerEntity c = customer("Ann");
    c.phone = QStringLiteral("555");
    c.id = await(repo.create(c));
    EXPECT_NE(c.id, "ignored");
    const auto read = await(repo.getById(c.id));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->phone, QString("555"));
    EXPECT_FALSE(read->email);

    // Set by hand so that the "pending" read below can come from the update alone.
    t.exec("UPDATE customers SET sync_status = 'synced'");
    c.phone.reset();
    c.note = QStringLiteral("regular");
    await(repo.update(c));
    // In SQL, joining NULL with || makes the whole text NULL, so the cleared phone is read as "-".
    // It also shows that an empty field is written, not skipped.
    EXPECT_EQ(t.text("SELECT IFNULL(phone, '-') || '/' || note || '/' || sync_status "
                     "FROM customers"),
              "-/regular/pending");

    // The same id under another business matches no row, so the update fails instead of moving the
    // customer.
    CustomerEntity stranger = c;
    stranger.businessId = QStringLiteral("b2");
    EXPECT_EQ(failureOf(repo.update(stranger)), "Bad state: Customer not found");
    EXPECT_EQ(t.text("SELECT business_id FROM customers"), "b1");
}

TEST(Customers, DeleteTouchesOnlyTheBusinessesOwnRowAndTombstonesIt) {
    TestDb t;
    CustomerRepositoryImpl repo(t.db);
    const QString mine = await(repo.create(customer("Ann")));
    const QString theirs = await(repo.create(customer("Ben", "b2")));

    // A customer of another business gets the same answer as one that does not exist.
    EXPECT_EQ(failureOf(repo.deleteCustomer("b1", theirs)), "Bad state: Customer not found");
    EXPECT_EQ(failureOf(repo.deleteCustomer("b1", "missing")), "Bad state: Customer not found");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM customers"), 2);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM sync_tombstones"), 0)
        << "no tombstone without a delete";

    await(repo.deleteCustomer("b1", mine));
    EXPECT_FALSE(await(repo.getById(mine)));
    EXPECT_EQ(t.text("SELECT business_id || '/' || target_table || '/' || target_row_id "
                     "FROM sync_tombstones"),
              "b1/customers/" + mine);
}

TEST(Expenses, ValidatesCategoryFirstThenAmount) {
    TestDb t;
    ExpenseRepositoryImpl repo(t.db);
    // The first case breaks both rules, so its message shows which check comes first.
    const struct {
        const char* category;
        double amount;
        const char* error;
    } cases[] = {{"  ", 0, "Exception: Category is required"},
                 {"Rent", 0, "Exception: Amount must be greater than zero"},
                 {"Rent", -1, "Exception: Amount must be greater than zero"},
                 {"Rent", 0.01, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf(repo.create("b1", c.category, kWhen, std::nullopt, std::nullopt,
                                        c.amount, std::nullopt)),
                  c.error)
            << c.category << " " << c.amount;
    }
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM expenses"), 1);
    // Amounts are stored in hundredths: 0.01 becomes 1.
    EXPECT_EQ(t.count("SELECT amount FROM expenses"), 1);
}

TEST(Expenses, CreateUpdateAndSoftDelete) {
    TestDb t;
    ExpenseRepositoryImpl repo(t.db);
    // The category is trimmed on the way in, and 250.5 is stored as 25050.
    const QString id = await(repo.create("b1", "  Rent ", kWhen, QStringLiteral("   "),
                                         QStringLiteral("Cash"), 250.5, QStringLiteral("u1")));
    // Dated a day later, so this expense must lead the list and "Rent" comes second.
    await(repo.create("b1", "Power", kWhen.addDays(1), QStringLiteral(" May "), std::nullopt, 40,
                      std::nullopt));
    EXPECT_EQ(t.text("SELECT category || '/' || IFNULL(note, '-') || '/' || payment_method || "
                     "'/' || amount || '/' || sync_status FROM expenses WHERE id = ?",
                     {id}),
              "Rent/-/Cash/25050/pending")
        << "blank note stored as NULL";
    EXPECT_EQ(t.text("SELECT note FROM expenses WHERE id <> ?", {id}), "May");

    Recorder<std::vector<ExpenseEntity>> live;
    live.follow(repo.watchByBusiness("b1"));
    settle(*t.db);
    ASSERT_EQ(live.last().size(), 2u);
    EXPECT_EQ(live.last()[0].category, "Power") << "newest expense date first";
    ExpenseEntity rent = live.last()[1];
    // Reading turns the stored hundredths back: 25050 / 100 = 250.5.
    EXPECT_EQ(rent.amount, 250.5);

    t.exec("UPDATE expenses SET sync_status = 'synced'");
    // Unlike create(), update() keeps the spaces around a note.
    rent.note = QStringLiteral(" as given ");
    rent.amount = 260;
    await(repo.update(rent));
    EXPECT_EQ(t.text("SELECT note || '/' || amount || '/' || sync_status FROM expenses "
                     "WHERE id = ?",
                     {id}),
              " as given /26000/pending");
    rent.amount = 0;
    EXPECT_EQ(failureOf(repo.update(rent)), "Exception: Amount must be greater than zero");
    // A valid amount again, so that the refusal below is due to the business.
    rent.amount = 1;
    rent.businessId = QStringLiteral("b2");
    EXPECT_EQ(failureOf(repo.update(rent)), "Bad state: Expense not found");

    EXPECT_EQ(failureOf(repo.softDelete("b2", id)), "Bad state: Expense not found");
    await(repo.softDelete("b1", id));
    EXPECT_EQ(failureOf(repo.softDelete("b1", id)), "") << "already removed: left as it is";
    settle(*t.db);
    ASSERT_EQ(live.last().size(), 1u);
    // The row itself stays, marked by deleted_at, and updated_at holds the same moment; the live
    // list above leaves it out.
    EXPECT_EQ(
        t.count("SELECT COUNT(*) FROM expenses WHERE id = ? AND deleted_at = updated_at", {id}), 1);
}
