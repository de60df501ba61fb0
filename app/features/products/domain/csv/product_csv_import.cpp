#include "features/products/domain/csv/product_csv_import.h"

#include <QCryptographicHash>
#include <QHash>
#include <QPromise>

#include "core/csv/csv_reader.h"
#include "core/errors/app_exception.h"
#include "core/utils/when_finished.h"
#include "features/products/domain/csv/product_csv_reading.h"

ProductCsvImportActivity& ProductCsvImportActivity::instance() {
    static ProductCsvImportActivity activity;
    return activity;
}

void ProductCsvImportActivity::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    emit runningChanged(running);
}

// A few hundred rows per job: long enough that a flush of the disk per job costs little
// beside the rows' own work, short enough that a sale queued behind a job waits a few tens of
// milliseconds at most.
constexpr size_t kRowsPerChunk = 250;

// One import in flight: walks the rows a chunk at a time, issuing the next chunk when the
// previous one has been written. Deletes itself at the end.
class ProductCsvImportRun : public QObject {
public:
    ProductCsvImportRun(QList<QStringList> rows, ProductCsvColumns columns, QString businessId,
                        QString fileDigest, std::vector<ProductEntity> existing,
                        ProductCsvImportServices services)
        : rows_(std::move(rows)),
          columns_(columns),
          businessId_(businessId),
          mark_{std::move(businessId), std::move(fileDigest)},
          services_(std::move(services)) {
        for (ProductEntity& p : existing) {
            const QString id = p.id;
            existing_.insert(id, std::move(p));
        }
        if (!services_.clock) services_.clock = Clock::system();
        promise_.start();
        ProductCsvImportActivity::instance().setRunning(true);
    }

    QFuture<ProductCsvImportResult> future() { return promise_.future(); }

