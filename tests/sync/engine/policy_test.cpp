/*
 * Exercises how the sync engine decides whether a business syncs, which pairing code it uses, and
 * when a raised auth epoch wipes the device. Tests put rows into a local database, plant faults on
 * a fake server by script name, then run a pass or call the engine directly. They compare both
 * sides afterwards, along with stored preferences, request counts and log lines. A fault without a
 * times limit holds until it is cleared, so its place between passes matters. Time moves only when
 * a test sets the clock, which is how backoff and probe delays are crossed.
 */
#include "core/utils/sync_codes.h"
#include "sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

class PolicyTest : public SyncEngineTest {
protected:
    // kBusiness on and known to the server.
    void seedKnownBusiness() {
        addBusiness();
        runPass();
        ASSERT_NE(serverBusiness(), nullptr);
        // Counts and logs restart here, so a later check such as zero sync_push.php requests is
        // not upset by the seeding pass.
        server.faults().resetCounts();
        logs.clear();
    }
    // The query selects the switch column itself rather than a COUNT, so 1 means on.
    bool locallyEnabled() {
        return t.count("SELECT sync_enabled FROM businesses WHERE id = ?", {QString(kBusiness)}) ==
               1;
    }
    // A missing preference reads as 0, so an expected 0 also covers an epoch that was never
    // stored.
    int64_t storedEpoch() {
        return t.preferences->getInt(SyncPolicy::policyEpochPreferenceKey(kBusiness)).value_or(0);
    }
};

TEST_F(PolicyTest, TheServersSwitchWinsAndItsEpochIsStored) {
    seedKnownBusiness();
    // The local epoch is deliberately the higher one: 5 is replaced by the server's 3, which shows
    // that the server's switch is taken without the larger epoch winning.
    t.preferences->setInt(SyncPolicy::policyEpochPreferenceKey(kBusiness), 5);
    serverBusiness()->syncEnabled = false;
    serverBusiness()->policyEpoch = 3;
    runPass();
    EXPECT_FALSE(locallyEnabled());
    EXPECT_EQ(storedEpoch(), 3);
    EXPECT_TRUE(logged("Applied remote sync policy for b1: enabled=false epoch=3 local_epoch=5"));
    EXPECT_TRUE(logged("Skip business b1: sync disabled"));
}

TEST_F(PolicyTest, ANumberAsTheRemoteSwitchCountsAsOff) {
    seedKnownBusiness();
    // The answer is otherwise well formed. Only a JSON true would count as on, so the number 1
    // turns off a business that was seeded as on.
    server.faults().set("sync_policy_status.php",
                        {.body = QByteArray(R"({"ok": true, "sync_enabled_remote": 1})")});
    runPass();
    EXPECT_FALSE(locallyEnabled());
}

TEST_F(PolicyTest, AnUnreadablePolicyLeavesTheLocalSwitchInCharge) {
    seedKnownBusiness();
    // The request is dropped before the script handles it, so the pass gets no answer at all. That
    // must not be read as off: p1 is still pushed in the same pass.
    server.faults().set("sync_policy_status.php", {.drop = ScriptFault::Drop::beforeHandling});
    addProduct("p1");
    runPass();
    EXPECT_TRUE(locallyEnabled());
    EXPECT_EQ(storedEpoch(), 0);
    EXPECT_EQ(status("products", "p1"), "synced");
}

