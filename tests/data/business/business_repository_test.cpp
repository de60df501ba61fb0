/*
 * Tests how businesses are created, updated and listed, mostly by reading the stored rows back.
 * There are two ways to create one: createFirstBusinessWithAdmin is given the administrator's name
 * and PIN, while create works out the staff from the businesses already there. Both add the same
 * starting data and must leave nothing behind when a step fails, which the tests force with SQLite
 * triggers that abort a write. Where a write should mark a row for sync, the row is set to
 * 'synced' first, so that 'pending' afterwards proves the point.
 */
#include <gtest/gtest.h>

#include "business_test_support.h"
#include "core/database/daos/business_dao.h"
#include "core/utils/sync_codes.h"
#include "features/business/data/repositories/business_repository_impl.h"
#include "features/business/domain/entities/business_entity_recovery.h"

using namespace business_test;

namespace {

struct BusinessFixture : TestDb {
    BusinessRepositoryImpl repo{db, AppConfig::forThisBuild()};

    // Packs one business's starting data into a single string, its parts split by bars. In SQLite,
    // joining text with NULL gives NULL, and group_concat over no rows is NULL, so one missing
    // part spoils the whole string and cannot go unnoticed. The inner select sorts the payment
    // methods before they are joined. The last count covers the tables of all businesses, so 0
    // says that setup adds none.
    QString startingData(const QString& id) {
        return text(
            "SELECT (SELECT group_concat(name || sort_order, ',') FROM (SELECT * FROM "
            "payment_methods WHERE business_id = ?1 ORDER BY sort_order)) || '|' || "
            "(SELECT group_concat(name || ':' || icon_name) FROM categories WHERE business_id = "
            "?1) || '|' || (SELECT group_concat(name || ':' || is_walk_in) FROM customers "
            "WHERE business_id = ?1) || '|' || (SELECT COUNT(*) FROM restaurant_tables)",
            {id});
    }
};

}  // namespace

TEST(BusinessRepository, FirstBusinessComesWithItsStartingDataAndOneAdministrator) {
    BusinessFixture f;
    BusinessEntity form = formEntity("Corner Shop");
    // These three values are set only to show that setup drops them: the stored business gets an
    // id of its own and starts without a recovery code.
    form.id = "ignored";
    form.recoveryCodeHash = "digest";
    form.recoveryCodeAcknowledgedAt = QDateTime::currentDateTime();
    // Both the name and the PIN carry spaces, but only the name is trimmed. A trimmed PIN would no
    // longer open the account for someone who enters it exactly as it was chosen.
    const FirstBusinessSetupResult result =
        await(f.repo.createFirstBusinessWithAdmin("  Dana  ", form, " 2468"));

    EXPECT_NE(result.businessId, "ignored");
    EXPECT_EQ(result.admin.displayName, "Dana");
    EXPECT_EQ(result.admin.role, StaffRole::admin);
    EXPECT_EQ(result.admin.businessId, result.businessId);
    EXPECT_TRUE(result.admin.isActive);
    EXPECT_EQ(f.startingData(result.businessId),
              "Cash0,Card1|General:restaurant|Walk-In Customer:1|0");
    EXPECT_EQ(staffOf(f, result.businessId), "Dana:admin") << "no Owner account";
    EXPECT_TRUE(pinOpens(f, result.businessId, "Dana", " 2468")) << "the PIN as passed";
    EXPECT_FALSE(pinOpens(f, result.businessId, "Dana", "2468"));

    const BusinessEntity stored = *await(f.repo.getById(result.businessId));
    EXPECT_EQ(stored.name, "Corner Shop");
    EXPECT_EQ(stored.currency, "EUR");
    EXPECT_EQ(stored.syncCode->size(), kSyncCodeLength);
    EXPECT_FALSE(isPlaceholderOrMissingSyncCode(stored.syncCode));
    EXPECT_FALSE(stored.recoveryCodeHash.has_value());
    EXPECT_FALSE(stored.recoveryCodeAcknowledgedAt.has_value());
    EXPECT_EQ(f.text("SELECT sync_status FROM businesses"), "pending");
}

