/*
 * Tests what the server does with a pushed batch: it creates a business or changes its code,
 * stores and deletes rows, and answers with the ids it applied. The tests look at the reply and
 * often at the server's own state as well, and some pull as a second device to see what others
 * receive. A refused request shows in its status, while an unfit record in a good batch shows only
 * by its absence from "applied". The last test works on a BusinessRecord alone, without a server.
 */
#include "sync_server_fixture.h"

namespace sync_server_test {
namespace {

TEST_F(SyncServerTest, SeedPushCreatesTheBusinessUnderItsCode) {
    // The code goes out in lower case with spaces around it, and the lookup under K7QX2MZP9A below
    // must still find the business, so the server has to trim and upper-case it.
    const Reply seeded =
        push(QStringLiteral("d1"), {record("businesses", kBusiness, businessRow(kBusiness, kCode))},
             QStringLiteral(" k7qx2mzp9a "));
    ASSERT_EQ(seeded.status, 200) << seeded.body.toStdString();
    EXPECT_EQ(seeded.json["ok"], true);
    EXPECT_EQ(seeded.json["applied"], Json::parse(R"({"businesses":["b-1"]})"));
    EXPECT_EQ(seeded.json["auth_epoch"], 0);
    EXPECT_EQ(seeded.json["pairing_code_changed"], false);

    const BusinessRecord* b = server.state().businessByCode(
        QString::fromLatin1(kCode), SyncServerState::CodeMatch::currentOnly);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->id, QString::fromLatin1(kBusiness));
    const Json* row = b->row(QStringLiteral("businesses"), kBusiness);
    ASSERT_NE(row, nullptr);
    // The pushed row carries an app_type, but the server does not store it with the row.
    EXPECT_FALSE(row->contains("app_type"));
    EXPECT_EQ((*row)["sync_code"], kCode);
}

TEST_F(SyncServerTest, SeedOfACodeLinkedToAnotherBusinessIsAConflict) {
    seedBusiness();
    const Reply other = push(
        QStringLiteral("d2"),
        {record("businesses", QStringLiteral("b-2"), businessRow(QStringLiteral("b-2"), kCode))});
    EXPECT_EQ(other.status, 409);
    EXPECT_NE(QString::fromUtf8(other.body).toLower().indexOf("sync code already linked"), -1);
    // A refused seed must leave nothing behind, not even a business without rows.
    EXPECT_EQ(server.state().businessById(QStringLiteral("b-2")), nullptr);
}

TEST_F(SyncServerTest, BatchUnderAnUnknownCodeWithoutItsBusinessIsUnknown) {
    seedBusiness();
    // The batch brings no business row, so there is nothing to create under the new code and the
    // answer is 404.
    const Reply unknown = push(QStringLiteral("d1"), {record("products", "p-1", productRow("p-1"))},
                               QStringLiteral("ZZZZZZZZZZ"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.errorText(), "unknown sync code");
}

TEST_F(SyncServerTest, RequestsWithoutACodeOrWithoutJsonAreRefused) {
    // The code 000000 is answered like a missing one, with 400, and not with the 404 of an unknown
    // code.
    const Reply noCode = push(QStringLiteral("d1"), {}, QStringLiteral("000000"));
    EXPECT_EQ(noCode.status, 400);
    // The content type promises JSON, so it is the body itself that gets the request refused.
    const Reply notJson =
        postRaw(url(QStringLiteral("sync_push.php")), "records=[]", "application/json", kCode);
    EXPECT_EQ(notJson.status, 400);
    // An empty list of records is not the same as none: here the key is removed altogether.
    Json noRecords = pushBody(QStringLiteral("d1"), {});
    noRecords.erase("records");
    EXPECT_EQ(post(QStringLiteral("sync_push.php"), noRecords, kCode).status, 400);
}

TEST_F(SyncServerTest, NewCodeForAKnownBusinessRotatesIt) {
    seedBusiness();
    const QString newCode = QStringLiteral("NEWCODE234");
    // A known business id with a code other than its current one makes this a rotation, which
    // raises the epoch from 0 to 1.
    const Reply rotated =
        push(QStringLiteral("d1"),
             {record("businesses", kBusiness, businessRow(kBusiness, newCode))}, newCode);
    ASSERT_EQ(rotated.status, 200) << rotated.body.toStdString();
    EXPECT_EQ(rotated.json["pairing_code_changed"], true);
    EXPECT_EQ(rotated.json["auth_epoch"], 1);

    // A device that has not seen the rotation still pulls with the old code and meets the
    // raised epoch and the business row under the new code.
    const Reply stale = pull(QStringLiteral("d2"), 0, kCode);
    ASSERT_EQ(stale.status, 200);
    EXPECT_EQ(stale.json["auth_epoch"], 1);
    // The rotated business row is the newest change, so it stands at the back.
    EXPECT_EQ(stale.json["changes"].back()["payload"]["sync_code"], "NEWCODE234");

    // Its pushes under the old code are taken without turning the code back.
    const Reply stalePush = push(QStringLiteral("d2"),
                                 {record("businesses", kBusiness, businessRow(kBusiness, kCode)),
                                  record("products", "p-1", productRow("p-1"))},
                                 kCode);
    ASSERT_EQ(stalePush.status, 200);
    EXPECT_EQ(stalePush.json["pairing_code_changed"], false);
    // The new code has to survive in both places that hold it, the record's syncCode and the
    // stored business row, although the stale batch carried a row with the old one.
    EXPECT_EQ(business().syncCode, newCode);
    EXPECT_EQ((*business().row(QStringLiteral("businesses"), kBusiness))["sync_code"],
              "NEWCODE234");

    // But the old code no longer lets a device join.
    EXPECT_EQ(get(QStringLiteral("export_business.php?app_type="), kCode).status, 404);
    EXPECT_EQ(get(QStringLiteral("export_business.php?app_type="), newCode).status, 200);
}

// Records the server cannot take are left out of "applied", so the device marks them failed;
// the rest of the batch goes in.
TEST_F(SyncServerTest, RecordsItCannotTakeAreLeftOutOfApplied) {
    seedBusiness();
    Json notAnObject = record("products", "p-4", productRow("p-4"));
    notAnObject["payload"] = "tea";
    // Each record after the first is unfit for one reason: a table the server does not take, a row
    // of another business, an unknown op, a payload that is a string, and an empty row id.
    const Reply reply =
        push(QStringLiteral("d1"),
             {
                 record("products", "p-1", productRow("p-1")),
                 record("sync_states", "s-1", Json::object()),
                 record("products", "p-2", productRow("p-2", QStringLiteral("b-other"))),
                 record("products", "p-3", productRow("p-3"), "merge"),
                 notAnObject,
                 record("categories", "", Json::object()),
             });
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json["applied"], Json::parse(R"({"products":["p-1"]})"));
}

TEST_F(SyncServerTest, DeletesRemoveRowsOrKeepSoftDeletedOnes) {
    seedBusiness();
    Json method = Json::object();
    method["id"] = "pm-1";
    method["business_id"] = kBusiness;
    method["name"] = "Card";
    method["deleted_at"] = nullptr;
    ASSERT_EQ(push(QStringLiteral("d1"), {record("products", "p-1", productRow("p-1")),
                                          record("payment_methods", "pm-1", method)})
                  .status,
              200);
    method["deleted_at"] = 1714572300;
    // The tombstone has only the business and a time in milliseconds, 1000 times the 1714572300
    // seconds in the payment method's row.
    Json tombstone = Json::object();
    tombstone["business_id"] = kBusiness;
    tombstone["deleted_at"] = 1714572300000;
    const Reply deleted =
        push(QStringLiteral("d1"), {record("products", "p-1", tombstone, "delete"),
                                    record("payment_methods", "pm-1", method, "delete")});
    ASSERT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.json["applied"],
              Json::parse(R"({"payment_methods":["pm-1"],"products":["p-1"]})"));
    // The product's row is gone, while the payment method, whose delete carried the whole row with
    // deleted_at set, stays with that time in it.
    EXPECT_EQ(business().row(QStringLiteral("products"), QStringLiteral("p-1")), nullptr);
    const Json* kept = business().row(QStringLiteral("payment_methods"), QStringLiteral("pm-1"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ((*kept)["deleted_at"], 1714572300);

    // The seed and the first push made three changes, so a pull after 3 shows only the deletes.
    // The product was deleted first in the batch but comes second here.
    const Reply pulled = pull(QStringLiteral("d2"), 3);
    EXPECT_EQ(changeIds(pulled),
              (std::vector<std::string>{"payment_methods/pm-1", "products/p-1"}));
    EXPECT_EQ(pulled.json["changes"][1]["op"], "delete");
    // Other devices get the tombstone just as it was pushed, milliseconds included.
    EXPECT_EQ(pulled.json["changes"][1]["payload"], tombstone);
}

// The rows after a deleted one move up a place: each is still found, keeps its merged
// columns, and a row pushed again after its deletion is stored once, last.
TEST(BusinessRecordTest, RowsAfterADeletedOneAreFoundAndARepushedRowIsStoredOnce) {
    BusinessRecord business;
    const QString products = QStringLiteral("products");
    for (const char* id : {"p-1", "p-2", "p-3"}) {
        business.upsertRow(products, QString::fromLatin1(id), Json{{"id", id}, {"price", 1}});
    }
    // Only the price is given, so the id expected further down must come from merging into the
    // existing row.
    business.upsertRow(products, QStringLiteral("p-3"), Json{{"price", 2}});
    // Erasing p-1 moves p-2 from place 0 to 1's predecessor and p-3 from place 2 to 1, so a place
    // remembered from before would lead to the wrong row.
    business.eraseRow(products, QStringLiteral("p-1"));
    EXPECT_EQ(business.row(products, QStringLiteral("p-1")), nullptr);
    ASSERT_NE(business.row(products, QStringLiteral("p-3")), nullptr);
    EXPECT_EQ(*business.row(products, QStringLiteral("p-3")), (Json{{"id", "p-3"}, {"price", 2}}));

    business.upsertRow(products, QStringLiteral("p-1"), Json{{"id", "p-1"}, {"price", 5}});
    // The first call appends p-1 anew; this one must find that row and merge into it, not add a
    // second.
    business.upsertRow(products, QStringLiteral("p-1"), Json{{"price", 6}});
    std::vector<std::string> order;
    // The rows are walked in the order they were inserted; sorted keys would put p-1 first.
    for (const auto& [id, row] : business.rows["products"].items()) order.push_back(id);
    EXPECT_EQ(order, (std::vector<std::string>{"p-2", "p-3", "p-1"}));
    EXPECT_EQ((*business.row(products, QStringLiteral("p-1")))["price"], 6);
    // A table that never had a row gives null, like a missing row does.
    EXPECT_EQ(business.row(QStringLiteral("sales"), QStringLiteral("p-1")), nullptr);
}

}  // namespace
}  // namespace sync_server_test
