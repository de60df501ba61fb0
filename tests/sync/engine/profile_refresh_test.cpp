#include "core/sync/profile_refresh.h"

#include "core/sync/business_import.h"
#include "sync_engine_fixture.h"

namespace sync_engine_test {
namespace {

class ProfileRefreshTest : public SyncEngineTest {
protected:
    // kBusiness pushed once and synced; the one-time reconciliation counts as done, so
    // that every export request is the refresh's.
    void seedSyncedBusiness() {
        t.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
        addBusiness();
        runPass();
        ASSERT_EQ(status("businesses", kBusiness), "synced");
        server.faults().resetCounts();
        logs.clear();
    }
    // A change of the row made elsewhere: in the server's row and, as every accepted change,
    // in its log, which the start-up pass's look-back pulls again after the refresh.
    void renameOnServer(const char* name) {
        serverBusiness()->upsertRow("businesses", kBusiness, Json{{"name", name}});
        serverBusiness()->appendChange(
            ChangeEntry{0, "elsewhere", "businesses", kBusiness, "upsert",
                        *serverBusiness()->row("businesses", kBusiness)});
        ++serverBusiness()->updatedAt;
    }
    QString localName() {
        return t.text(QStringLiteral("SELECT name FROM businesses WHERE id = ?"),
                      {QString(kBusiness)});
    }
    std::optional<QString> storedFingerprint() {
        return t.preferences->getString(startupBusinessMetaFingerprintKey(kBusiness));
    }
    void startupPass() {
        engine->clearRetryBackoff();
        runPass(true);
    }
};

TEST(ProfileFingerprintTest, JoinsTheEightValuesWithTheirDefaults) {
    EXPECT_EQ(buildBusinessMetaFingerprint(SyncJson::object()), "||0|true|0|0||0");
    const SyncJson meta = SyncJson::parse(
        R"({"ok": true, "business_id": "b1", "updated_at": 1714600000, "auth_epoch": 2,
            "sync_enabled_remote": false, "sync_policy_epoch": 5.0, "snapshots_count": 0,
            "snapshots_updated_at": null, "server_cursor": 17, "extra": 1})");
    EXPECT_EQ(buildBusinessMetaFingerprint(meta), "b1|1714600000|2|false|5.0|0||17");
    SyncJson whole = meta;
    whole["sync_policy_epoch"] = 5;
    EXPECT_NE(buildBusinessMetaFingerprint(whole), buildBusinessMetaFingerprint(meta));
}

TEST_F(ProfileRefreshTest, TheFirstStartUpPassFetchesTheExportAndArmsTheCooldown) {
    seedSyncedBusiness();
    renameOnServer("Shop on the server");
    std::vector<bool> busy;
    QObject::connect(engine.get(), &SyncEngine::busyChanged, [&](bool b) { busy.push_back(b); });

    startupPass();

    EXPECT_EQ(localName(), "Shop on the server");
    // Written from the server, the row has nothing to push back.
    EXPECT_EQ(status("businesses", kBusiness), "synced");
    EXPECT_EQ(requests("export_business.php"), 3);  // metadata, export, metadata
    EXPECT_TRUE(logged("Refreshed business profile from server for b1"));
    ASSERT_TRUE(storedFingerprint());
    EXPECT_TRUE(storedFingerprint()->startsWith("b1|"));
    EXPECT_EQ(t.preferences->getInt(startupBusinessMetaNextProbeAtKey(kBusiness)),
              clock->now().toMSecsSinceEpoch() + 120000);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_F(ProfileRefreshTest, TheCooldownAndUnchangedMetadataSpareTheExport) {
    seedSyncedBusiness();
    startupPass();
    server.faults().resetCounts();

    clock->advance(60000);
    startupPass();
    EXPECT_EQ(requests("export_business.php"), 0);

    clock->advance(61000);
    startupPass();
    EXPECT_EQ(requests("export_business.php"), 1);
    EXPECT_TRUE(logged("Startup business profile refresh skipped: metadata unchanged for b1"));

    // A new change on the server moves its cursor: the export is fetched again.
    clock->advance(121000);
    serverBusiness()->appendChange(ChangeEntry{
        0, "elsewhere", "customers", "c1", "upsert",
        Json{{"id", "c1"}, {"business_id", kBusiness}, {"name", "Cy"}, {"created_at", 1}}});
    server.faults().resetCounts();
    startupPass();
    EXPECT_EQ(requests("export_business.php"), 3);
}

TEST_F(ProfileRefreshTest, AClockSetBackADayDoesNotPutTheNextProbeOffForADay) {
    seedSyncedBusiness();
    startupPass();
    server.faults().resetCounts();

    clock->set(clock->now().addDays(-1));
    startupPass();
    EXPECT_EQ(requests("export_business.php"), 1);
    EXPECT_TRUE(logged("Startup business profile refresh skipped: metadata unchanged for b1"));
}

// A metadata answer of hundreds of thousands of keys (the server's to choose, up to the
// 16 MiB an answer is held in) is read in time linear in its keys: a reader that looked for
// each key among those before it took minutes for this one.
TEST_F(ProfileRefreshTest, AMetadataAnswerOfManyKeysIsReadAndCompared) {
    seedSyncedBusiness();
    startupPass();
    ASSERT_TRUE(storedFingerprint());
    QByteArray meta = R"({"ok": true, "business_id": "b1", "updated_at": 77, "server_cursor": 5)";
    for (int i = 0; i < 400000; ++i) meta += ",\"x" + QByteArray::number(i) + "\":0";
    meta += '}';
    const QString fingerprint = QStringLiteral("b1|77|0|true|0|0||5");
    t.preferences->setString(startupBusinessMetaFingerprintKey(kBusiness), fingerprint);
    clock->advance(121000);
    server.faults().resetCounts();
    server.faults().set("export_business.php", {.body = meta, .times = 1});
    logs.clear();

    startupPass();

    EXPECT_TRUE(logged("Startup business profile refresh skipped: metadata unchanged for b1"));
    EXPECT_EQ(requests("export_business.php"), 1);
    EXPECT_EQ(storedFingerprint(), fingerprint);
}

TEST_F(ProfileRefreshTest, ARowWaitingForUploadIsNeverRefreshed) {
    seedSyncedBusiness();
    renameOnServer("Theirs");
    for (const char* waiting : {"pending", "failed"}) {
        SCOPED_TRACE(waiting);
        t.exec(QStringLiteral("UPDATE businesses SET name = 'Mine'"));
        t.exec(QStringLiteral("UPDATE businesses SET sync_status = ?"), {QString(waiting)});
        // The push cannot reach the server, so the row still waits at the next refresh.
        server.faults().set("sync_push.php", {.status = 500, .times = 2});
        server.faults().resetCounts();
        startupPass();
        EXPECT_EQ(localName(), "Mine");
        EXPECT_EQ(requests("export_business.php"), 0);
    }
}

TEST_F(ProfileRefreshTest, AnExportWithoutTheBusinessWritesNothing) {
    seedSyncedBusiness();
    server.faults().set("export_business.php",
                        {.body = QByteArray(R"({"ok": true, "tables": {"businesses": [{"id": "b9",
                            "name": "Other"}]}})"),
                         .times = 2});
    startupPass();
    EXPECT_EQ(localName(), "Shop");
    EXPECT_FALSE(storedFingerprint());
    EXPECT_FALSE(logged("Refreshed business profile"));
}

}  // namespace
}  // namespace sync_engine_test
