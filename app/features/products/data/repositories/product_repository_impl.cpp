#include "features/products/data/repositories/product_repository_impl.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPromise>
#include <algorithm>
#include <mutex>

#include "core/database/app_database.h"
#include "core/database/daos/product_dao.h"
#include "core/database/daos/stock_adjustment_dao.h"
#include "core/database/schema/companions/stock_adjustments_companion.h"
#include "core/errors/app_exception.h"
#include "features/products/data/mappers/product_mapper.h"

namespace {
std::vector<ProductEntity> toEntities(const std::vector<Product>& rows) {
    std::vector<ProductEntity> out;
    out.reserve(rows.size());
    for (const Product& row : rows) out.push_back(ProductMapper::toEntity(row));
    return out;
}

// Every column but the id and the sync mark, exactly as the entity holds it.
ProductsCompanion::Fields columnsOf(const ProductEntity& p) {
    ProductsCompanion::Fields f;
    f.businessId = p.businessId;
    f.name = p.name;
    f.description = p.description;
    f.price = p.price;
    f.costPrice = p.costPrice;
    f.stockQty = p.stockQty;
    f.sku = p.sku;
    f.barcode = p.barcode;
    f.image = p.image;
    f.categoryId = p.categoryId;
    f.isAvailable = p.isAvailable;
    f.isService = p.isService;
    f.tracksStock = p.tracksStock;
    f.createdAt = p.createdAt;
    f.updatedAt = p.updatedAt;
    return f;
}

QString insert(DbSession& s, const ProductEntity& product) {
    // A new id whatever the entity carries, so two creates never collide.
    return ProductDao::insertProduct(s, ProductsCompanion(columnsOf(product)));
}

void rewrite(DbSession& s, const ProductEntity& product) {
    if (s.selectInt(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = ? AND "
                                   "business_id = ?"),
                    {product.id, product.businessId}) == 0) {
        throw StateError(QStringLiteral("Product not found"));
    }
    ProductsCompanion::Fields f = columnsOf(product);
    f.id = product.id;
    // The quantity the caller read may be older than the stored one (a sale, an
    // adjustment or a pulled change since); stock moves only through those.
    f.stockQty = Value<int64_t>::absent();
    ProductDao::updateProduct(s, ProductsCompanion(std::move(f)));
}

void writeOpeningStock(DbSession& s, const ProductEntity& product, const QString& id,
                       const OpeningStock& opening) {
    StockAdjustmentDao::applyAdjustment(s, product.businessId, opening.note, id, opening.quantity,
                                        QStringLiteral("initial_stock"), opening.userId);
}

// A new product stored with its opening stock at once, beside the journal row that records
// it: the state an adjustment of the stored product leaves, without reading back the row just
// written (a bulk import does this for thousands of rows).
QString insertWithOpeningStock(DbSession& s, ProductEntity product, const OpeningStock& opening,
                               const QDateTime& now) {
    if (!product.tracksStock || product.isService)
        throw StateError(QStringLiteral("Stock is not tracked for this item"));
    product.stockQty = opening.quantity;
    const QString id = insert(s, product);
    StockAdjustmentsCompanion::InsertFields extra;
    extra.note = std::optional<QString>(opening.note);
    extra.userId = opening.userId;
    s.insert(StockAdjustmentsCompanion::insert({.businessId = product.businessId,
                                                .productId = id,
                                                .quantityDelta = opening.quantity,
                                                .reasonCode = QStringLiteral("initial_stock"),
                                                .createdAt = now},
                                               std::move(extra)));
    return id;
}

// `now` is the time of the opening stock's journal row.
QString write(DbSession& s, const ProductWrite& w, const QDateTime& now) {
    if (w.creates) {
        return w.opening ? insertWithOpeningStock(s, w.product, *w.opening, now)
                         : insert(s, w.product);
    }
    const auto row = ProductDao::getById(s, w.product.id);
    if (!row || row->businessId() != w.product.businessId)
        throw StateError(QStringLiteral("Product not found"));
    ProductEntity p = ProductMapper::toEntity(*row);
    if (w.change) w.change(p);
    p.id = w.product.id;
    p.businessId = w.product.businessId;
    rewrite(s, p);
    return p.id;
}
}  // namespace

