#include "features/products/domain/csv/product_csv_import.h"

#include <QCryptographicHash>
#include <QHash>

#include "core/async/run_aside.h"
#include "core/async/task.h"
#include "core/csv/csv_reader.h"
#include "core/errors/app_exception.h"
#include "features/products/domain/csv/product_csv_file.h"
#include "features/products/domain/csv/product_csv_reading.h"

void ProductCsvImportActivity::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    emit runningChanged(running);
}

// Marks the activity running for as long as the import's frame lives, however it ends.
class ProductCsvImportRunning {
public:
    explicit ProductCsvImportRunning(std::shared_ptr<ProductCsvImportActivity> activity)
        : activity_(std::move(activity)) {
        activity_->setRunning(true);
    }
    ~ProductCsvImportRunning() { activity_->setRunning(false); }
    ProductCsvImportRunning(const ProductCsvImportRunning&) = delete;
    ProductCsvImportRunning& operator=(const ProductCsvImportRunning&) = delete;

private:
    std::shared_ptr<ProductCsvImportActivity> activity_;
};

namespace {

// The rows handed to the database at a time. The repository commits within them whenever a
// sale waits, so this bounds how far a transaction may grow (each batch ends with a commit,
// which flushes the disk several times) and how long the main thread spends building one
// batch (a few milliseconds per thousand rows).
constexpr size_t kRowsPerChunk = 2500;

// The next rows as one batch of writes, and for each whether it creates a product.
struct ProductCsvChunk {
    std::vector<ProductWrite> writes;
    std::vector<bool> creates;
};

// What one import walks through: the file's rows, the products they may match and the
// categories they go into. Turns the rows, read from the file's bytes as they are needed (the
// cells of one chunk at a time, never of the whole file), into chunks of writes.
class ProductCsvRows {
public:
    // `text` is the file's text inside `bytes` (csvFileText()); the header row is read.
    ProductCsvRows(QByteArray bytes, QByteArrayView text, ProductCsvColumns columns,
                   QString businessId, std::vector<ProductEntity> existing)
        : bytes_(std::move(bytes)),
          reader_(std::make_unique<CsvRowReader>(text)),
          columns_(columns),
          businessId_(std::move(businessId)) {
        QStringList header;
        reader_->next(header);
        for (ProductEntity& p : existing) {
            const QString id = p.id;
            existing_.insert(id, std::move(p));
        }
    }

    void useCategories(const std::vector<CategoryEntity>& categories, const QString& generalId,
                       const QDateTime& now) {
        generalId_ = generalId;
        for (const CategoryEntity& c : categories)
            lookup_.insert(normalizeCategoryName(c.name), c.id);
        lookup_.insert(QStringLiteral("general"), generalId);
        now_ = now;
    }

    // The rows after the last record an unfinished import of the file wrote; the header is
    // row 0.
    void resumeAfter(qint64 written) {
        QStringList passed;
        while (next_ < written + 1 && reader_->next(passed)) ++next_;
    }

    // Whether rows of the file have been walked (in this import or an unfinished one before).
    bool started() const { return next_ > 1; }

    ProductCsvChunk nextChunk() {
        ProductCsvChunk chunk;
        QStringList cells;
        while (chunk.writes.size() < kRowsPerChunk && reader_->next(cells)) {
            const qint64 source = next_++;
            const ProductCsvRow row = readProductCsvRow(cells, columns_);
            if (row.blank) continue;
            const bool matched = !row.id.isEmpty() && existing_.contains(row.id);
            // An existing product keeps its stock, so its row is read without the stock cell.
            if (!(matched ? row.readableForUpdate() : row.readable())) {
                ++counts.skipped;
                continue;
            }
            const QString categoryId =
                row.category.isEmpty()
                    ? generalId_
                    : lookup_.value(normalizeCategoryName(row.category), generalId_);
            chunk.writes.push_back(matched ? updateOf(row, categoryId) : createOf(row, categoryId));
            chunk.writes.back().sourceRow = source;
            chunk.creates.push_back(!matched);
        }
        return chunk;
    }

    ProductCsvImportSummary counts;

private:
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

