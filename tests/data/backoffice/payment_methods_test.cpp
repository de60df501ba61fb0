/*
 * Pins down the rules for a business's payment methods: how the defaults are seeded, how names are
 * checked on create and update, and what a removal leaves behind. Seeding goes through the DAO and
 * the other operations through the repository, both on the same test database. Raw SQL prepares
 * states and reads stored columns such as sync_status. The tests seed first, because the expected
 * sort orders build on Cash at 0 and Card at 1.
 */
#include <gtest/gtest.h>

#include "core/database/daos/payment_method_dao.h"
#include "features/payments/data/repositories/payment_method_repository_impl.h"
#include "support/backoffice_fixture.h"

namespace {

struct MethodsFixture : TestDb {
    PaymentMethodRepositoryImpl repo{db};

    // Joining name and sort order lets one list comparison check content, order and numbers
    // together. Removed methods drop out, since only active ones are read.
    QStringList names(const QString& business = "b1") {
        QStringList out;
        for (const auto& m : await(repo.listActiveForBusiness(business))) {
            out << QStringLiteral("%1:%2").arg(m.name).arg(m.sortOrder);
        }
        return out;
    }
    // Hands back a copy that a test can edit and pass to update. The match is exact in letter
    // case, and a name that is not found throws, so a test never goes on with an empty entity.
    PaymentMethodEntity byName(const QString& name) {
        for (const auto& m : await(repo.listActiveForBusiness("b1"))) {
            if (m.name == name) return m;
        }
        throw std::runtime_error("no method " + name.toStdString());
    }
};

}  // namespace

TEST(PaymentMethods, SeedingGivesCashAndCardOnceEver) {
    MethodsFixture f;
    await(f.db->paymentMethodDao().seedDefaultsForBusiness("b1"));
    EXPECT_EQ(f.names(), QStringList({"Cash:0", "Card:1"}));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM payment_methods WHERE sync_status = 'pending' AND "
                      "length(id) = 36"),
              2);
    await(f.db->paymentMethodDao().seedDefaultsForBusiness("b1"));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM payment_methods"), 2);

    // A business holding only removed methods is not seeded again.
    f.exec(
        "INSERT INTO payment_methods (id, business_id, name, deleted_at) "
        "VALUES ('old', 'b2', 'Cheque', 5)");
    await(f.db->paymentMethodDao().seedDefaultsForBusiness("b2"));
    EXPECT_TRUE(f.names("b2").isEmpty());
}

TEST(PaymentMethods, NamesAreTrimmedAndUniqueAmongActiveMethods) {
    MethodsFixture f;
    await(f.db->paymentMethodDao().seedDefaultsForBusiness("b1"));
    // The last two differ from the seeded names in letter case or padding, so a plain string
    // comparison would let them through.
    const struct {
        const char* name;
        const char* error;
    } cases[] = {{"   ", "Exception: Name is required"},
                 {"cash", "Exception: A payment method with this name already exists"},
                 {"  CARD ", "Exception: A payment method with this name already exists"}};
    for (const auto& c : cases) EXPECT_EQ(failureOf(f.repo.create("b1", c.name)), c.error);

    const int64_t rowNumber = await(f.repo.create("b1", "  Mobile  "));
    EXPECT_EQ(rowNumber, 3) << "the row number, not the id";
    EXPECT_EQ(f.names(), QStringList({"Cash:0", "Card:1", "Mobile:2"}));

    PaymentMethodEntity cash = f.byName("Cash");
    // The uniqueness check has to leave out the row being updated: trimmed and compared without
    // case, this name equals only its own old one.
    cash.name = QStringLiteral(" CASH ");
    await(f.repo.update(cash));
    EXPECT_EQ(f.names(), QStringList({"CASH:0", "Card:1", "Mobile:2"})) << "its own name is free";
    cash.name = QStringLiteral("mobile");
    EXPECT_EQ(failureOf(f.repo.update(cash)),
              "Exception: A payment method with this name already exists");
    cash.name = QStringLiteral("");
    EXPECT_EQ(failureOf(f.repo.update(cash)), "Exception: Name is required");

    PaymentMethodEntity ghost = f.byName("Card");
    // Card's id exists, but under b1. The new name clashes with nothing, so the failure comes from
    // the lookup, which needs id and business to match.
    ghost.businessId = QStringLiteral("b2");
    ghost.name = QStringLiteral("Gift card");
    EXPECT_EQ(failureOf(f.repo.update(ghost)), "Bad state: Payment method not found");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM payment_methods WHERE business_id = 'b2'"), 0);
}

TEST(PaymentMethods, RemovalKeepsAtLeastOneAndFreesTheName) {
    MethodsFixture f;
    await(f.db->paymentMethodDao().seedDefaultsForBusiness("b1"));
    await(f.db->paymentMethodDao().seedDefaultsForBusiness("b2"));
    const PaymentMethodEntity card = f.byName("Card");
    // Clearing the pending status left by seeding makes the later 'pending' prove that softDelete
    // set it.
    f.exec("UPDATE payment_methods SET sync_status = 'synced'");

    EXPECT_EQ(failureOf(f.repo.softDelete("b1", "missing")), "Bad state: Payment method not found");
    EXPECT_EQ(failureOf(f.repo.softDelete("b2", card.id)), "Bad state: Payment method not found")
        << "another business's method";
    await(f.repo.softDelete("b1", card.id));
    EXPECT_EQ(f.names(), QStringList({"Cash:0"}));
    EXPECT_EQ(f.text("SELECT sync_status FROM payment_methods WHERE id = ?", {card.id}), "pending");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM payment_methods WHERE deleted_at IS NOT NULL"), 1);

    // The last one stays, whatever the id names.
    for (const QString& id : {f.byName("Cash").id, card.id, QStringLiteral("missing")}) {
        // With one active method left, the count is checked before the id is looked up. That is
        // why "missing" gives this message here but "not found" above, where two methods were
        // active.
        EXPECT_EQ(failureOf(f.repo.softDelete("b1", id)),
                  "Exception: Keep at least one payment method");
    }

    // A removed name and sort order can be used again.
    await(f.repo.create("b1", "card"));
    EXPECT_EQ(f.names(), QStringList({"Cash:0", "card:1"}));
    // Two methods are active again, so the keep-one rule does not step in. The id of a removed
    // method is accepted quietly, unlike an unknown one, and the new card has its own id and
    // stays.
    await(f.repo.softDelete("b1", card.id));
    EXPECT_EQ(f.names(), QStringList({"Cash:0", "card:1"})) << "already removed: left as it is";
}