// Touched by the batches' jobs and by writeAll between them.
struct ProductRepositoryImpl::HeldUpdates {
    std::mutex lock;
    std::vector<TableUpdate> unannounced;
    // Since the last announcement, or since the batches began; invalid while nothing is held.
    QElapsedTimer sinceAnnounced;

    void hold(std::vector<TableUpdate> updates) {
        for (TableUpdate& update : updates) {
            if (std::find(unannounced.begin(), unannounced.end(), update) == unannounced.end())
                unannounced.push_back(std::move(update));
        }
    }
    void announce(DbSession& s) {
        s.notifyUpdates(unannounced);
        unannounced.clear();
        sinceAnnounced.start();
    }
};

ProductRepositoryImpl::ProductRepositoryImpl(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db)), held_(std::make_shared<HeldUpdates>()) {}

namespace {

// The business's products as last delivered, with their rowids (the list's order), so that
// the next delivery reads only the products changed since and shares every row it did not
// change with the list before. A changed product is found by its rowid; where each id stands
// is indexed only when a change needs it (a new product, one gone or stored anew).
struct KnownProducts {
    std::optional<int64_t> mark;
    ProductList products;
    std::vector<int64_t> rowids;
    std::optional<QHash<QString, size_t>> positions;

    void readAll(DbSession& s, const QString& businessId) {
        mark = ProductDao::productChangeMark(s);
        ProductList::Builder rows;
        rowids.clear();
        ProductDao::forEachOfBusiness(s, businessId, [&](int64_t rowid, const Product& row) {
            rowids.push_back(rowid);
            rows.add(ProductMapper::toEntity(row));
        });
        products = rows.finish();
        positions.reset();
    }
    std::optional<size_t> positionOf(const QString& id, std::optional<int64_t> rowid) {
        if (rowid) {
            const auto at = std::lower_bound(rowids.begin(), rowids.end(), *rowid);
            if (at != rowids.end() && *at == *rowid &&
                products[size_t(at - rowids.begin())].id == id)
                return size_t(at - rowids.begin());
        }
        if (!positions) {
            positions.emplace();
            positions->reserve(qsizetype(products.size()));
            for (size_t i = 0; i < products.size(); ++i) positions->insert(products[i].id, i);
        }
        const auto found = positions->constFind(id);
        if (found == positions->cend()) return std::nullopt;
        return *found;
    }
    // False when the changes are too many, take a product out of the list or move one in
    // the order: read everything.
    bool applyChanges(DbSession& s, const QString& businessId) {
        constexpr size_t kFewChanges = 500;
        const ProductDao::ProductChanges changes = ProductDao::productChangesSince(s, *mark);
        if (changes.ids.size() > kFewChanges || rowids.size() != products.size()) return false;
        std::vector<std::pair<size_t, ProductEntity>> replaced;
        std::vector<ProductEntity> added;
        std::vector<int64_t> addedRowids;
        for (const QString& id : changes.ids) {
            std::optional<Product> row = ProductDao::getById(s, id);
            if (row && row->businessId() != businessId) row.reset();
            const std::optional<int64_t> rowid =
                row ? ProductDao::rowidOf(s, id) : std::optional<int64_t>();
            if (row && !rowid) return false;
            const std::optional<size_t> at = positionOf(id, rowid);
            if (!row) {
                if (!at) continue;
                return false;
            }
            if (at) {
                if (rowids[*at] != *rowid) return false;
                replaced.emplace_back(*at, ProductMapper::toEntity(*row));
            } else {
                // A new row comes after every row there is, or the order has to be read.
                const int64_t last = !addedRowids.empty() ? addedRowids.back()
                                     : !rowids.empty()    ? rowids.back()
                                                          : -1;
                if (*rowid < last) return false;
                added.push_back(ProductMapper::toEntity(*row));
                addedRowids.push_back(*rowid);
            }
        }
        if (positions) {
            for (size_t i = 0; i < added.size(); ++i)
                positions->insert(added[i].id, products.size() + i);
        }
        rowids.insert(rowids.end(), addedRowids.begin(), addedRowids.end());
        if (!replaced.empty() || !added.empty())
            products = products.edited(std::move(replaced), std::move(added));
        mark = changes.mark;
        return true;
    }
};

}  // namespace