TEST(BusinessRepository, FirstBusinessSetupIsOneTransaction) {
    BusinessFixture f;
    // Everything the setup writes, read as one watched query over its five tables.
    Recorder<QString> seen;
    // Each table's count takes one decimal digit: 1 business, 2 payment methods, 1 category, 1
    // customer and 1 staff account read as 12111. A state without the administrator would read
    // 12110, so a single comparison exposes any partial setup. The scheme holds while each of the
    // last four counts stays below ten.
    seen.follow(f.db->watch(
        {"businesses", "payment_methods", "categories", "customers", "staff_users"},
        [](DbSession& s) {
            return QString::number(s.selectInt(
                "SELECT (SELECT COUNT(*) FROM businesses) * 10000 + (SELECT COUNT(*) FROM "
                "payment_methods) * 1000 + (SELECT COUNT(*) FROM categories) * 100 + (SELECT "
                "COUNT(*) FROM customers) * 10 + (SELECT COUNT(*) FROM staff_users)"));
        }));
    await(f.repo.createFirstBusinessWithAdmin("Dana", formEntity("Corner Shop"), "2468"));
    settle(*f.db);
    // The empty start and the finished setup must both have been seen; with a single value the
    // loop below would prove little.
    ASSERT_GE(seen.values.size(), 2u);
    for (const QString& v : seen.values) {
        EXPECT_TRUE(v == "0" || v == "12111")
            << "a watcher saw part of the setup: " << v.toStdString();
    }
    EXPECT_EQ(seen.last(), "12111");

    // A failing administrator insert undoes the business and its starting data.
    BusinessFixture g;
    // RAISE(ABORT) undoes only the statement that fired the trigger. Rows written by earlier
    // statements disappear only if the whole setup runs in one transaction that is rolled back,
    // and that is what the zero below shows.
    g.exec(
        "CREATE TRIGGER refuse_staff BEFORE INSERT ON staff_users BEGIN "
        "SELECT RAISE(ABORT, 'no staff today'); END");
    EXPECT_TRUE(failureOf(g.repo.createFirstBusinessWithAdmin("Dana", formEntity("X"), "2468"))
                    .contains("no staff today"));
    EXPECT_EQ(g.count("SELECT (SELECT COUNT(*) FROM businesses) + (SELECT COUNT(*) FROM "
                      "payment_methods) + (SELECT COUNT(*) FROM categories) + (SELECT COUNT(*) "
                      "FROM customers) + (SELECT COUNT(*) FROM staff_users)"),
              0);
}

TEST(BusinessRepository, FurtherBusinessGetsAnAdministratorOnlyWhenOthersExist) {
    // Each case arranges the businesses that exist beforehand, then names the staff the new one
    // should get.
    struct Case {
        const char* name;
        std::function<void(TestDb&)> arrange;
        const char* staff;  // of the new business
        const char* pin;    // opens the first account listed
    };
    // With no other business there is nobody to add. If the earlier business has an administrator,
    // the new one gets an account with the same name and PIN. If it has only cashiers, the cashier
    // is not carried over and an Owner account with a default PIN is made instead.
    const Case cases[] = {
        {"the only business", [](TestDb&) {}, "", nullptr},
        {"the first has an administrator",
         [](TestDb& t) {
             addBusiness(t, "a", 100);
             addStaff(t, "a", "Ann", "admin", "2468", 100);
         },
         "Ann:admin", "2468"},
        {"the first has cashiers only",
         [](TestDb& t) {
             addBusiness(t, "a", 100);
             addStaff(t, "a", "Cy", "cashier", "1111", 100);
         },
         "Owner:admin", "7391"},
    };
    for (const Case& c : cases) {
        // A new database for each case keeps the businesses of one case from deciding the staff of
        // the next.
        BusinessFixture f;
        c.arrange(f);
        const QString id = await(f.repo.create(formEntity("New Shop")));
        EXPECT_EQ(f.startingData(id), "Cash0,Card1|General:restaurant|Walk-In Customer:1|0")
            << c.name;
        EXPECT_EQ(staffOf(f, id), c.staff) << c.name;
        // A null pin marks the case that expects no staff, where there is no account to open.
        if (c.pin) {
            // Takes the part before the first colon, so "Ann:admin" gives "Ann".
            const QString first = QString(c.staff).section(':', 0, 0);
            EXPECT_TRUE(pinOpens(f, id, first, c.pin)) << c.name;
        }
    }
}

