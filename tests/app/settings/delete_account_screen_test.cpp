/*
 * Runs account deletion from the screen down to the local database and a loopback server. A test
 * seeds a business and a signed-in administrator, opens the screen, types the word and presses the
 * button. It then compares the rows left in the database, what reached the server, and the fake
 * engine's stop and start counts. A finished wipe closes the database and ends the sign-in, so
 * tests that expect one go through wiped() before they query again.
 */
#include "features/settings/presentation/delete_account_screen.h"

#include <QLineEdit>

#include "settings_fixture.h"
#include "shared/busy_button.h"
#include "shared/pushed_page.h"

namespace {

class DeleteAccountScreenTest : public SettingsFixture {
protected:
    DeleteAccountScreen* open() {
        window->resize(900, 800);
        window->show();
        screen = new DeleteAccountScreen(*container);
        pushPage(window.get(), screen);
        settle();
        return screen;
    }
    // The business of the signed-in administrator, known to the server under its code.
    void adminOfSyncedBusiness(const QString& code) {
        addBusiness(QStringLiteral("Corner Shop"));
        // The update has no WHERE and touches every row, so it must run while this is the only
        // business. A test that wants a second one adds it after this helper.
        exec(QStringLiteral("UPDATE businesses SET sync_code = ?, sync_status = 'synced'"), {code});
        server.state().createBusiness(business, code);
        signIn(addStaff("Amina", StaffRole::admin));
    }
    void confirmAndDelete() {
        // The word has to go in first: click() does nothing on a disabled button.
        screen->confirmField()->setText("DELETE");
        screen->deleteButton()->click();
        pump();  // the database may be gone by the next settle()
    }
    // Waits for the wipe; the fixture's database is the fresh one afterwards.
    bool wiped() {
        // Both signs are awaited, the closed database and the ended sign-in, so a wipe stopped
        // halfway times out here. The result is kept before the next line, which may replace db.
        const bool done = pumpUntil([this] { return db->isClosed() && !signedIn().has_value(); });
        // Reading the provider lets the fixture's override swap a closed db for a fresh one; a
        // later scalar() would otherwise query the closed database.
        container->read(databaseProvider);
        return done;
    }

    QPointer<DeleteAccountScreen> screen;
};

TEST_F(DeleteAccountScreenTest, OnlyTheTypedWordEnablesTheButton) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    open();
    // Letter case and outer spaces do not count, so "  DELETE " passes. A missing or extra letter
    // or a space inside the word does.
    const std::pair<const char*, bool> cases[] = {
        {"", false},         {"DELETE", true},   {"delete", true},   {"DeLeTe", true},
        {"  DELETE ", true}, {"DELETEX", false}, {"DEL ETE", false}, {"DELET", false},
    };
    for (const auto& [typed, enabled] : cases) {
        screen->confirmField()->setText(QString::fromLatin1(typed));
        EXPECT_EQ(screen->deleteButton()->isEnabled(), enabled) << '"' << typed << '"';
    }
    EXPECT_EQ(child<QLabel>(screen, "deleteAccountTypeWord")->text(), "Type DELETE to confirm");
}

TEST_F(DeleteAccountScreenTest, ABusinessWithoutPairingCodeIsWipedWithoutAServerCall) {
    addBusiness();
    // The code 000000 counts as having no pairing code, so the deletion stays on the device.
    exec(QStringLiteral("UPDATE businesses SET sync_code = '000000'"));
    signIn(addStaff("Amina", StaffRole::admin));
    open();
    confirmAndDelete();
    ASSERT_TRUE(wiped());
    settle();
    EXPECT_EQ(server.faults().requestCount("account_delete.php"), 0);
    // The engine is stopped once for the wipe and stays stopped, as no business is left to sync.
    EXPECT_EQ(stopper->stops, 1);
    EXPECT_EQ(stopper->starts, 0);
    EXPECT_EQ(notice(),
              "Your account has been deleted. Server data will be permanently erased within 3 "
              "days.");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM businesses")), 0);
    // Nobody is signed in any more: a second press does nothing.
    screen->deleteButton()->click();
    settle();
    EXPECT_EQ(stopper->stops, 1);
}