TEST_F(PolicyTest, ARemoteSwitchOnPushesInThatPassAndResetsTheBackoff) {
    seedKnownBusiness();
    t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 0"));
    addProduct("p1");
    // Used up by the first pass, which then goes by the local switch, on again by that time. The
    // second pass can read the server's switch.
    server.faults().set("sync_policy_status.php", {.status = 500, .times = 1});
    server.faults().set("sync_health_report.php", {.status = 500});
    // A failing pass first, so that there is a backoff to reset.
    server.faults().set("sync_push.php", {.status = 500, .times = 1});
    t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1"));
    runPass();
    ASSERT_EQ(engine->consecutiveFailures(), 1);
    t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 0"));
    serverBusiness()->policyEpoch = 9;
    // The clock has not moved since the failed pass, so its backoff would still be running. The
    // count after the next failure is 1 and not 2.
    engine->clearRetryBackoff();
    server.faults().set("sync_push.php", {.status = 500, .times = 1});
    runPass();  // remote on: switched on locally, then the push fails once more
    ASSERT_TRUE(locallyEnabled());
    ASSERT_EQ(engine->consecutiveFailures(), 1);

    // This time the backoff is left in place and the clock is moved exactly to its end. The
    // optional holds a value because a failure was just counted.
    clock->set(*engine->nextRetryAt());
    t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 0"));
    serverBusiness()->policyEpoch = 10;
    runPass();
    EXPECT_TRUE(locallyEnabled());
    EXPECT_EQ(status("products", "p1"), "synced");
    EXPECT_EQ(engine->consecutiveFailures(), 0);
}

TEST_F(PolicyTest, AnEnabledBusinessWithoutACodeGetsOneAndUsesItAtOnce) {
    addBusiness(kBusiness, kPlaceholderSyncCode);
    runPass();
    const QString code =
        t.text("SELECT sync_code FROM businesses WHERE id = ?", {QString(kBusiness)});
    EXPECT_EQ(code.size(), 10);
    EXPECT_FALSE(isPlaceholderOrMissingSyncCode(code));
    ASSERT_NE(serverBusiness(), nullptr);
    // The server has the new code after one pass, so the pass went on with the generated code and
    // not with the placeholder it had read.
    EXPECT_EQ(serverBusiness()->syncCode, code);
    EXPECT_TRUE(logged("Auto-generated sync code for enabled business b1"));
    // The log tells that a code was made but must not reveal the code itself.
    EXPECT_FALSE(logs.join('\n').contains(code));
}

// The pass read the business before it asked the server for its switch; a code given to it
// while that answer was on its way is the one that stands.
TEST_F(PolicyTest, ACodeGivenWhileThePassWaitsForTheSwitchIsNotReplaced) {
    addBusiness(kBusiness, kPlaceholderSyncCode);
    makeEngine();
    // Only the answer is held back for 300 ms; the request is counted on arrival. That opens the
    // window in which the code is regenerated.
    server.faults().set("sync_policy_status.php", {.delayMs = 300, .delayAnswerOnly = true});
    QFuture<void> pass = engine->runOnce();
    ASSERT_TRUE(waitUntil([&] { return requests("sync_policy_status.php") == 1; }));
    QFuture<QString> regenerated = engine->regeneratePairingCode(kBusiness);
    waitFor(regenerated);
    // Checked before result() is used, since result() on a failed future throws.
    ASSERT_EQ(failureOf(regenerated), "");
    waitFor(pass);
    EXPECT_EQ(t.text("SELECT sync_code FROM businesses"), regenerated.result());
    ASSERT_NE(serverBusiness(), nullptr);
    EXPECT_EQ(serverBusiness()->syncCode, regenerated.result());
    EXPECT_FALSE(logged("Auto-generated sync code"));
}

TEST_F(PolicyTest, AStoredCodeIsUsedInItsNormalFormWithoutBeingRewritten) {
    // Trimmed and in capitals this is K7QX2MZP9A, the form the server must receive, while the
    // local row keeps its blanks and small letters.
    addBusiness(kBusiness, QStringLiteral(" k7qx2mzp9a "));
    // The one-time snapshot reconciliation would store the code of the import.
    t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
    // The pull, which would bring the server's copy of the row back in the server's
    // spelling, is kept out as well.
    server.faults().set("sync_pull.php", {.status = 503});
    runPass();
    ASSERT_NE(serverBusiness(), nullptr);
    EXPECT_EQ(serverBusiness()->syncCode, kCode);
    EXPECT_EQ(t.text("SELECT sync_code FROM businesses"), " k7qx2mzp9a ");
}

