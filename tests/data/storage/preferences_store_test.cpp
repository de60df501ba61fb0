/*
 * Checks a key-value store kept in one JSON file, mostly by writing through one instance and
 * reading the same path through another, so that the file is judged and not the first instance's
 * memory. Failures are staged on a real temporary folder: a plain file where a folder is needed,
 * damaged or oversized content, a folder in the file's place, and a write cut off by a process
 * limit. Tests that read the log point TALLYMAR_LOG_DIR at their own folder before
 * CrashLogger::initialize and undo both at the end.
 */
#include "core/storage/preferences_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <thread>

#include "core/diagnostics/crash_logger.h"
#include "core/errors/app_exception.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

TEST(PreferencesStore, EveryTypeSurvivesANewInstanceOnTheSameFile) {
    TempDir dir;
    const QString path = dir.file("nested/preferences.json");
    {
        PreferencesStore store(path);
        EXPECT_FALSE(QFile::exists(path)) << "nothing is read or written before first use";
        store.setBool("tallymar_flag", true);
        store.setInt("tallymar_count", -42);
        store.setDouble("tallymar_ratio", 0.125);
        store.setString("tallymar_text", QString::fromUtf8("café ✓"));
        // The empty middle entry must come back as an entry: a list of three, not two.
        store.setStringList("tallymar_list", {"a", "", "c"});
    }
    // The first instance ended with its block, so these values can come from nowhere but the file.
    PreferencesStore reopened(path);
    EXPECT_EQ(reopened.getBool("tallymar_flag"), true);
    EXPECT_EQ(reopened.getInt("tallymar_count"), -42);
    EXPECT_EQ(reopened.getDouble("tallymar_ratio"), 0.125);
    EXPECT_EQ(reopened.getString("tallymar_text"), QString::fromUtf8("café ✓"));
    EXPECT_EQ(reopened.getStringList("tallymar_list"), (QStringList{"a", "", "c"}));
    EXPECT_EQ(reopened.keys().size(), 5);
}

TEST(PreferencesStore, MissingOrOtherTypedValuesReadAsNone) {
    TempDir dir;
    PreferencesStore store(dir.file("p.json"));
    // The text "true" must not be converted: getBool gives none for it, just as getInt gives none
    // for 0.5 instead of cutting it to 0.
    store.setString("text", "true");
    store.setDouble("half", 0.5);
    store.setBool("flag", false);
    EXPECT_FALSE(store.getBool("missing").has_value());
    EXPECT_FALSE(store.getBool("text").has_value());
    EXPECT_FALSE(store.getInt("half").has_value());
    EXPECT_FALSE(store.getString("flag").has_value());
    EXPECT_FALSE(store.getStringList("text").has_value());
    // A stored false differs from a missing key: the optional holds false here and is empty for
    // "missing".
    EXPECT_EQ(store.getBool("flag"), false);
    // The cast makes the shift 64 bits wide; shifting a plain int by 60 would be undefined. The
    // result, 2^60, lies far past 2^53, up to which a double holds every whole number exactly.
    EXPECT_THROW(store.setInt("big", int64_t(1) << 60), ArgumentError);
    // JSON has no notation for NaN, so the value is refused when set and not lost on the next
    // read.
    EXPECT_THROW(store.setDouble("nan", std::nan("")), ArgumentError);
}

TEST(PreferencesStore, RemoveAndClearAreWrittenThrough) {
    TempDir dir;
    const QString path = dir.file("p.json");
    PreferencesStore store(path);
    store.setString("a", "1");
    store.setString("b", "2");
    EXPECT_TRUE(store.remove("a"));
    // The result tells whether there was something to remove, so the second call gives false
    // without raising.
    EXPECT_FALSE(store.remove("a"));
    // A temporary second instance reads the file while the first is still alive, which shows that
    // remove saved at once and not at destruction.
    EXPECT_EQ(PreferencesStore(path).keys(), QStringList{"b"});
    store.clear();
    EXPECT_TRUE(PreferencesStore(path).keys().isEmpty());
}