    void begin() {
        step(services_.categories->listByBusiness(businessId_),
             [this](const std::vector<CategoryEntity>& categories) { withCategories(categories); });
    }

private:
    // Goes on with `next` once `future` has its result; ends the import when it failed.
    template <class T, class F>
    void step(QFuture<T> future, F next) {
        whenFinished(future, this, [this, next = std::move(next)](QFuture<T> done) mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    done.waitForFinished();
                    next();
                } else {
                    next(done.result());
                }
            } catch (...) {
                fail(std::current_exception());
            }
        });
    }

    void withCategories(const std::vector<CategoryEntity>& categories) {
        for (const CategoryEntity& c : categories) {
            if (normalizeCategoryName(c.name) == QLatin1String("general")) {
                withGeneral(categories, c.id);
                return;
            }
        }
        CategoryEntity general;
        general.businessId = businessId_;
        general.name = QStringLiteral("General");
        general.iconName = QStringLiteral("restaurant");
        general.createdAt = services_.clock->now();
        step(services_.categories->create(general),
             [this, categories](const QString& id) { withGeneral(categories, id); });
    }

    void withGeneral(const std::vector<CategoryEntity>& categories, const QString& generalId) {
        generalId_ = generalId;
        for (const CategoryEntity& c : categories)
            lookup_.insert(normalizeCategoryName(c.name), c.id);
        lookup_.insert(QStringLiteral("general"), generalId);
        // In UTC: every product of the file carries this time, and a local time is converted
        // through the time zone files each time its seconds are read.
        now_ = services_.clock->now().toUTC();
        // An import of this file that did not finish (a crash, a stop) goes on after the
        // last record it wrote; the header is row 0.
        step(services_.products->unfinishedImportRow(mark_), [this](qint64 written) {
            next_ = std::max<qsizetype>(1, qsizetype(written) + 1);
            nextChunk();
        });
    }

    // The next rows as one batch of writes, written in one database job and transaction: a
    // sale placed meanwhile waits for one batch at most, and the disk is flushed once per
    // batch instead of several times per row.
    void nextChunk() {
        std::vector<ProductWrite> writes;
        std::vector<bool> creates;
        while (next_ < rows_.size() && writes.size() < kRowsPerChunk) {
            const qsizetype source = next_;
            const ProductCsvRow row = readProductCsvRow(rows_.at(next_++), columns_);
            if (row.blank) continue;
            if (!row.readable()) {
                ++counts_.skipped;
                continue;
            }
            const QString categoryId =
                row.category.isEmpty()
                    ? generalId_
                    : lookup_.value(normalizeCategoryName(row.category), generalId_);
            const bool matched = !row.id.isEmpty() && existing_.contains(row.id);
            writes.push_back(matched ? updateOf(row, categoryId) : createOf(row, categoryId));
            writes.back().sourceRow = source;
            creates.push_back(!matched);
        }
        if (writes.empty()) {
            finish();
            return;
        }
        step(services_.products->writeAll(std::move(writes), mark_),
             [this, creates](const ProductWritesResult& written) {
                 for (size_t i = 0; i < written.ids.size(); ++i)
                     ++(creates[i] ? counts_.created : counts_.updated);
                 if (written.failure) {
                     stop(written.failure);
                     return;
                 }
                 nextChunk();
             });
    }

    ProductWrite updateOf(const ProductCsvRow& row, const QString& categoryId) const {
        return ProductWrite::update(
            row.id, businessId_, [row, categoryId, now = now_](ProductEntity& p) {
                p.name = row.name;
                p.description =
                    row.description.isEmpty() ? std::nullopt : std::optional(row.description);
                p.price = *row.price;
                if (row.cost) p.costPrice = *row.cost;
                if (!row.barcode.isEmpty()) p.barcode = row.barcode;
                p.categoryId = categoryId;
                // Without a service column the file says nothing about it: both stay.
                if (row.service) {
                    p.isService = *row.service;
                    if (p.tracksStock) p.tracksStock = !p.isService;
                }
                p.updatedAt = now;
            });
    }

    ProductWrite createOf(const ProductCsvRow& row, const QString& categoryId) const {
        ProductEntity p;
        p.businessId = businessId_;
        p.name = row.name;
        if (!row.description.isEmpty()) p.description = row.description;
        p.price = *row.price;
        p.costPrice = row.cost.value_or(*row.price);
        p.stockQty = 0;
        if (!row.barcode.isEmpty()) p.barcode = row.barcode;
        p.categoryId = categoryId;
        p.isAvailable = true;
        p.isService = row.service.value_or(false);
        p.tracksStock = true;
        p.createdAt = now_;
        p.updatedAt = now_;
        const qint64 opening = p.isService ? 0 : row.stock;
        return ProductWrite::create(std::move(p),
                                    OpeningStock{opening, QStringLiteral("CSV import"), {}});
    }

    // A write failed: what went in before it stays, and the result says how much that was.
    void stop(std::exception_ptr failure) {
        ProductCsvImportResult result{ProductCsvImportOutcome::stopped, counts_};
        result.failure = failure;
        promise_.addResult(result);
        end();
    }

    // The whole file went in: a later import of it is a new one.
    void finish() {
        step(services_.products->forgetImport(mark_), [this] {
            promise_.addResult(ProductCsvImportResult{ProductCsvImportOutcome::imported, counts_});
            end();
        });
    }

    // Before the first row (the categories could not be read or written): nothing of the
    // file went in.
    void fail(std::exception_ptr error) {
        if (next_ > 1) return stop(error);
        promise_.setException(error);
        end();
    }

    void end() {
        promise_.finish();
        ProductCsvImportActivity::instance().setRunning(false);
        deleteLater();
    }

    QList<QStringList> rows_;
    ProductCsvColumns columns_;
    QString businessId_;
    ProductImportMark mark_;
    QHash<QString, ProductEntity> existing_;
    ProductCsvImportServices services_;
    QPromise<ProductCsvImportResult> promise_;
    QString generalId_;
    QHash<QString, QString> lookup_;
    QDateTime now_;
    qsizetype next_ = 1;
    ProductCsvImportSummary counts_;
};

QFuture<ProductCsvImportResult> ProductCsvImport::start(QByteArray fileBytes, QString businessId,
                                                        std::vector<ProductEntity> existingProducts,
                                                        ProductCsvImportServices services) {
    if (ProductCsvImportActivity::instance().running())
        return QtFuture::makeExceptionalFuture<ProductCsvImportResult>(std::make_exception_ptr(
            StateError(QStringLiteral("A product import is already running"))));
    QList<QStringList> rows;
    try {
        rows = parseCsv(decodeCsvFile(fileBytes));
    } catch (const CsvUnclosedQuote& stray) {
        ProductCsvImportResult refused{ProductCsvImportOutcome::unclosedQuote, {}};
        refused.quoteLine = stray.line();
        return QtFuture::makeReadyFuture(refused);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<ProductCsvImportResult>(std::current_exception());
    }
    if (rows.isEmpty())
        return QtFuture::makeReadyFuture(
            ProductCsvImportResult{ProductCsvImportOutcome::emptyFile, {}});
    const ProductCsvColumns columns = ProductCsvColumns::find(rows.first());
    if (!columns.hasNameAndPrice())
        return QtFuture::makeReadyFuture(
            ProductCsvImportResult{ProductCsvImportOutcome::missingNameOrPrice, {}});
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex());
    auto* run = new ProductCsvImportRun(std::move(rows), columns, std::move(businessId), digest,
                                        std::move(existingProducts), std::move(services));
    QFuture<ProductCsvImportResult> future = run->future();
    run->begin();
    return future;
}
