/*
 * Feeds the sync engine of the second device answers that nest too deep, are too long or hold too
 * many changes, and checks that it refuses them without moving its cursor or storing their rows.
 * The device tests put a body into the server's faults or inject changes, run a pass or a restore,
 * and then read the log, the last error, the cursor and the database. Each limit is also met from
 * its allowed side, so that a bound set too tight fails as well. The set-up has to come before the
 * pass, which otherwise meets the server's ordinary answer.
 */
#include "core/sync/sync_json.h"
#include "core/sync/sync_pull.h"
#include "two_device_fixture.h"

namespace sync_engine_test {
namespace {

// Arrays nested `depth` levels deep inside the pull answer's change list.
QByteArray nestedPullAnswer(int depth) {
    // The object and its change list add two levels of their own, so the whole answer nests depth
    // + 2 deep.
    return QByteArray(R"({"ok": true, "changes": [)") + QByteArray(depth, '[') +
           QByteArray(depth, ']') + QByteArray("]}");
}

// A valid answer made `bytes` long by a padding text the engine ignores.
QByteArray paddedAnswer(Json answer, qint64 bytes) {
    answer["padding"] = "";
    // Measured with the empty padding already in place, so its key and quotes are counted. Each x
    // then adds exactly one byte, and the answer comes out at `bytes`. An answer that is longer
    // already keeps its length.
    const qint64 bare = json_io::dump(answer).size();
    answer["padding"] = std::string(size_t(std::max<qint64>(0, bytes - bare)), 'x');
    return json_io::dump(answer);
}

Json pulledProduct(const QString& id) {
    return Json{{"table", "products"},
                {"row_id", id.toStdString()},
                {"op", "upsert"},
                {"payload",
                 {{"id", id.toStdString()},
                  {"business_id", kBusiness},
                  {"name", "Tea"},
                  {"price", 1.5},
                  {"cost_price", 1.0},
                  {"created_at", 100},
                  {"updated_at", 100}}}};
}

TEST(SyncJsonNesting, SixtyFourLevelsAreReadAndSixtyFiveRefused) {
    const auto nested = [](int depth) {
        return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
    };
    EXPECT_FALSE(syncJsonNestsDeeperThan(nested(64)));
    EXPECT_FALSE(parseSyncJson(nested(64)).is_discarded());
    EXPECT_TRUE(syncJsonNestsDeeperThan(nested(65)));
    EXPECT_TRUE(parseSyncJson(nested(65)).is_discarded());
    // The object around the 64 arrays is a level too, which makes 65.
    EXPECT_FALSE(parseSyncJsonObject(QStringLiteral("{\"a\":") + nested(64) + QLatin1Char('}')));
    EXPECT_FALSE(isSyncJson(nested(100000)));
    // Brackets inside texts, escaped quotes included, are no nesting.
    const QString inText = QStringLiteral("{\"name\": \"%1 \\\" %1\"}").arg(nested(200));
    // The escaped quote stands between the two runs of brackets: a scan that took it for the end
    // of the text would count the second run as 200 levels.
    EXPECT_FALSE(syncJsonNestsDeeperThan(inText));
    EXPECT_TRUE(parseSyncJsonObject(inText).has_value());
    // Braces count as brackets do, and the openers alone decide: nothing here is ever closed.
    EXPECT_TRUE(syncJsonNestsDeeperThan(QByteArray(65, '{')));
}

class AnswerLimitsTest : public TwoDeviceTest {
protected:
    // The server knows kBusiness; the other device has it, synced and reconciled, so that a
    // pass only pulls.
    void knownOnBothSides() {
        server.state().createBusiness(kBusiness, kCode);
        other.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
        other.exec(QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                                  "sync_enabled, sync_code, sync_status) VALUES (?, 'Shop', 1000, "
                                  "100, 1, ?, 'synced')"),
                   {QString(kBusiness), QString(kCode)});
        // No answer the tests send carries cursor 5, so finding it after a pass shows that the
        // refused page did not move it.
        await(other.db->updatePullCursorForBusiness(kBusiness, 5, std::nullopt));
    }
    int64_t otherInt(const QString& sql, const std::vector<SqliteValue>& args = {}) {
        return other.count(sql, args);
    }
    // Joins the business by its code and returns the text of the failure, or an empty string when
    // the restore succeeds. The engine is made on first use and kept for later calls.
    QString restoreFailure() {
        if (!otherEngine) otherEngine = SyncService::create(other.db, otherOptions());
        QFuture<int> restore = otherEngine->restoreBusinessFromSyncCode(kCode);
        waitFor(restore);
        try {
            // A failure stored in the future is thrown again here, which is what brings it into
            // the catch below.
            restore.waitForFinished();
        } catch (const std::exception& e) {
            return errorDisplayText(e);
        }
        return {};
    }
};

// The answer that used to exhaust the stack of the start-up pass.
TEST_F(AnswerLimitsTest, ADeeplyNestedPullAnswerIsRefusedAndTheStartGoesOn) {
    knownOnBothSides();
    server.faults().set("sync_pull.php", {.body = nestedPullAnswer(100000)});
    otherEngine = SyncService::create(other.db, otherOptions());
    otherEngine->start();
    // The start-up pass runs on after start() returns, so the checks wait for its closing line in
    // the log.
    ASSERT_TRUE(waitUntil([&] { return otherLogged("Sync run finished with failures"); }))
        << otherTrace();
    EXPECT_TRUE(
        otherLogged("Refused the answer of sync_pull.php: JSON nested deeper than 64 levels"));
    EXPECT_EQ(otherLastError(), "pull_exception");
    EXPECT_EQ(otherCursor(), 5);
}

TEST_F(AnswerLimitsTest, EveryScriptThatAnswersJsonRefusesTooDeepNesting) {
    const QByteArray deep = QByteArray(R"({"ok": true, "tables": )") + QByteArray(5000, '[') +
                            QByteArray(5000, ']') + "}";
    // The join reads the export; a pass reads the policy and the export's metadata first.
    EXPECT_EQ(
        [&] {
            server.state().createBusiness(kBusiness, kCode);
            server.faults().set("export_business.php", {.body = deep, .times = 1});
            return restoreFailure();
        }(),
        "Exception: Refused the answer of export_business.php: JSON nested deeper than 64 levels");
    // The refused export left no half-made business behind.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM businesses"), 0);

    // The server got the business for the join above, so only the device's half of
    // knownOnBothSides is repeated, without its cursor.
    other.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    other.exec(QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                              "sync_enabled, sync_code, sync_status) VALUES (?, 'Shop', 1000, "
                              "100, 1, ?, 'synced')"),
               {QString(kBusiness), QString(kCode)});
    for (const char* script : {"sync_policy_status.php", "export_business.php"}) {
        SCOPED_TRACE(script);
        // Cleared so that only a line of this round's pass can satisfy the check.
        otherLogs.clear();
        server.faults().set(script, {.body = deep, .times = 1});
        runOtherPass(/*startup=*/true);
        EXPECT_TRUE(otherLogged(QStringLiteral("Refused the answer of %1: JSON nested deeper than "
                                               "64 levels")
                                    .arg(QLatin1String(script))))
            << otherTrace();
        EXPECT_EQ(other.text(QStringLiteral("SELECT name FROM businesses")), "Shop");
        // A fault the pass did not use up would otherwise still be waiting in the next round.
        server.faults().clear(script);
    }
}

