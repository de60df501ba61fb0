/*
 * Tests the full export of a business, its short meta form, and recovery by recovery code, which
 * answers with the same kind of tables. Rows are pushed first and then read back through the
 * scripts, so these tests also show how pushes are merged into the stored rows. The cursor values
 * count the changes taken so far, starting with 1 for the seeded business row.
 */
#include "core/utils/sync_codes.h"
#include "sync_server_fixture.h"
#include "sync_tables.h"

namespace sync_server_test {
namespace {

TEST_F(SyncServerTest, ExportHoldsEveryTableParentsFirst) {
    seedBusiness();
    // The adjustment is sent ahead of the product it refers to, and the push still takes both.
    ASSERT_EQ(push(QStringLiteral("d1"),
                   {record("stock_adjustments", "sa-1", adjustmentRow("sa-1", "p-1")),
                    record("products", "p-1", productRow("p-1"))})
                  .status,
              200);
    const Reply snapshot = get(QStringLiteral("export_business.php?app_type="));
    ASSERT_EQ(snapshot.status, 200);
    EXPECT_EQ(snapshot.json["ok"], true);
    // The seeded business is change 1, and the two pushed rows are changes 2 and 3.
    EXPECT_EQ(snapshot.json["server_cursor"], 3);

    std::vector<std::string> tables;
    for (const auto& [table, rows] : snapshot.json["tables"].items()) tables.push_back(table);
    std::vector<std::string> expected;
    for (const QString& table : syncTables()) expected.push_back(table.toStdString());
    // Vectors are compared, so a table in the wrong place fails just as a missing one does.
    EXPECT_EQ(tables, expected);
    EXPECT_EQ(snapshot.json["tables"]["products"], Json::array({productRow("p-1")}));
    EXPECT_EQ(snapshot.json["tables"]["businesses"][0]["id"], kBusiness);
    EXPECT_TRUE(snapshot.json["tables"]["expenses"].empty());
}

TEST_F(SyncServerTest, UpsertsMergeIntoTheStoredRow) {
    seedBusiness();
    ASSERT_EQ(push(QStringLiteral("d1"), {record("products", "p-1", productRow("p-1"))}).status,
              200);
    // A later push of the row without its image (the file was gone) keeps the stored one.
    Json withImage = productRow("p-1");
    // The stored row has no such image before this push; it is the value the last push must leave
    // alone.
    withImage["image"] = "sync_asset:abc";
    ASSERT_EQ(push(QStringLiteral("d1"), {record("products", "p-1", withImage)}).status, 200);
    Json withoutImage = productRow("p-1");
    // The member is removed, not set to null: a member that is absent from the payload keeps its
    // stored value, while name is sent and replaces the old one.
    withoutImage.erase("image");
    withoutImage["name"] = "Green tea";
    ASSERT_EQ(push(QStringLiteral("d1"), {record("products", "p-1", withoutImage)}).status, 200);

    const Json row = get(QStringLiteral("export_business.php")).json["tables"]["products"][0];
    EXPECT_EQ(row["name"], "Green tea");
    EXPECT_EQ(row["image"], "sync_asset:abc");
}

TEST_F(SyncServerTest, ExportMetaChangesWithTheServerCursor) {
    seedBusiness();
    const Reply before = get(QStringLiteral("export_business.php?mode=meta&app_type="));
    ASSERT_EQ(before.status, 200);
    for (const char* key :
         {"ok", "business_id", "updated_at", "auth_epoch", "sync_enabled_remote",
          "sync_policy_epoch", "snapshots_count", "snapshots_updated_at", "server_cursor"}) {
        EXPECT_TRUE(before.json.contains(key)) << key;
    }
    EXPECT_FALSE(before.json.contains("tables"));
    EXPECT_EQ(before.json["server_cursor"], 1);
    ASSERT_EQ(push(QStringLiteral("d1"), {record("products", "p-1", productRow("p-1"))}).status,
              200);
    // One product pushed after the seed moves the cursor from 1 to 2.
    EXPECT_EQ(get(QStringLiteral("export_business.php?mode=meta")).json["server_cursor"], 2);
}

TEST_F(SyncServerTest, ExportErrors) {
    seedBusiness();
    EXPECT_EQ(get(QStringLiteral("export_business.php"), QStringLiteral("OTHER23456")).status, 404);
    // An empty code is a malformed request and gives 400, where a code that belongs to no business
    // gives 404.
    EXPECT_EQ(get(QStringLiteral("export_business.php"), QString()).status, 400);
    EXPECT_EQ(get(QStringLiteral("export_business.php?mode=everything")).status, 400);
}

// The digest is the one the app stores for a recovery code, so a code typed with other
// dashes and case still recovers the business.
TEST_F(SyncServerTest, RecoveryCodeFindsTheBusinessByTheAppsDigest) {
    const QString code = generateRecoveryCode();
    const QString digest = recoveryCodeSha256Hex(normalizeRecoveryCodeInput(code));
    // The temporary byte array lives until the call returns, which keeps the pointer valid for
    // that long.
    seedBusiness(digest.toUtf8().constData());

    Json body = Json::object();
    // The server has to normalise this text as the app does before hashing it, or its digest would
    // differ from the seeded one.
    body["recovery_code"] =
        code.toLower().replace(QLatin1Char('-'), QLatin1Char(' ')).toStdString();
    body["app_type"] = "";
    const Reply recovered = post(QStringLiteral("recover_business.php"), body);
    ASSERT_EQ(recovered.status, 200) << recovered.body.toStdString();
    EXPECT_EQ(recovered.json["ok"], true);
    // The request carried no sync code, so the device learns it from this answer.
    EXPECT_EQ(recovered.json["business"]["sync_code"], kCode);
    EXPECT_EQ(recovered.json["business"]["id"], kBusiness);
    EXPECT_EQ(recovered.json["tables"]["businesses"][0]["id"], kBusiness);
    EXPECT_EQ(recovered.json["server_cursor"], 1);

    body["recovery_code"] = generateRecoveryCode().toStdString();
    const Reply unknown = post(QStringLiteral("recover_business.php"), body);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.errorText(), "unknown recovery code");
    // A code of blanks is treated as missing, hence 400 and not the 404 of an unknown code.
    body["recovery_code"] = "  ";
    EXPECT_EQ(post(QStringLiteral("recover_business.php"), body).status, 400);
}

}  // namespace
}  // namespace sync_server_test