    QByteArray bytes_;
    // Reads inside bytes_, whose text stays where it is when the walk moves.
    std::unique_ptr<CsvRowReader> reader_;
    ProductCsvColumns columns_;
    QString businessId_;
    QHash<QString, ProductEntity> existing_;
    QString generalId_;
    QHash<QString, QString> lookup_;
    QDateTime now_;
    qint64 next_ = 1;  // the row the reader hands next; the header is row 0
};

// The category rows without one go into: the business's "General", created when it has none.
Task<QString> generalCategory(std::vector<CategoryEntity> categories, QString businessId,
                              ProductCsvImportServices services) {
    for (const CategoryEntity& c : categories)
        if (normalizeCategoryName(c.name) == QLatin1String("general")) co_return c.id;
    CategoryEntity general;
    general.businessId = std::move(businessId);
    general.name = QStringLiteral("General");
    general.iconName = QStringLiteral("restaurant");
    general.createdAt = services.clock->now();
    co_return co_await awaitFuture(services.categories->create(general));
}

// One import in flight. It waits for no screen: the rows go on being written after the
// screen that started it closes.
Task<ProductCsvImportResult> runImport(ProductCsvRows rows, QString businessId,
                                       ProductImportMark mark, ProductCsvImportServices services) {
    std::exception_ptr failure;
    try {
        const std::vector<CategoryEntity> categories =
            co_await awaitFuture(services.categories->listByBusiness(businessId));
        const QString generalId = co_await generalCategory(categories, businessId, services);
        // In UTC: every product of the file carries this time, and a local time is converted
        // through the time zone files each time its seconds are read.
        rows.useCategories(categories, generalId, services.clock->now().toUTC());
        // An import of this file that did not finish (a crash, a stop) goes on after the
        // last record it wrote.
        const qint64 written = co_await awaitFuture(services.products->unfinishedImportRow(mark));
        rows.resumeAfter(written);
        // Each chunk goes in as few transactions as the jobs placed meanwhile allow: a sale
        // waits for a few rows and one commit, and the disk is flushed once per transaction
        // instead of several times per row. What a chunk commits is announced with the
        // chunks after it, a few times a second: each announcement has the Products screen
        // read its whole catalogue again, and the import and the sales wait for that.
        QThreadPool& workers =
            services.workers ? *services.workers : *QThreadPool::globalInstance();
        for (;;) {
            // The cells are made on the worker too; this frame waits for it and touches the
            // rows only after.
            const QFuture<ProductCsvChunk> reading =
                runAside(workers, [&rows] { return rows.nextChunk(); });
            ProductCsvChunk chunk = co_await awaitFuture(reading);
            if (chunk.writes.empty()) break;
            const ProductWritesResult stored = co_await awaitFuture(services.products->writeAll(
                std::move(chunk.writes), mark, ProductWritesAnnounced::withTheNext));
            for (size_t i = 0; i < stored.ids.size(); ++i)
                ++(chunk.creates[i] ? rows.counts.created : rows.counts.updated);
            if (stored.failure) {
                failure = stored.failure;
                break;
            }
        }
        // The whole file went in: a later import of it is a new one.
        if (!failure) co_await awaitFuture(services.products->forgetImport(mark));
    } catch (...) {
        // Before the first row (the categories could not be read or written) nothing of the
        // file went in, and the import fails.
        if (!rows.started()) throw;
        failure = std::current_exception();
    }
    // However the chunks ended, the lists show every row that went in.
    try {
        co_await awaitFuture(services.products->announceHeldWrites());
    } catch (...) {
        // The database is closed: no list is left to show them.
    }
    // A write failed: what went in before it stays, and the result says how much that was.
    if (failure) {
        ProductCsvImportResult stopped{ProductCsvImportOutcome::stopped, rows.counts};
        stopped.failure = failure;
        co_return stopped;
    }
    co_return ProductCsvImportResult{ProductCsvImportOutcome::imported, rows.counts};
}

// The file as the import walks it, or why it is refused as a whole.
struct ParsedProductCsv {
    // imported for a file to walk, else emptyFile, missingNameOrPrice or unclosedQuote.
    ProductCsvImportOutcome outcome = ProductCsvImportOutcome::imported;
    qint64 quoteLine = 0;
    QByteArrayView text;  // inside the file's bytes, after its byte-order mark
    ProductCsvColumns columns;
    QString digest;  // of the bytes: which unfinished import this file may resume
};

// Checks that the file is UTF-8 and that no quote in it is left open, and finds its columns;
// PlainException when it is not UTF-8. The rows themselves are read later, a chunk at a time.
// Any thread: a file of tens of megabytes takes a while to go through, which must not fall
// on the window's thread.
ParsedProductCsv parseProductCsv(const QByteArray& fileBytes) {
    ParsedProductCsv parsed;
    parsed.text = csvFileText(fileBytes);
    CsvRowReader reader(parsed.text);
    QStringList header;
    try {
        const bool any = reader.next(header);
        reader.checkToEnd();
        if (!any) {
            parsed.outcome = ProductCsvImportOutcome::emptyFile;
            return parsed;
        }
    } catch (const CsvUnclosedQuote& stray) {
        parsed.outcome = ProductCsvImportOutcome::unclosedQuote;
        parsed.quoteLine = stray.line();
        return parsed;
    }
    parsed.columns = ProductCsvColumns::find(header);
    if (!parsed.columns.hasNameAndPrice()) {
        parsed.outcome = ProductCsvImportOutcome::missingNameOrPrice;
        return parsed;
    }
    parsed.digest = QString::fromLatin1(
        QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex());
    return parsed;
}

// Parses the file on a worker, then imports its rows; counted as a running import from the
// start, so no second one begins while the file is parsed.
Task<ProductCsvImportResult> importFile(QByteArray fileBytes, QString businessId,
                                        std::vector<ProductEntity> existingProducts,
                                        ProductCsvImportServices services) {
    const ProductCsvImportRunning running(services.activity);
    QThreadPool& workers = services.workers ? *services.workers : *QThreadPool::globalInstance();
    // The worker reads the bytes that stay here: the view it hands back points into them.
    const QFuture<ParsedProductCsv> parsing =
        runAside(workers, [bytes = fileBytes] { return parseProductCsv(bytes); });
    ParsedProductCsv parsed = co_await awaitFuture(parsing);
    if (parsed.outcome != ProductCsvImportOutcome::imported) {
        ProductCsvImportResult refused{parsed.outcome, {}};
        refused.quoteLine = parsed.quoteLine;
        co_return refused;
    }
    if (!services.clock) services.clock = Clock::system();
    ProductCsvRows walk(std::move(fileBytes), parsed.text, parsed.columns, businessId,
                        std::move(existingProducts));
    ProductImportMark mark{businessId, std::move(parsed.digest)};
    co_return co_await runImport(std::move(walk), std::move(businessId), std::move(mark),
                                 std::move(services));
}

// Waits for the file, counted as a running import meanwhile, then imports it.
Task<ProductCsvImportResult> importWhenRead(QFuture<QByteArray> reading, QString businessId,
                                            std::vector<ProductEntity> existingProducts,
                                            ProductCsvImportServices services) {
    QByteArray bytes;
    bool tooLarge = false;
    {
        const ProductCsvImportRunning waiting(services.activity);
        try {
            bytes = co_await awaitFuture(reading);
        } catch (const ProductCsvFileTooLarge&) {
            tooLarge = true;
        }
    }
    if (tooLarge) co_return ProductCsvImportResult{ProductCsvImportOutcome::fileTooLarge, {}};
    const QFuture<ProductCsvImportResult> importing = ProductCsvImport::start(
        std::move(bytes), std::move(businessId), std::move(existingProducts), std::move(services));
    co_return co_await awaitFuture(importing);
}

}  // namespace

QFuture<ProductCsvImportResult> ProductCsvImport::start(QFuture<QByteArray> reading,
                                                        QString businessId,
                                                        std::vector<ProductEntity> existingProducts,
                                                        ProductCsvImportServices services) {
    if (services.activity->running())
        return QtFuture::makeExceptionalFuture<ProductCsvImportResult>(std::make_exception_ptr(
            StateError(QStringLiteral("A product import is already running"))));
    return importWhenRead(std::move(reading), std::move(businessId), std::move(existingProducts),
                          std::move(services))
        .future();
}

QFuture<ProductCsvImportResult> ProductCsvImport::start(QByteArray fileBytes, QString businessId,
                                                        std::vector<ProductEntity> existingProducts,
                                                        ProductCsvImportServices services) {
    if (services.activity->running())
        return QtFuture::makeExceptionalFuture<ProductCsvImportResult>(std::make_exception_ptr(
            StateError(QStringLiteral("A product import is already running"))));
    return importFile(std::move(fileBytes), std::move(businessId), std::move(existingProducts),
                      std::move(services))
        .future();
}