TEST_F(AnswerLimitsTest, AnAnswerPastItsScriptsLimitIsCutOffAndOnlyTheSnapshotMayBeLarge) {
    knownOnBothSides();
    // 9 MiB is 9,437,184 bytes, one MiB past the pull's limit of 8,388,608.
    const qint64 nineMiB = 9 * 1024 * 1024;
    server.faults().set(
        "sync_pull.php",
        {.body = paddedAnswer(Json{{"ok", true}, {"server_cursor", 7}}, nineMiB), .times = 1});
    runOtherPass();
    EXPECT_TRUE(otherLogged("Pull failed: Exception: Answer larger than 8388608 bytes"))
        << otherTrace();
    EXPECT_EQ(otherLastError(), "pull_exception");
    EXPECT_EQ(otherCursor(), 5);

    // The same size is fine for the snapshot of a whole business.
    const Json snapshot = {
        {"ok", true},
        {"server_cursor", 0},
        {"tables",
         {{"businesses",
           Json::array({Json{
               {"id", kBusiness}, {"name", "Big"}, {"discount_value", 0}, {"created_at", 1}}})}}}};
    // The business must be gone from the device, so that the name read at the end can only come
    // from the snapshot.
    other.exec(QStringLiteral("DELETE FROM businesses"));
    server.faults().set("export_business.php",
                        {.body = paddedAnswer(snapshot, nineMiB), .times = 1});
    EXPECT_EQ(restoreFailure(), "");
    EXPECT_EQ(other.text(QStringLiteral("SELECT name FROM businesses")), "Big");
}

