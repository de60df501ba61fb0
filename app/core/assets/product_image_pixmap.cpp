#include "core/assets/product_image_pixmap.h"

#include <QCache>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>
#include <cmath>

#include "core/assets/logo_image_guard.h"
#include "core/async/run_aside.h"
#include "core/utils/local_asset_paths.h"
#include "core/utils/when_finished.h"

ProductImageSource productImageSource(const std::optional<QString>& stored) {
    const std::optional<QString> normalized = LocalAssetPaths::normalizeStoredPath(stored);
    if (!normalized) return {};
    if (LocalAssetPaths::isSyncAssetMarker(*normalized)) {
        return {ProductImageSource::Kind::remote, QString()};
    }
    // Only files inside the asset folders are shown; any other stored path reads as a file
    // that cannot be opened.
    std::optional<QString> resolved;
    try {
        resolved = LocalAssetPaths::resolveInsideAssetFolders(normalized);
    } catch (const std::exception&) {
        // No support folder on this platform: nothing to read from.
    }
    return {ProductImageSource::Kind::file, resolved.value_or(QString())};
}

namespace {

// The kept copies, in KiB: at kKeptPictureSide a side, more pictures than any screen shows at
// once, so the copies a screen draws are never pushed out by each other.
constexpr int kKeptCopiesKiB = 128 * 1024;
// The cuts the cards and previews draw, in KiB.
constexpr int kKeptCutsKiB = 32 * 1024;
// Decodes at a time: a large PNG takes its full size in memory while it is read.
constexpr int kDecodingThreads = 2;

qsizetype costKiB(QSize size) {
    return std::max<qsizetype>(1, qsizetype(size.width()) * size.height() * 4 / 1024);
}

// `copy` scaled to cover `box` and cut to it around the centre; the copy itself when it would
// have to be enlarged (the painter scales it then).
QImage coveringCut(const QImage& copy, QSize box) {
    const double scale =
        std::max(double(box.width()) / copy.width(), double(box.height()) / copy.height());
    if (scale >= 1) return copy;
    const QSize scaled(std::max(box.width(), int(std::lround(copy.width() * scale))),
                       std::max(box.height(), int(std::lround(copy.height() * scale))));
    return copy.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .copy(QRect(
            QPoint((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2), box));
}

// `copy` scaled to fit inside `box`, its proportions kept; the copy itself when it already fits
// (the painter enlarges it then).
QImage fittingCut(const QImage& copy, QSize box) {
    if (copy.width() <= box.width() && copy.height() <= box.height()) return copy;
    return copy.scaled(fittedLogoSize(copy.size(), box), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

enum class Cut { covering, fitting };

// The decoding threads, stopped as the program ends: pictures still queued are dropped, the
// one being read is finished.
QThreadPool& decodingPool() {
    struct Pool {
        QThreadPool threads;
        Pool() { threads.setMaxThreadCount(kDecodingThreads); }
        ~Pool() {
            threads.clear();
            threads.waitForDone();
        }
    };
    static Pool pool;
    return pool.threads;
}

// One copy per picture file (by path, time and size: a replaced file is read again), read on
// the decoding threads; the cuts of it for each box size. Lives on the main thread.
class PictureCopies : public QObject {
public:
    static PictureCopies& instance() {
        // Never destroyed: late decodes may still report to it while the program ends.
        static auto* copies = new PictureCopies;
        return *copies;
    }

    KeptPicture get(const QString& path, QSize pixelSize, Cut shape, QObject* waiting) {
        if (path.isEmpty() || pixelSize.isEmpty()) return {};
        const QFileInfo info(path);
        if (!info.isFile()) return {};
        const QString key = path + QLatin1Char('@') +
                            QString::number(info.lastModified().toMSecsSinceEpoch()) +
                            QLatin1Char('#') + QString::number(info.size());
        const QString cutKey = key + QLatin1Char('/') + QString::number(pixelSize.width()) +
                               QLatin1Char('x') + QString::number(pixelSize.height()) +
                               (shape == Cut::fitting ? QStringLiteral("/fit") : QString());
        if (const QPixmap* found = cuts_.object(cutKey)) return {true, *found};
        const QImage* copy = copies_.object(key);
        if (!copy) {
            read(key, path, waiting);
            return {false, QPixmap()};
        }
        auto* cut =
            new QPixmap(copy->isNull() ? QPixmap()
                                       : QPixmap::fromImage(shape == Cut::fitting
                                                                ? fittingCut(*copy, pixelSize)
                                                                : coveringCut(*copy, pixelSize)));
        const KeptPicture kept{true, *cut};
        cuts_.insert(cutKey, cut, costKiB(cut->size()));
        return kept;
    }

private:
    void read(const QString& key, const QString& path, QObject* waiting) {
        const bool started = waiters_.contains(key);
        QList<QPointer<QObject>>& waiters = waiters_[key];
        if (waiting && !waiters.contains(waiting)) waiters.append(waiting);
        if (started) return;
        const QFuture<QImage> reading = runAside(decodingPool(), [path] {
            return readFittedLogo(path, QSize(kKeptPictureSide, kKeptPictureSide));
        });
        whenFinished(reading, this, [this, key](QFuture<QImage> done) {
            QImage copy;
            try {
                copy = done.result();
            } catch (...) {
                // Unreadable: kept as no picture, so it is not read again at each paint.
            }
            // A file that does not decode is kept as such too.
            copies_.insert(key, new QImage(copy), copy.isNull() ? 1 : costKiB(copy.size()));
            const QList<QPointer<QObject>> waiters = waiters_.take(key);
            for (const QPointer<QObject>& waiter : waiters)
                if (waiter) QMetaObject::invokeMethod(waiter, "update");
        });
    }

    QCache<QString, QImage> copies_{kKeptCopiesKiB};
    QCache<QString, QPixmap> cuts_{kKeptCutsKiB};
    QHash<QString, QList<QPointer<QObject>>> waiters_;
};

}  // namespace

KeptPicture productImagePixmap(const QString& absolutePath, QSize pixelSize, QObject* waiting) {
    return PictureCopies::instance().get(absolutePath, pixelSize, Cut::covering, waiting);
}

KeptPicture fittedPicturePixmap(const QString& absolutePath, QSize pixelSize, QObject* waiting) {
    return PictureCopies::instance().get(absolutePath, pixelSize, Cut::fitting, waiting);
}

QSize pixelsOfBox(QSizeF box, qreal ratio) {
    return QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio)))
        .expandedTo(QSize(1, 1));
}

PicturePainted paintPictureCovering(QPainter& painter, const QRectF& box,
                                    const QString& absolutePath, qreal radius, QObject* waiting) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const KeptPicture kept =
        productImagePixmap(absolutePath, pixelsOfBox(box.size(), ratio), waiting);
    if (!kept.ready) return PicturePainted::pending;
    if (kept.pixmap.isNull()) return PicturePainted::none;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    drawPixmapCovering(painter, box, kept.pixmap);
    painter.restore();
    return PicturePainted::picture;
}

void drawPixmapCovering(QPainter& painter, const QRectF& target, const QPixmap& pixmap) {
    if (pixmap.isNull()) return;
    const QSizeF source = pixmap.size();
    const qreal scale =
        std::max(target.width() / source.width(), target.height() / source.height());
    const QSizeF cut(target.width() / scale, target.height() / scale);
    const QRectF from((source.width() - cut.width()) / 2, (source.height() - cut.height()) / 2,
                      cut.width(), cut.height());
    painter.drawPixmap(target, pixmap, from);
}