TEST(BusinessRepository, UpdateWritesEveryFieldAndKeepsThePairingCode) {
    BusinessFixture f;
    BusinessEntity form = formEntity("Corner Shop");
    form.syncCode = "K7QX2MZP9A";
    const QString id = await(f.repo.create(form));
    // Creation leaves the row pending, so without this the status check after the update would
    // pass even if the update marked nothing.
    f.exec("UPDATE businesses SET sync_status = 'synced'");

    BusinessEntity changed = *await(f.repo.getById(id));
    changed.name = "Corner Cafe";
    changed.phone = "555";
    changed.taxPercent = 7.5;
    changed.discountValue = 12.34;
    changed.syncCode.reset();  // a form that never showed the code
    changed.recoveryCodeHash = "digest";
    changed = withRecoveryAcknowledged(changed, QDateTime::currentDateTime());
    await(f.repo.update(changed));

    BusinessEntity stored = *await(f.repo.getById(id));
    EXPECT_EQ(stored.name, "Corner Cafe");
    EXPECT_EQ(stored.phone, "555");
    EXPECT_EQ(stored.taxPercent, 7.5);
    EXPECT_EQ(stored.discountValue, 12.34);
    // The column holds hundredths: 12.34 is stored as 1234 and comes back as 12.34. Raw SQL on
    // this column has to use the same scale.
    EXPECT_EQ(f.count("SELECT discount_value FROM businesses"), 1234);
    EXPECT_EQ(stored.syncCode, "K7QX2MZP9A") << "other devices stay paired";
    EXPECT_EQ(stored.recoveryCodeHash, "digest");
    ASSERT_TRUE(stored.recoveryCodeAcknowledgedAt.has_value());
    // The time came from the running clock, so the check allows a minute either way instead of
    // asking for equal values.
    EXPECT_LE(qAbs(stored.recoveryCodeAcknowledgedAt->secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(f.text("SELECT sync_status FROM businesses"), "pending");

    // None in a nullable field writes NULL; a business with only the placeholder code
    // gets a real one.
    stored.phone.reset();
    stored.recoveryCodeHash.reset();
    stored.recoveryCodeAcknowledgedAt.reset();
    stored.syncCode.reset();
    // Both updates pass no code; what differs is what the row holds. The first found a real code
    // and kept it, while this one finds the placeholder and has to replace it.
    f.exec("UPDATE businesses SET sync_code = '000000'");
    await(f.repo.update(stored));
    const BusinessEntity cleared = *await(f.repo.getById(id));
    EXPECT_FALSE(cleared.phone || cleared.recoveryCodeHash || cleared.recoveryCodeAcknowledgedAt);
    EXPECT_FALSE(isPlaceholderOrMissingSyncCode(cleared.syncCode));
    EXPECT_EQ(cleared.syncCode->size(), kSyncCodeLength);

    // An entity whose id matches no row writes nothing.
    BusinessEntity ghost = formEntity("Ghost");
    ghost.id = "no-such-id";
    // The call completes without a failure, so a caller cannot learn from it that nothing was
    // stored.
    await(f.repo.update(ghost));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM businesses"), 1);
    EXPECT_FALSE(await(f.repo.getById("no-such-id")).has_value());
}

TEST(BusinessRepository, SavedSettingsAndTheSwitchOnsMarkingAreOneTransaction) {
    // The name must be saved in both passes; only the status of the category tells them apart.
    for (const bool markTree : {false, true}) {
        BusinessFixture f;
        const QString id = await(f.repo.create(formEntity("Corner Shop")));
        // The category starts as synced, so it can read 'pending' afterwards only if the marking
        // reached it.
        f.exec("UPDATE categories SET sync_status = 'synced'");
        BusinessEntity changed = *await(f.repo.getById(id));
        changed.name = "Corner Cafe";
        await(f.repo.saveSettings(changed, markTree));
        EXPECT_EQ(await(f.repo.getById(id))->name, "Corner Cafe") << markTree;
        EXPECT_EQ(f.text("SELECT group_concat(sync_status) FROM categories"),
                  markTree ? "pending" : "synced")
            << markTree;
    }

    // A marking that fails leaves the settings as they were: sync is never on with the
    // business's rows left out.
    BusinessFixture f;
    const QString id = await(f.repo.create(formEntity("Corner Shop")));
    // The trigger reacts only to updates that set sync_status on categories. It does not touch the
    // settings write itself, so the failure comes from the marking step.
    f.exec(
        "CREATE TRIGGER refuse_mark BEFORE UPDATE OF sync_status ON categories BEGIN "
        "SELECT RAISE(ABORT, 'no marking today'); END");
    BusinessEntity changed = *await(f.repo.getById(id));
    changed.name = "Corner Cafe";
    EXPECT_TRUE(failureOf(f.repo.saveSettings(changed, true)).contains("no marking today"));
    EXPECT_EQ(await(f.repo.getById(id))->name, "Corner Shop");
}

TEST(BusinessRepository, KeptRecoveryCodeGoesOnTheBusinessAsStoredNow) {
    BusinessFixture f;
    const QString id = await(f.repo.create(formEntity("Corner Shop")));
    // Written after the form was read: the code's write keeps it.
    f.exec("UPDATE businesses SET name = 'Renamed', sync_status = 'synced'");
    // A fixed time in whole seconds can be compared exactly after it has been stored and read
    // back.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    // The call takes no entity, only the id, the digest and the time. Saving an entity read
    // earlier would have put "Corner Shop" back over the newer name.
    await(f.repo.keepRecoveryCode(id, "digest", at));
    const BusinessEntity stored = *await(f.repo.getById(id));
    EXPECT_EQ(stored.name, "Renamed");
    EXPECT_EQ(stored.recoveryCodeHash, "digest");
    EXPECT_EQ(stored.recoveryCodeAcknowledgedAt, at);
    EXPECT_EQ(f.text("SELECT sync_status FROM businesses"), "pending");

    // A business that is gone gets nothing, and that is no failure.
    await(f.repo.keepRecoveryCode("no-such-id", "digest", at));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM businesses"), 1);
}

// Works on the DAO directly, below the repository: what insertBusiness returns, which updates are
// refused, and what a watcher of all businesses receives.
TEST(BusinessDao, RefusesAnUpdateWithoutIdAndWatchesEveryWrite) {
    TestDb t;
    BusinessDao dao = t.db->businessDao();
    Recorder<std::vector<BusinessesData>> all;
    all.follow(dao.watchAll());
    settle(*t.db);
    // A watcher gets a first value even when the table is empty, so a screen can tell "no
    // businesses" from "not loaded yet".
    ASSERT_EQ(all.values.size(), 1u);
    EXPECT_TRUE(all.last().empty());

    // The companion carries no id here, so the insert makes one and returns it. The second insert
    // brings its own and gets that same id back.
    const QString id = await(dao.insertBusiness(BusinessesCompanion::insert(
        {.name = "Corner Shop", .createdAt = QDateTime::currentDateTime()})));
    EXPECT_EQ(id.size(), 36);
    BusinessesCompanion::InsertFields withId;
    withId.id = QStringLiteral("b-2");
    const QString given = await(dao.insertBusiness(BusinessesCompanion::insert(
        {.name = "Second", .createdAt = QDateTime::currentDateTime()}, withId)));
    EXPECT_EQ(given, "b-2");
    BusinessesCompanion::Fields rename;
    rename.name = QStringLiteral("X");
    // Without an id the update has no row to aim at. The refusal keeps the name from reaching any
    // row, which the count for 'X' at the end confirms.
    EXPECT_EQ(failureOf(dao.updateBusiness(BusinessesCompanion(rename))),
              "Invalid argument(s): BusinessesCompanion.id must be set");
    rename.id = QStringLiteral("b-2");
    rename.name = QStringLiteral("Two");
    EXPECT_EQ(await(dao.updateBusiness(BusinessesCompanion(rename))), 1);
    settle(*t.db);
    ASSERT_FALSE(all.values.empty());
    std::vector<QString> names;
    for (const BusinessesData& b : all.last()) names.push_back(b.name());
    EXPECT_EQ(names, (std::vector<QString>{"Corner Shop", "Two"})) << "storage order";
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM businesses WHERE name = 'X'"), 0);
}

TEST(BusinessRepository, FurtherBusinessIsOneTransaction) {
    // A refusal at any step of the setup leaves nothing of the new business behind.
    for (const char* table : {"payment_methods", "categories", "customers", "staff_users"}) {
        BusinessFixture f;
        // The existing business needs an administrator: create gives a lone business no staff, and
        // then the staff_users pass would never meet its trigger.
        addBusiness(f, "a", 100);
        addStaff(f, "a", "Ann", "admin", "2468", 100);
        // Rows of business a pass and those of the new one are refused. The table name is put into
        // the text because SQL parameters can stand for values but not for identifiers.
        f.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.business_id "
                              "<> 'a' BEGIN SELECT RAISE(ABORT, 'refused here'); END")
                   .arg(QLatin1String(table)));
        EXPECT_TRUE(failureOf(f.repo.create(formEntity("New Shop"))).contains("refused here"))
            << table;
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM businesses"), 1) << table;
        // Only the staff count needs a filter, since Ann is there from the start. The other three
        // expect no rows at all, so they also rely on addBusiness adding no starting data.
        EXPECT_EQ(f.count("SELECT (SELECT COUNT(*) FROM payment_methods) + (SELECT COUNT(*) FROM "
                          "categories) + (SELECT COUNT(*) FROM customers) + (SELECT COUNT(*) "
                          "FROM staff_users WHERE business_id <> 'a')"),
                  0)
            << table;
    }
}