TEST(PreferencesStore, AFailedWriteRaisesAndKeepsTheOldValue) {
    TempDir dir;
    // The store's folder is a plain file, so nothing can be saved there.
    QFile blocker(dir.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PreferencesStore store(dir.file("blocked/p.json"));
    EXPECT_THROW(store.setString("key", "value"), PlainException);
    // Asked of the same instance: the value must not linger in memory after the failed save, or it
    // would seem set until the next start.
    EXPECT_FALSE(store.getString("key").has_value());
}

// The damaged file may still hold the till's numbering device: a person must be able to get
// it back, so the new file never replaces it without a copy.
TEST(PreferencesStore, ADamagedFileReadsAsEmptyAndIsKeptAsideByTheNextWrite) {
    TempDir dir;
    qputenv("TALLYMAR_LOG_DIR", dir.file("logs").toUtf8());
    CrashLogger::initialize();
    // The store gets the same clock as the test, so the time in the copy's name can be worked out
    // exactly below.
    const auto clock = std::make_shared<TestClock>();
    const QByteArray damaged = "{ \"tallymar_numbering_device_b1\": \"dev-7\", not json";
    int n = 0;
    // The second content is valid JSON but an array, which has no keys; it must be treated like
    // the damaged text.
    for (const QByteArray& content : {damaged, QByteArray("[1, 2]")}) {
        const QString folder = dir.file(QString("case%1").arg(++n));
        QDir().mkpath(folder);
        const QString path = folder + "/p.json";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        PreferencesStore store(path, clock);
        EXPECT_TRUE(store.keys().isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1) << "reading moves nothing";
        store.setBool("ok", true);
        // By the second write the file is good again, so no further copy may appear: the checks
        // below expect one copy and one log entry after two writes.
        store.setBool("again", true);
        EXPECT_EQ(PreferencesStore(path).getBool("ok"), true);

        const QStringList copies = QDir(folder).entryList({"p.json.unreadable-*"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << content.toStdString();
        // The quoted T and Z are literal letters, so noon on 1 May 2024 gives 20240501T120000Z.
        // The Z is true only because the time is converted to UTC first.
        EXPECT_EQ(copies.first(),
                  "p.json.unreadable-" + clock->now().toUTC().toString("yyyyMMdd'T'HHmmss'Z'"));
        QFile copy(folder + "/" + copies.first());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), content);
        QFile log(CrashLogger::logFilePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // Both rounds write to one log. The full path contains case1 or case2, so the count covers
        // this round alone.
        EXPECT_EQ(QString::fromUtf8(log.readAll()).count(folder + "/" + copies.first()), 1);
    }
    // The logger and the variable belong to the whole process, and later tests would otherwise
    // inherit them.
    CrashLogger::resetForTesting();
    qunsetenv("TALLYMAR_LOG_DIR");
}

// A file far larger than any the store writes (300 MB took 14 s to read before the first
// screen, and every change wrote it whole again) is not read at all: it is kept aside at once,
// the store starts from defaults, and the log says so once.
TEST(PreferencesStore, AFileLargerThanAnyTheStoreWritesIsKeptAsideUnreadAndDefaultsServe) {
    TempDir dir;
    qputenv("TALLYMAR_LOG_DIR", dir.file("logs").toUtf8());
    CrashLogger::initialize();
    const auto clock = std::make_shared<TestClock>();
    const QString path = dir.file("p.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Valid JSON, so only its size can keep it from being used.
        file.write("{\"tallymar_locale_preference\": \"de\", \"padding\": \"");
        // The padding alone fills the limit; the 51 bytes of JSON around it push the file over.
        file.write(QByteArray(PreferencesStore::kMaxFileBytes, 'x'));
        file.write("\"}");
    }
    const qint64 size = QFileInfo(path).size();
    {
        PreferencesStore store(path, clock);
        // This first read already moves the file away, unlike a damaged file, which stays in place
        // until the next write.
        EXPECT_EQ(store.getString("tallymar_locale_preference"), std::nullopt);
        EXPECT_TRUE(store.keys().isEmpty());
        const QString aside =
            path + ".unreadable-" + clock->now().toUTC().toString("yyyyMMdd'T'HHmmss'Z'");
        EXPECT_EQ(QFileInfo(aside).size(), size) << "kept whole";
        EXPECT_FALSE(QFile::exists(path));
        store.setString("tallymar_locale_preference", "fr");
        EXPECT_LT(QFileInfo(path).size(), 1024);
    }
    EXPECT_EQ(PreferencesStore(path).getString("tallymar_locale_preference"), "fr");
    QFile log(CrashLogger::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count("was larger than any this app writes"), 1);
    CrashLogger::resetForTesting();
    qunsetenv("TALLYMAR_LOG_DIR");
}

// A folder where the file should be cannot be read: the error names the file.
TEST(PreferencesStore, AFolderInPlaceOfTheFileRaisesAnErrorNamingIt) {
    TempDir dir;
    const QString path = dir.file("p.json");
    ASSERT_TRUE(QDir().mkpath(path));
    // Construction stands outside the try block because it must not raise; the error belongs to
    // the first read.
    PreferencesStore store(path);
    try {
        store.getBool("tallymar_fullscreen_enabled");
        // Reached only if nothing was thrown. An exception of another type passes the catch below
        // and fails the test too.
        ADD_FAILURE() << "read a folder as preferences";
    } catch (const PreferencesUnreadableError& e) {
        EXPECT_EQ(e.filePath(), path);
    }
}

TEST(PreferencesStore, ConcurrentWritersLoseNothing) {
    TempDir dir;
    const QString path = dir.file("p.json");
    PreferencesStore store(path);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&store, t] {
            // Four threads with 25 keys each give 100 distinct keys, k0_0 to k3_24. They share one
            // file, so two unguarded changes at once could overwrite each other and leave fewer.
            for (int i = 0; i < 25; ++i) store.setInt(QString("k%1_%2").arg(t).arg(i), i);
        });
    }
    for (auto& w : writers) w.join();
    PreferencesStore reopened(path);
    EXPECT_EQ(reopened.keys().size(), 100);
    EXPECT_EQ(reopened.getInt("k3_24"), 24);
}

