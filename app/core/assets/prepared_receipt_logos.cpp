#include "core/assets/prepared_receipt_logos.h"

#include <QCache>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include "core/async/run_aside.h"
#include "core/utils/when_finished.h"

namespace {

using Then = std::function<void(QFuture<ReceiptLogoPicture>)>;

// The kept pictures, in KiB: a thermal logo is at most 400 x 400 dots, a PDF one 240 x 240
// pixels, so this holds those of many businesses and every roll and template.
constexpr int kKeptLogosKiB = 16 * 1024;

int costKiB(const ReceiptLogoPicture& picture) {
    if (!picture || picture->isNull()) return 1;
    return std::max<int>(1, int(picture->sizeInBytes() / 1024));
}

// Lives on the main thread and is never destroyed: a read still running as the program ends
// may report to it.
class ReceiptLogoPictures : public QObject {
public:
    static ReceiptLogoPictures& instance() {
        static auto* pictures = new ReceiptLogoPictures;
        return *pictures;
    }

    void get(const QString& file, const QString& purpose, ReceiptLogoReader read, Then then) {
        const QFileInfo info(file);
        const QString key =
            file + QLatin1Char('@') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
            QLatin1Char('#') + QString::number(info.size()) + QLatin1Char('/') + purpose;
        if (const ReceiptLogoPicture* kept = kept_.object(key))
            return then(QtFuture::makeReadyFuture(ReceiptLogoPicture(*kept)));
        const bool started = waiting_.contains(key);
        waiting_[key].append(std::move(then));
        if (started) return;
        const QFuture<ReceiptLogoPicture> reading = runAside(
            *QThreadPool::globalInstance(), [read = std::move(read), file] { return read(file); });
        whenFinished(reading, this, [this, key](QFuture<ReceiptLogoPicture> done) {
            try {
                const ReceiptLogoPicture picture = done.result();
                kept_.insert(key, new ReceiptLogoPicture(picture), costKiB(picture));
            } catch (...) {
                // Reported to every print that waits for it; the next one reads the file again.
            }
            for (const Then& waiter : waiting_.take(key)) waiter(done);
        });
    }

private:
    QCache<QString, ReceiptLogoPicture> kept_{kKeptLogosKiB};
    QHash<QString, QList<Then>> waiting_;
};

}  // namespace

void withReceiptLogoPicture(const std::optional<QString>& file, const QString& purpose,
                            ReceiptLogoReader read, Then then) {
    if (!file || file->isEmpty())
        return then(QtFuture::makeReadyFuture(ReceiptLogoPicture(std::nullopt)));
    ReceiptLogoPictures::instance().get(*file, purpose, std::move(read), std::move(then));
}