TEST(BusinessRepository, ListsTheBusinessesWithRowsNotYetSynced) {
    BusinessFixture f;
    for (const char* id : {"a", "b", "c", "d", "e"}) addBusiness(f, id, 100);
    // With all five set to synced, only the rows added below decide which businesses are listed.
    f.exec("UPDATE businesses SET sync_status = 'synced'");
    // b: a failed category; c: a deletion still to send; d: everything synced; e: a sale
    // line, which belongs to its business through its sale.
    f.exec(
        "INSERT INTO categories (id, business_id, name, created_at, sync_status) VALUES "
        "('cat-b', 'b', 'Tea', 100, 'failed'), ('cat-d', 'd', 'Tea', 100, 'synced')");
    f.exec(
        "INSERT INTO sync_tombstones (id, business_id, target_table, target_row_id, "
        "deleted_at) VALUES ('t1', 'c', 'products', 'p1', 1)");
    f.exec(
        "INSERT INTO sales (id, business_id, total_amount, final_amount, payment_method, "
        "created_at, device_id, device_code, device_sequence, sale_number, sync_status) VALUES "
        "('s-e', 'e', 1, 1, 'Cash', 100, 'dev', 'T1', 1, 'TM-T1-00001', 'synced')");
    // The sale is already synced and this insert names no business, so e can be found only by
    // going from sale_id to the sale. Its product does not exist, which must not hide the line.
    f.exec(
        "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, "
        "sync_status) VALUES ('si-e', 's-e', 'gone', 1, 1, 1, 'pending')");
    // An unsynced business row is enough by itself; a has no other rows here.
    f.exec("UPDATE businesses SET sync_status = 'pending' WHERE id = 'a'");
    QStringList ids;
    for (const BusinessEntity& b : await(f.repo.listWithUnsyncedRows())) ids << b.id;
    // Business d is left out although it has a category, because having rows is not enough: one of
    // them has to be unsynced.
    EXPECT_EQ(ids, (QStringList{"a", "b", "c", "e"}));
}
