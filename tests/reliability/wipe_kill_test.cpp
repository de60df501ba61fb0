#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "core/database/app_database.h"
#include "features/settings/data/device_wipe_preferences.h"
#include "support/damaged_files.h"
#include "support/print_qstring.h"
#include "support/temp_dir.h"

// The device wipe killed between its database and preference steps: the file is emptied, the
// data preferences are still there, and the mark the wipe set first tells the next start to
// finish it, which then leaves the device as a whole wipe does.
TEST(WipeKillTest, AWipeKilledBetweenItsStepsIsFinishedByTheNextStart) {
    TempDir dir;
    const QString database = dir.file("tallymar.db.sqlite");
    const QString preferencesPath = dir.file("preferences.json");
    const QString support = dir.file("support");
    {
        auto preferences = std::make_shared<PreferencesStore>(preferencesPath);
        damaged_files::writeShop(database, preferences);
        preferences->setString("tallymar_session_staff_id", "s-1");
        preferences->setString("tallymar_sync_device_id", "device-1");
        preferences->setString("tallymar_numbering_device_b1", "d1");
        preferences->setString("tallymar_printer_network_ip", "10.0.0.9");
        preferences->setString("other_app_key", "stays");
    }
    QDir().mkpath(support + "/product_images");
    QFile(support + "/product_images/a.png").open(QIODevice::WriteOnly);

    QProcess child;
    child.start(QStringLiteral(TALLYMAR_WIPE_CHILD), {database, preferencesPath, support});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
        << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.readAllStandardOutput().toStdString(), "database wiped\n");

    // What the kill left: an empty file beside the data preferences, and the mark.
    EXPECT_EQ(damaged_files::countIn(database, "SELECT COUNT(*) FROM businesses"), 0);
    EXPECT_EQ(damaged_files::countIn(database, "SELECT COUNT(*) FROM sales"), 0);
    auto preferences = std::make_shared<PreferencesStore>(preferencesPath);
    EXPECT_EQ(preferences->getString("tallymar_session_staff_id"), "s-1");
    ASSERT_TRUE(deviceWipeIsPending(*preferences));

    // The next start, as the start-up runs it before anything else.
    {
        AppDatabase db(database, preferences);
        QFuture<void> finished = finishInterruptedDeviceWipe(db, *preferences, support);
        ASSERT_TRUE(finishes(finished));
        finished.waitForFinished();
    }
    EXPECT_FALSE(deviceWipeIsPending(*preferences));
    QStringList left = PreferencesStore(preferencesPath).keys();
    left.sort();
    EXPECT_EQ(left, (QStringList{"other_app_key", "tallymar_printer_network_ip"}));
    EXPECT_FALSE(QFile::exists(support + "/product_images/a.png"));
    EXPECT_EQ(damaged_files::countIn(database, "SELECT COUNT(*) FROM businesses"), 0);
}