TEST_F(AnswerLimitsTest, APullPageOfMoreChangesThanAskedForIsRefusedWhole) {
    knownOnBothSides();
    // The cursor is 900 whatever the number of changes, so it tells whether the page was taken: 5
    // after a refusal, 900 after success.
    const auto page = [](int changes) {
        Json list = Json::array();
        for (int i = 0; i < changes; ++i)
            list.push_back(pulledProduct(QStringLiteral("p%1").arg(i)));
        return json_io::dump(Json{{"ok", true}, {"server_cursor", 900}, {"changes", list}});
    };
    server.faults().set("sync_pull.php", {.body = page(SyncPuller::kPageLimit + 1), .times = 1});
    runOtherPass();
    EXPECT_TRUE(otherLogged("Pull page refused: 401 changes, more than the 400 asked for"))
        << otherTrace();
    EXPECT_EQ(otherLastError(), "pull_invalid_payload");
    EXPECT_EQ(otherCursor(), 5);
    // Not even the first 400 are stored: the count is judged before the rows are applied.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products"), 0);

    // Exactly the limit is still accepted, which places the bound between 400 and 401.
    server.faults().set("sync_pull.php", {.body = page(SyncPuller::kPageLimit), .times = 1});
    runOtherPass();
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products"), SyncPuller::kPageLimit);
    EXPECT_EQ(otherCursor(), 900);
}

// A page of long rows past the pull's limit would be asked for again at every pass: the next
// pull asks for half as many changes, and the pages after one that caught up for all again.
TEST_F(AnswerLimitsTest, APullPageTooLargeToReadIsAskedForInFewerChanges) {
    knownOnBothSides();
    // Half the page, 200 changes, comes to about 6 MB and fits under the limit, so a single
    // halving is enough.
    const std::string description(30000, 'd');  // 400 of them: 12 MB
    for (int i = 0; i < SyncPuller::kPageLimit; ++i) {
        const QString id = QStringLiteral("long-%1").arg(i);
        Json payload = pulledProduct(id)["payload"];
        payload["description"] = description;
        injectChange("products", id, "upsert", payload);
    }
    runOtherPass();
    EXPECT_TRUE(
        otherLogged("Pull page of 400 changes larger than 8388608 bytes; asking for 200 "
                    "changes next"))
        << otherTrace();
    // The cursor stays, so the smaller page starts at the same change and skips nothing.
    EXPECT_EQ(otherCursor(), 5);

    runOtherPass();
    EXPECT_TRUE(otherLogged("limit=200&")) << otherTrace();
    // From cursor 5, the 200 changes are numbers 6 to 205.
    EXPECT_EQ(otherCursor(), 205);
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products"), 200);
    // Takes the remaining 195 changes, 206 to 400. Fewer than the 200 asked for, they show that
    // the device has caught up.
    runOtherPass();
    EXPECT_EQ(otherCursor(), 400);
    // The first five changes lie behind the starting cursor and are not pulled: 200 + 195 = 395.
    EXPECT_EQ(otherInt("SELECT COUNT(*) FROM products"), SyncPuller::kPageLimit - 5);
    EXPECT_EQ(otherInt("SELECT length(description) FROM products LIMIT 1"), 30000);
    // Caught up: the next page is asked for whole.
    otherLogs.clear();
    runOtherPass();
    EXPECT_TRUE(otherLogged("limit=400&")) << otherTrace();
}

}  // namespace
}  // namespace sync_engine_test