namespace {

// Every file this process writes fails past `bytes` (as on a disk that has just filled up)
// until the guard ends; the signal the kernel sends for it is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // store can handle, so it is set before the limit is lowered.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit changes. A lowered hard limit could not be raised again by an
        // unprivileged process.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes first and the handler second, so the low limit is never in force with the
        // old handler.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace

TEST(PreferencesStore, AWriteThatRunsOutOfSpaceKeepsTheOldFileAndFails) {
    TempDir dir;
    const QString path = dir.file("p.json");
    PreferencesStore store(path);
    store.setString("tallymar_numbering_device_b1", "3");
    store.setString("tallymar_sync_device_id", "0f6c1c1e-4b7a-4d55-9d0e-1f6f0b8a7c11");
    store.setBool("tallymar_restored_business_b1", true);
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    // The old file must already exceed the 64 bytes allowed below, so that saving it with one more
    // entry is sure to hit the limit.
    ASSERT_GT(old.size(), 64);
    {
        // The limit holds for the whole process, so the block ends right after the one write it is
        // meant for.
        FileSizeLimit full(64);
        EXPECT_THROW(store.setString("tallymar_printer_network_ip", "192.168.1.50"),
                     PlainException);
    }
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.json"})
        << "the half-written copy is removed";
    PreferencesStore reopened(path);
    EXPECT_EQ(reopened.getString("tallymar_sync_device_id"),
              "0f6c1c1e-4b7a-4d55-9d0e-1f6f0b8a7c11");
    EXPECT_FALSE(store.getString("tallymar_printer_network_ip").has_value())
        << "the store does not claim a value it could not keep";
    // The same instance must recover once there is room again, without being reopened.
    store.setString("tallymar_printer_network_ip", "192.168.1.50");
    EXPECT_EQ(PreferencesStore(path).getString("tallymar_printer_network_ip"), "192.168.1.50");
}