Stream<ProductList> ProductRepositoryImpl::watchByBusiness(QString businessId) {
    // Every listener of this stream shares what is known: each run brings it up to date, so
    // whichever listener it serves receives the whole current list.
    auto known = std::make_shared<KnownProducts>();
    return db_->watch({QStringLiteral("products")}, [businessId, known](DbSession& s) {
        if (!known->mark || !known->applyChanges(s, businessId)) known->readAll(s, businessId);
        return known->products;
    });
}

QFuture<std::vector<ProductEntity>> ProductRepositoryImpl::listByBusiness(QString businessId) {
    return db_->run([businessId](DbSession& s) {
        return toEntities(ProductDao::listByBusiness(s, businessId));
    });
}

QFuture<ProductFirstPage> ProductRepositoryImpl::firstPageOnSale(QString businessId, int limit) {
    return db_->run([businessId, limit](DbSession& s) {
        return ProductFirstPage{toEntities(ProductDao::firstOnSale(s, businessId, limit)),
                                ProductDao::categoriesOnSale(s, businessId)};
    });
}

QFuture<std::optional<ProductEntity>> ProductRepositoryImpl::getById(QString id) {
    return db_->run([id](DbSession& s) -> std::optional<ProductEntity> {
        const auto row = ProductDao::getById(s, id);
        if (!row) return std::nullopt;
        return ProductMapper::toEntity(*row);
    });
}

QFuture<QString> ProductRepositoryImpl::create(ProductEntity product) {
    return db_->run([product](DbSession& s) { return insert(s, product); });
}

QFuture<void> ProductRepositoryImpl::update(ProductEntity product) {
    return db_->run([product](DbSession& s) { rewrite(s, product); });
}

QFuture<ProductCreation> ProductRepositoryImpl::createWithOpeningStock(ProductEntity product,
                                                                       OpeningStock opening) {
    return db_->transaction([product, opening](DbSession& s) {
        ProductCreation done;
        done.id = s.transaction([&] { return insert(s, product); });
        if (opening.quantity <= 0) return done;
        try {
            s.transaction([&] { writeOpeningStock(s, product, done.id, opening); });
        } catch (...) {
            if (s.transactionLost()) throw;  // the product went with it
            done.stockFailure = std::current_exception();
        }
        return done;
    });
}