TEST_F(PolicyTest, RegeneratingNeedsOnlineSyncAndMarksTheTreePending) {
    addBusiness(kBusiness, kCode, false);
    makeEngine();
    QFuture<QString> refused = engine->regeneratePairingCode(kBusiness);
    waitFor(refused);
    EXPECT_EQ(failureOf(refused),
              "Bad state: Turn on online sync before regenerating the pairing code.");
    QFuture<QString> missing = engine->regeneratePairingCode(QStringLiteral("nope"));
    waitFor(missing);
    EXPECT_EQ(failureOf(missing), "Bad state: Business not found");

    t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1"));
    addProduct("p1");
    // Set to synced first, so that pending at the end can only come from the regeneration; no pass
    // runs in this test.
    t.exec(QStringLiteral("UPDATE products SET sync_status = 'synced'"));
    QFuture<QString> fresh = engine->regeneratePairingCode(kBusiness);
    waitFor(fresh);
    EXPECT_NE(fresh.result(), kCode);
    EXPECT_EQ(t.text("SELECT sync_code FROM businesses"), fresh.result());
    EXPECT_EQ(status("products", "p1"), "pending");
}

TEST_F(PolicyTest, AnUnpublishedSwitchOffIsRetriedAndKeepsTheRemoteOnFromWinning) {
    seedKnownBusiness();
    server.faults().set("set_sync_policy.php", {.status = 503});
    t.exec(QStringLiteral("UPDATE businesses SET sync_enabled = 0"));
    // The failure reaches the caller through the future, yet the engine also remembers the
    // unpublished switch-off under a preference key and lets later passes retry it.
    QFuture<void> published = engine->pushRemoteSyncPolicy(kBusiness, false, kCode);
    waitFor(published);
    EXPECT_TRUE(failureOf(published).startsWith("Exception: set_sync_policy 503"));
    ASSERT_TRUE(serverBusiness()->syncEnabled);
    addProduct("p1");

    runPass();  // the server still says on, with a newer epoch
    serverBusiness()->policyEpoch = 4;
    clock->set(
        clock->now().addSecs(181));  // the next probe of a device whose businesses are all off
    runPass();
    EXPECT_FALSE(locallyEnabled());
    EXPECT_EQ(status("products", "p1"), "pending");
    EXPECT_EQ(requests("sync_push.php"), 0);
    // One request from the direct call and one from each of the two passes make 3.
    EXPECT_GE(requests("set_sync_policy.php"), 3);
    EXPECT_TRUE(logged("Switch-off of business b1 not published yet"));

    server.faults().clear("set_sync_policy.php");
    clock->set(clock->now().addSecs(181));
    runPass();
    EXPECT_FALSE(serverBusiness()->syncEnabled);
    EXPECT_TRUE(logged("Published switch-off of business b1"));
    // The marker goes only once the server has accepted the switch-off. While it exists, the
    // server's on cannot override the local off.
    EXPECT_FALSE(
        t.preferences->containsKey(SyncPolicy::unpublishedSwitchOffPreferenceKey(kBusiness)));
    EXPECT_FALSE(locallyEnabled());
}

TEST_F(PolicyTest, PublishingAnswersAndAConflictSwitchesTheBusinessOff) {
    seedKnownBusiness();
    QFuture<void> off = engine->pushRemoteSyncPolicy(kBusiness, false, kCode);
    waitFor(off);
    // waitForFinished() rethrows a stored exception, so a failed publish ends the test here.
    off.waitForFinished();
    EXPECT_FALSE(serverBusiness()->syncEnabled);
    EXPECT_EQ(storedEpoch(), serverBusiness()->policyEpoch);

    server.faults().set("set_sync_policy.php", {.body = QByteArray(R"({"ok": false})")});
    QFuture<void> invalid = engine->pushRemoteSyncPolicy(kBusiness, true, kCode);
    waitFor(invalid);
    EXPECT_EQ(failureOf(invalid), "Exception: set_sync_policy invalid response");

    server.faults().set(
        "set_sync_policy.php",
        {.status = 409, .body = QByteArray(R"({"error": "sync code already linked elsewhere"})")});
    // Unlike the ok:false answer above, a 409 completes without a failure; its effect shows in the
    // local switch, which ends up off.
    QFuture<void> conflict = engine->pushRemoteSyncPolicy(kBusiness, true, kCode);
    waitFor(conflict);
    EXPECT_EQ(failureOf(conflict), "");
    EXPECT_FALSE(locallyEnabled());
}