TEST_F(DeleteAccountScreenTest, TheWipeWaitsForThePassUnderWayToEnd) {
    addBusiness();
    exec(QStringLiteral("UPDATE businesses SET sync_code = '000000'"));  // no server call
    signIn(addStaff("Amina", StaffRole::admin));
    // From here stopAndWait() returns an unfinished future, which holds the deletion between the
    // stop and the wipe until finish() is called below.
    stopper->beginPass();
    open();
    // Keeps hold of the old database, since db may point to a fresh one once a wipe is through.
    const std::shared_ptr<AppDatabase> before = db;
    confirmAndDelete();
    settle();
    // Read after whatever the wipe would have queued: nothing is erased while the pass runs.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM businesses")), 1);
    EXPECT_FALSE(before->isClosed());
    EXPECT_TRUE(signedIn().has_value());

    stopper->passUnderWay->finish();
    ASSERT_TRUE(wiped());
    settle();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM businesses")), 0);
    EXPECT_EQ(stopper->stops, 1);
    EXPECT_EQ(stopper->starts, 0);
}

TEST_F(DeleteAccountScreenTest, OtherBusinessesWithUnsyncedRowsAreNamedFirst) {
    adminOfSyncedBusiness(QStringLiteral("K7QX2MZP9A"));
    // Taken before the second business is added, so it surely names Corner Shop.
    const QString own = business;
    const QString other = addBusiness(QStringLiteral("Airport Kiosk"));
    server.state().createBusiness(other, QStringLiteral("M3RT6WXY8B"));
    open();

    confirmAndDelete();
    ASSERT_TRUE(pumpUntil([this] { return dialog<QDialog>() != nullptr; }));
    // The question comes before the engine is stopped, so a no leaves nothing to undo or restart.
    const QString asked = answerConfirmation(false);
    EXPECT_TRUE(asked.contains("Airport Kiosk")) << asked.toStdString();
    EXPECT_FALSE(asked.contains("Corner Shop")) << "the member's own business is deleted anyway";
    EXPECT_EQ(stopper->stops, 0) << "a no stops nothing";
    EXPECT_TRUE(screen->deleteButton()->isEnabled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM businesses")), 2);

    // The typed word is still in the field after a no, so pressing the button is enough to be
    // asked again.
    screen->deleteButton()->click();
    pump();
    ASSERT_TRUE(pumpUntil([this] { return dialog<QDialog>() != nullptr; }));
    dialog<QDialog>()->findChild<QPushButton*>(QStringLiteral("confirmAcceptButton"))->click();
    ASSERT_TRUE(wiped());
    settle();
    EXPECT_EQ(server.faults().requestCount("account_delete.php"), 1);
    EXPECT_EQ(server.state().businessById(own), nullptr) << "deleted on the server";
    EXPECT_NE(server.state().businessById(other), nullptr) << "only the member's business";
}

TEST_F(DeleteAccountScreenTest, ARefusedDeletionLeavesTheDeviceAndRestartsSync) {
    adminOfSyncedBusiness(QStringLiteral("K7QX2MZP9A"));
    // The server answers, but with ok set to false; the refusal is read from the body.
    server.faults().set("account_delete.php", {.body = QByteArray("{\"ok\": false}")});
    open();
    confirmAndDelete();
    // Nothing gets closed in this case, so wiped() would run into its time limit; the screen's own
    // flag tells when the attempt is over.
    ASSERT_TRUE(pumpUntil([this] { return !screen->isDeleting(); }));
    settle();
    EXPECT_EQ(notice(), "Could not delete your account. Check your connection and try again.");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM businesses")), 1) << "nothing wiped";
    EXPECT_TRUE(signedIn().has_value());
    EXPECT_EQ(stopper->stops, 1);
    EXPECT_EQ(stopper->starts, 1) << "syncing again, since nothing was wiped";
    EXPECT_TRUE(screen->deleteButton()->isEnabled()) << "ready for another try";
}

}  // namespace