namespace {

// A job writes rows until another job (a sale) waits for the database, then commits and lets
// it in: the sale waits about one row and one commit. With nobody waiting the job goes on
// until its rows and its commit take about this long together: each commit flushes the disk
// and writes again every index page the chunk touched (a new product's random id lands on
// a page of its own), so shorter chunks cost the import much of its speed. A job that does
// not count as waiting (a watched list read again, a few times a second at most while the
// chunks' announcements are held) still waits for the whole of it, and the commit's flushes
// take as long as the disk makes them: on a busy disk each chunk holds fewer rows.
constexpr qint64 kChunkTargetMs = 250;
// The rows' share of a chunk however slow its commits are: an import on a disk that takes
// longer than the target to commit still moves on.
constexpr qint64 kLeastRowsMs = 10;
// A chunk's commit is announced with those after it until this long after the last
// announcement (or the batches' start), and the last chunk of a batch written `byItsEnd`
// always (batches written `withTheNext` hold theirs for the next one): each announcement
// reads the watched lists again (the Products screen's whole catalogue), work that the import
// and the sales queued behind it wait for. A shop's list then follows an import a few times a
// second, not once a chunk.
constexpr qint64 kAnnounceEveryMs = 500;
// Rows a job writes before it makes way at all: under a steady stream of waiting jobs (a
// screen that polls) it would otherwise commit, and flush the disk, after every row.
constexpr size_t kRowsBeforeMakingWay = 32;

void recordImportProgress(DbSession& s, const ProductImportMark& mark, qint64 lastRow) {
    s.execute(QStringLiteral("INSERT INTO product_import_journal (business_id, file_digest, "
                             "last_row) VALUES (?, ?, ?) ON CONFLICT (business_id, file_digest) "
                             "DO UPDATE SET last_row = excluded.last_row"),
              {mark.businessId, mark.fileDigest, int64_t(lastRow)});
}

// A batch written over as many jobs as its time needs.
struct WriteRun {
    std::shared_ptr<AppDatabase> db;
    std::vector<ProductWrite> writes;
    std::optional<ProductImportMark> mark;
    size_t next = 0;
    // What a commit is expected to take on this disk now: the last one's time, or half the
    // one before when that was longer, so one quick commit does not undo what slow ones
    // showed.
    qint64 commitNs = 0;
    std::shared_ptr<ProductRepositoryImpl::HeldUpdates> held;
    ProductWritesAnnounced announced = ProductWritesAnnounced::byItsEnd;
    ProductWritesResult result;
    QPromise<ProductWritesResult> promise;
    bool settled = false;
};

void finishRun(WriteRun& run) {
    run.settled = true;
    run.promise.addResult(std::move(run.result));
    run.promise.finish();
}

void failRun(WriteRun& run, std::exception_ptr error) {
    run.settled = true;
    run.promise.setException(error);
    run.promise.finish();
}

// The writes from `run.next` on, while `goesOn`, in one transaction, each behind its own
// savepoint; a write that fails rolls back alone and ends the batch. Throws when the
// transaction itself is lost: then `run.next` is the write it was at.
template <class GoesOn>
void writeWhile(DbSession& s, WriteRun& run, const QDateTime& now, GoesOn goesOn) {
    const size_t from = run.next;
    s.transaction([&] {
        while (goesOn()) {
            const ProductWrite& w = run.writes[run.next];
            try {
                run.result.ids.push_back(s.transaction([&] { return write(s, w, now); }));
                ++run.next;
            } catch (...) {
                // A full disk or an I/O error can end the whole transaction in SQLite.
                if (s.transactionLost()) throw;
                run.result.failure = std::current_exception();
                break;
            }
        }
        if (run.mark && run.next > from)
            recordImportProgress(s, *run.mark, run.writes[run.next - 1].sourceRow);
    });
}

// Takes what a chunk's job committed into what is held, as the job ends, and announces it
// all once a batch written `byItsEnd` is settled or kAnnounceEveryMs have passed since the
// last announcement.
class HeldAnnouncements {
public:
    HeldAnnouncements(DbSession& s, WriteRun& run) : s_(s), run_(run) {}
    ~HeldAnnouncements() {
        try {
            ProductRepositoryImpl::HeldUpdates& held = *run_.held;
            const std::lock_guard<std::mutex> locked(held.lock);
            held.hold(s_.takeCommittedUpdates());
            const bool ends = run_.settled && run_.announced == ProductWritesAnnounced::byItsEnd;
            if (!ends && held.sinceAnnounced.elapsed() < kAnnounceEveryMs) return;
            held.announce(s_);
            if (ends) held.sinceAnnounced.invalidate();
        } catch (...) {
            // Out of memory: what is held goes with the next chunk's.
        }
    }
    HeldAnnouncements(const HeldAnnouncements&) = delete;
    HeldAnnouncements& operator=(const HeldAnnouncements&) = delete;

private:
    DbSession& s_;
    WriteRun& run_;
};

// The writes from `run.next` on, until a job waits or the budget is spent, in one
// transaction, in the bulk lane: every job queued meanwhile (a sale, a screen's read) runs
// before the job that goes on.
void writeSome(std::shared_ptr<WriteRun> run) {
    QFuture<void> job = run->db->runBulk([run](DbSession& s) {
        const HeldAnnouncements held(s, *run);
        QElapsedTimer elapsed;
        elapsed.start();
        const size_t from = run->next;
        const size_t committed = run->result.ids.size();
        // Once per job, and in UTC: a local time is converted through the time zone files
        // on every read of its seconds.
        const QDateTime now = s.clock().now().toUTC();
        const qint64 rowsNs =
            std::max(kLeastRowsMs * 1000000, kChunkTargetMs * 1000000 - run->commitNs);
        qint64 rowsEndedNs = 0;
        try {
            writeWhile(s, *run, now, [&] {
                const bool goesOn = [&] {
                    if (run->next == run->writes.size()) return false;
                    const size_t written = run->next - from;
                    if (written == 0) return true;
                    if (written >= kRowsBeforeMakingWay && run->db->jobsWaiting()) return false;
                    return elapsed.nsecsElapsed() < rowsNs;
                }();
                if (!goesOn) rowsEndedNs = elapsed.nsecsElapsed();
                return goesOn;
            });
            const qint64 commitNs = elapsed.nsecsElapsed() - rowsEndedNs;
            run->commitNs = std::max(commitNs, run->commitNs / 2);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // SQLite ended the whole transaction: the writes before the one it failed at go
            // in again on their own, so that they stay, as the writes before any other
            // failure do. They may not fit again where the disk filled up (new ids take
            // other pages), so each try that fails stops where it failed, or at half the
            // writes when its commit failed; the jobs before this one stay in any case.
            size_t until = run->next;
            for (;;) {
                run->result.ids.resize(committed);
                run->next = from;
                if (until == from) break;
                try {
                    writeWhile(s, *run, now, [&] { return run->next < until; });
                    break;
                } catch (...) {
                    until = run->next < until ? run->next : from + (until - from) / 2;
                }
            }
            if (run->result.ids.empty()) {
                failRun(*run, error);
                return;
            }
            run->result.failure = error;
            finishRun(*run);
            return;
        }
        if (run->result.failure || run->next == run->writes.size()) {
            finishRun(*run);
        } else {
            writeSome(run);
        }
    });
    // A job the database refused to run (closed meanwhile) ends the batch with that error.
    job.then(QtFuture::Launch::Sync, [run](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            if (!run->settled) failRun(*run, std::current_exception());
        }
    });
}

}  // namespace

