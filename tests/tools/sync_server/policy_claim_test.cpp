/*
 * Tests how a business's sync switch is published and read back through the policy scripts, and
 * how the claim script hands device codes to devices. The two body builders make the JSON that the
 * tests post through the fixture. A new server runs for each test and holds no business, so the
 * tests seed one before anything else, except the first, which checks that a policy can come
 * before a push. Later steps build on the epochs and device codes left by earlier ones, so their
 * order matters.
 */
#include "sync_server_fixture.h"

namespace sync_server_test {
namespace {

Json policyBody(const QString& business, const QString& code, bool enabled) {
    Json body = Json::object();
    body["business_id"] = business.toStdString();
    body["sync_code"] = code.toStdString();
    body["sync_enabled"] = enabled;
    body["app_type"] = "";
    return body;
}

Json claimBody(const QString& code, const QString& device) {
    Json body = Json::object();
    body["sync_code"] = code.toStdString();
    body["device_id"] = device.toStdString();
    body["app_type"] = "";
    return body;
}

TEST_F(SyncServerTest, PolicyIsPublishedAndRead) {
    const QString status = QStringLiteral("sync_policy_status.php?business_id=b-1&app_type=");
    // The null code sends no sync code header: a policy is read by business id alone. Until the
    // business is registered the answer is 404.
    EXPECT_EQ(get(status, QString()).status, 404);

    // Switching sync on publishes the policy before the first push; it registers the business.
    const Reply on =
        post(QStringLiteral("set_sync_policy.php"), policyBody(kBusiness, kCode, true));
    ASSERT_EQ(on.status, 200) << on.body.toStdString();
    EXPECT_EQ(on.json["sync_policy_epoch"], 1);
    // Seeding must not count as a policy change: the epoch is 1 before it and 2 after the next
    // switch.
    seedBusiness();

    const Reply off =
        post(QStringLiteral("set_sync_policy.php"), policyBody(kBusiness, kCode, false));
    EXPECT_EQ(off.json["sync_policy_epoch"], 2);
    const Reply read = get(status, QString());
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.json["ok"], true);
    EXPECT_EQ(read.json["sync_enabled_remote"], false);
    EXPECT_EQ(read.json["sync_policy_epoch"], 2);
}

TEST_F(SyncServerTest, PolicyErrors) {
    seedBusiness();
    const Reply elsewhere =
        post(QStringLiteral("set_sync_policy.php"), policyBody(QStringLiteral("b-2"), kCode, true));
    EXPECT_EQ(elsewhere.status, 409);
    EXPECT_NE(elsewhere.errorText().find("sync code already linked"), std::string::npos);
    const Reply mismatch = post(QStringLiteral("set_sync_policy.php"),
                                policyBody(kBusiness, QStringLiteral("OTHER23456"), true));
    EXPECT_EQ(mismatch.status, 403);
    Json noFlag = policyBody(kBusiness, kCode, true);
    // An integer 1 is refused with 400, because the flag has to be a JSON boolean.
    noFlag["sync_enabled"] = 1;
    EXPECT_EQ(post(QStringLiteral("set_sync_policy.php"), noFlag).status, 400);
    EXPECT_EQ(get(QStringLiteral("sync_policy_status.php?app_type="), QString()).status, 400);
    // None of the refused requests may move the epoch, which is 0 for a business seeded by a push.
    EXPECT_EQ(business().policyEpoch, 0);
}

TEST_F(SyncServerTest, ClaimHandsOutFreeDeviceCodes) {
    seedBusiness();
    Json device = Json::object();
    device["id"] = "bd-1";
    device["business_id"] = kBusiness;
    device["device_code"] = "T1";
    // The pushed device row takes T1, so the first free code, given to d2, is T2.
    ASSERT_EQ(push(QStringLiteral("d1"), {record("business_devices", "bd-1", device)}).status, 200);

    const auto claim = [this](const QString& device) {
        return post(QStringLiteral("claim_device.php"), claimBody(kCode, device));
    };
    const Reply second = claim(QStringLiteral("d2"));
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(second.json, Json::parse(R"({"ok":true,"device_code":"T2"})"));
    EXPECT_EQ(claim(QStringLiteral("d3")).json["device_code"], "T3");
    // Claiming again changes nothing: d2 keeps T2 although T3 has been handed out since.
    EXPECT_EQ(claim(QStringLiteral("d2")).json["device_code"], "T2");

    const Reply unknown =
        post(QStringLiteral("claim_device.php"), claimBody(QStringLiteral("OTHER23456"), "d4"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(post(QStringLiteral("claim_device.php"), claimBody(kCode, " ")).status, 400);
}

TEST_F(SyncServerTest, NumberingDeviceOfAPushKeepsItsCode) {
    seedBusiness();
    Json body = pushBody(QStringLiteral("d1"), {});
    // The code is sent in lower case but counts as T1: d2 is given T2, and d1's own claim returns
    // T1.
    body["numbering_device"] = Json::parse(R"({"local_device_row_id":"bd-1","device_code":"t1"})");
    ASSERT_EQ(post(QStringLiteral("sync_push.php"), body, kCode).status, 200);
    EXPECT_EQ(post(QStringLiteral("claim_device.php"), claimBody(kCode, "d2")).json["device_code"],
              "T2");
    EXPECT_EQ(post(QStringLiteral("claim_device.php"), claimBody(kCode, "d1")).json["device_code"],
              "T1");
}

}  // namespace
}  // namespace sync_server_test