TEST_F(PolicyTest, TheDeviceIdIsMadeOnceAndTheClaimedCodeIsNormalised) {
    seedKnownBusiness();
    const QString id = engine->deviceId();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(t.preferences->getString("tallymar_sync_device_id"), id);
    // A second service on the same database finds the stored id and does not make a new one.
    EXPECT_EQ(SyncService::create(t.db, options())->deviceId(), id);

    auto claim = [&] {
        QFuture<std::optional<QString>> f =
            engine->claimServerDeviceCode(server.baseUrl().toString(), kCode);
        waitFor(f);
        return f.result();
    };
    EXPECT_EQ(claim(), "T1");
    // Blanks are trimmed and letters raised, so " t7 " comes back as "T7".
    server.faults().set("claim_device.php",
                        {.body = QByteArray(R"({"ok": true, "device_code": " t7 "})"), .times = 1});
    EXPECT_EQ(claim(), "T7");
    logs.clear();
    // A device_code of the wrong type gives no code and logs nothing, whereas the answer below,
    // which lacks the field, is logged with its sync code and token masked.
    server.faults().set("claim_device.php",
                        {.body = QByteArray(R"({"ok": true, "device_code": 7})"), .times = 1});
    EXPECT_EQ(claim(), std::nullopt);
    EXPECT_TRUE(logs.isEmpty());
    server.faults().set(
        "claim_device.php",
        {.body = QByteArray(R"({"sync_code": "K7QX2MZP9A", "token": "t-123456"})"), .times = 1});
    EXPECT_EQ(claim(), std::nullopt);
    EXPECT_TRUE(logged(R"(claim_device invalid payload: {"sync_code": "***", "token": "***"})"))
        << logs.join('\n').toStdString();
}

TEST_F(PolicyTest, ARaisedAuthEpochWipesOnlyWithAMemberOfTheBusinessSignedIn) {
    addBusiness();
    t.exec(QStringLiteral("UPDATE businesses SET sync_status = 'synced'"));
    await(t.db->setLastKnownAuthEpochForBusiness(kBusiness, 3));
    std::optional<QString> signedIn;
    int wipes = 0;
    SyncServiceHooks hooks;
    // Captures by reference, so assigning signedIn later changes what the engine is told without
    // building it again.
    hooks.signedInBusinessId = [&] { return signedIn; };
    hooks.wipeDevice = [&] {
        ++wipes;
        return QtFuture::makeReadyFuture();
    };
    makeEngine(hooks);

    // With nobody signed in there is nothing to wipe, and the new epoch 4 is simply stored.
    waitFor(engine->maybeLogoutAfterServerAuthEpochBump(kBusiness, 4));
    EXPECT_EQ(wipes, 0);
    EXPECT_EQ(await(t.db->lastKnownAuthEpochForBusiness(kBusiness)), 4);

    signedIn = QString(kBusiness);
    addProduct("p1");  // a row waiting for push defers the wipe
    // Epoch 5 is not stored while the wipe is deferred, so the same call can trigger it once p1
    // has been uploaded.
    waitFor(engine->maybeLogoutAfterServerAuthEpochBump(kBusiness, 5));
    EXPECT_EQ(wipes, 0);
    EXPECT_TRUE(logged("deferring device wipe until pending uploads complete (1 rows)"));

    t.exec(QStringLiteral("UPDATE products SET sync_status = 'synced'"));
    waitFor(engine->maybeLogoutAfterServerAuthEpochBump(kBusiness, 5));
    EXPECT_EQ(wipes, 1);
    EXPECT_TRUE(logged("Sync service stopped"));
    // The stored epoch stays at 4 even after the wipe hook has run. The hook here only counts, so
    // the database is still there to be read.
    EXPECT_EQ(await(t.db->lastKnownAuthEpochForBusiness(kBusiness)), 4);
}

}  // namespace
}  // namespace sync_engine_test