QFuture<ProductWritesResult> ProductRepositoryImpl::writeAll(std::vector<ProductWrite> writes,
                                                             std::optional<ProductImportMark> mark,
                                                             ProductWritesAnnounced announced) {
    auto run = std::make_shared<WriteRun>();
    run->db = db_;
    run->writes = std::move(writes);
    run->mark = std::move(mark);
    run->held = held_;
    run->announced = announced;
    run->result.ids.reserve(run->writes.size());
    {
        const std::lock_guard<std::mutex> locked(held_->lock);
        if (!held_->sinceAnnounced.isValid()) held_->sinceAnnounced.start();
    }
    run->promise.start();
    QFuture<ProductWritesResult> future = run->promise.future();
    if (run->writes.empty()) {
        finishRun(*run);
    } else {
        writeSome(run);
    }
    return future;
}

QFuture<void> ProductRepositoryImpl::announceHeldWrites() {
    return db_->run([held = held_](DbSession& s) {
        const std::lock_guard<std::mutex> locked(held->lock);
        if (!held->unannounced.empty()) held->announce(s);
        held->sinceAnnounced.invalidate();
    });
}

QFuture<qint64> ProductRepositoryImpl::unfinishedImportRow(ProductImportMark mark) {
    return db_->run([mark](DbSession& s) -> qint64 {
        return s.selectInt(QStringLiteral("SELECT COALESCE(MAX(last_row), 0) FROM "
                                          "product_import_journal WHERE business_id = ? AND "
                                          "file_digest = ?"),
                           {mark.businessId, mark.fileDigest});
    });
}

QFuture<void> ProductRepositoryImpl::forgetImport(ProductImportMark mark) {
    return db_->run([mark](DbSession& s) {
        s.execute(QStringLiteral("DELETE FROM product_import_journal WHERE business_id = ? AND "
                                 "file_digest = ?"),
                  {mark.businessId, mark.fileDigest});
    });
}
