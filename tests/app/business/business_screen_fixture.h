#pragma once

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>

#include "app/backoffice/backoffice_screen_fixture.h"
#include "core/errors/app_exception.h"
#include "core/sync/sync_service_provider.h"
#include "shared/image_file_picker.h"

// The sync engine of the business screens' tests: records what the screens ask of it and
// fails a policy push or a regeneration on request.
class RecordingSyncEngine : public SyncEngine {
public:
    struct Push {
        QString businessId;
        bool enabled;
        QString syncCode;
    };
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void dispose() override {}
    QFuture<void> runOnce(bool) override {
        // Completes at once, so a caller waiting for the run goes straight on; the count is its
        // only trace.
        ++runs;
        return QtFuture::makeReadyFuture();
    }
    void clearRetryBackoff() override {}
    QFuture<void> pushRemoteSyncPolicy(QString businessId, bool enabled,
                                       QString syncCode) override {
        // Recorded before the failure is decided, so a push that fails still counts as one
        // attempt.
        pushes.push_back({businessId, enabled, syncCode});
        if (failPush) return failed<void>("policy server down");
        return QtFuture::makeReadyFuture();
    }
    QFuture<QString> regeneratePairingCode(QString businessId) override {
        regenerated << businessId;
        if (failRegenerate) return failed<QString>("Turn on online sync first");
        return QtFuture::makeReadyFuture(nextCode);
    }
    bool busy() const override { return false; }
    QString expectedAppType() const override { return QString(); }

    int starts = 0;
    int stops = 0;
    int runs = 0;
    std::vector<Push> pushes;
    QStringList regenerated;
    bool failPush = false;
    bool failRegenerate = false;
    QString nextCode = QStringLiteral("NEWC0DE234");

private:
    // The error travels inside the returned future: the call itself does not throw, and the caller
    // meets the exception when it takes the result.
    template <class T>
    static QFuture<T> failed(const char* message) {
        return QtFuture::makeExceptionalFuture<T>(
            std::make_exception_ptr(PlainException(QString::fromLatin1(message))));
    }
};

// Hands out one file per pick, or none (cancelled).
class FixedImagePicker : public ImageFilePicker {
public:
    std::optional<QString> pick(QWidget*, ImagePickerSource source) override {
        sources.push_back(source);
        return file;
    }
    // Stays set between picks, so a test changes it before the next click; nullopt plays the
    // cancelled dialog.
    std::optional<QString> file;
    std::vector<ImagePickerSource> sources;
};

// The back-office fixture with the recording engine, a sync server root (blank on request)
// and the application's folders inside the temporary folder.
class BusinessScreenFixture : public BackofficeScreenFixture {
protected:
    void SetUp() override {
        BackofficeScreenFixture::SetUp();
        // On Linux, Qt derives the application's data folder from this variable, so stored logos
        // land in the temporary folder and not in the user's own.
        qputenv("XDG_DATA_HOME", dir.file(QStringLiteral("data")).toUtf8());
        useOverrides({
            syncServiceProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<SyncEngine> { return engine; }),
            syncServiceOptionsProvider.overrideWith([this](Ref&) {
                SyncServiceOptions options;
                // Read when the provider is built, not in SetUp(), so a test can still change
                // serverUrl before anything asks for the options.
                options.baseUrl = serverUrl;
                return options;
            }),
        });
    }

    // A business with its administrator, signed in.
    void adminFirst() {
        addBusiness();
        signIn(addStaff("Amina", StaffRole::admin));
    }
    // The name is pasted into the SQL, so it can be an expression such as CAST(tax_percent AS
    // TEXT); the id is bound as a value. An empty id means the fixture's current business.
    QString column(const QString& name, const QString& id = QString()) {
        return text(QStringLiteral("SELECT %1 FROM businesses WHERE id = ?").arg(name),
                    {id.isEmpty() ? business : id});
    }
    // A picture file of the given size in the temporary folder.
    QString imageFile(const QString& name, int width, int height, bool alpha = false) {
        QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(alpha ? QColor(20, 120, 200, 128) : QColor(20, 120, 200));
        const QString path = dir.file(name);
        image.save(path);
        return path;
    }
    template <class W>
    W* child(QWidget* root, const char* name) {
        W* found = root->findChild<W*>(QString::fromLatin1(name));
        // A non-fatal check: a wrong name is reported, but null is still returned, and a caller
        // that uses the result at once would crash.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Shared with the container, so the test reads the same counters the screen changes.
    std::shared_ptr<RecordingSyncEngine> engine = std::make_shared<RecordingSyncEngine>();
    std::shared_ptr<FixedImagePicker> picker = std::make_shared<FixedImagePicker>();
    QString serverUrl = QStringLiteral("http://127.0.0.1:9/api");
};
