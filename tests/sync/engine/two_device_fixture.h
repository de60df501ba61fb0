#pragma once

#include "core/sync/business_import.h"
#include "sync_engine_fixture.h"

namespace sync_engine_test {

// A second installation beside the fixture's own: its own database file, preferences (so
// its own sync device id) and engine, against the same loopback server.
class TwoDeviceTest : public SyncEngineTest {
protected:
    void TearDown() override {
        if (otherEngine) {
            otherEngine->stop();
            EXPECT_TRUE(waitUntil([this] { return !otherEngine->isRunning(); }))
                << "the other engine's pass did not end";
        }
        SyncEngineTest::TearDown();
    }

    SyncServiceOptions otherOptions() {
        SyncServiceOptions o = options();
        o.log = [this](const QString& line) { otherLogs << line; };
        o.assetDirectory = other.dir.path();
        return o;
    }
    void runOtherPass(bool startup = false) {
        if (!otherEngine) otherEngine = SyncService::create(other.db, otherOptions());
        otherEngine->clearRetryBackoff();
        waitFor(otherEngine->runOnce(startup));
    }
    void runOwnPass(bool startup = false) {
        if (engine) engine->clearRetryBackoff();
        runPass(startup);
    }

    // The business row only, synced, its one-time reconciliation done: what the device
    // gets comes by pulling.
    void addKnownBusinessOnOther() {
        other.preferences->setBool(BusinessImporter::reconciliationPreferenceKey(kBusiness), true);
        other.exec(QStringLiteral("INSERT INTO businesses (id, name, discount_value, created_at, "
                                  "sync_enabled, sync_code, sync_status) VALUES (?, 'Shop', 1000, "
                                  "100, 1, ?, 'synced')"),
                   {QString(kBusiness), QString(kCode)});
    }

    // Appends a change to the server's log of the business as if another device pushed it.
    void injectChange(const QString& table, const QString& rowId, const QString& op, Json payload,
                      const QString& business = kBusiness) {
        BusinessRecord* b = serverBusiness(business);
        ASSERT_NE(b, nullptr);
        b->appendChange(ChangeEntry{0, QStringLiteral("device-elsewhere"), table, rowId, op,
                                    std::move(payload)});
    }

    QString otherStatus(const QString& table, const QString& id) {
        return backoffice_test::status(other, table, id);
    }
    QString otherLastError(const QString& business = kBusiness) {
        return other.text(
            QStringLiteral("SELECT last_error FROM sync_states WHERE business_id = ?"), {business});
    }
    int64_t otherCursor(const QString& business = kBusiness) {
        return await(other.db->lastPulledCursorForBusiness(business));
    }
    bool otherLogged(const QString& text) const {
        for (const QString& line : otherLogs) {
            if (line.contains(text)) return true;
        }
        return false;
    }
    std::string otherTrace() const { return otherLogs.join('\n').toStdString(); }

    TestDb other;
    QStringList otherLogs;
    std::shared_ptr<SyncService> otherEngine;
};

}  // namespace sync_engine_test
