#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/utils/clock.h"
#include "features/categories/domain/repositories/category_repository.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/repositories/product_repository.h"

// Imports products from a CSV file (the layout of productCsvTemplate() and productStockCsv()):
// rows with the id of an existing product update it, other rows create products, and each
// new stock-tracked product with a stock above 0 gets its opening stock as an "initial_stock"
// adjustment noted "CSV import". Products go into the category named in their row, else into
// "General", which is created when the business has none. Rows are written many to a database
// job and transaction, which commits early when another job (a sale) waits, with every row
// (the product, its opening stock, the read before an update) behind its own savepoint: a row
// that fails rolls back alone and stops the import, and the rows before it stay. A crash
// leaves whole transactions, never half a row, and each transaction records the last record
// of the file it wrote: an
// import of the same file (the same bytes) for the business that did not finish, by a crash
// or a stop, goes on after that record when the file is imported again. Once an import has
// gone through the whole file, importing it again writes every row again.
//
// Only one import runs at a time in the app: start() refuses a second one while the first
// runs, and its ProductCsvImportActivity tells menus when to offer the import again.

struct ProductCsvImportSummary {
    qint64 created = 0;
    qint64 updated = 0;
    // Rows without a name, with a price missing, unreadable, negative or rounding to nothing,
    // with a negative cost or one out of reach, or, for a new product, with a stock that is no
    // whole number in range (see ProductCsvRow::readable).
    qint64 skipped = 0;

    bool operator==(const ProductCsvImportSummary&) const = default;
};

enum class ProductCsvImportOutcome {
    imported,            // the counts say what happened
    emptyFile,           // no rows at all; nothing written
    missingNameOrPrice,  // the header lacks the name or the price column; nothing written
    unclosedQuote,       // a quoted cell runs on past many lines or to the end; nothing written
    stopped,             // a write failed (`failure`); the counts say what went in before it
    fileTooLarge,        // the file is over kMaxProductCsvFileBytes; nothing read or written
};

struct ProductCsvImportResult {
    ProductCsvImportOutcome outcome = ProductCsvImportOutcome::imported;
    ProductCsvImportSummary counts;
    qint64 quoteLine = 0;  // unclosedQuote: the line (from 1) where the quote opened
    std::exception_ptr failure;

    qint64 written() const { return counts.created + counts.updated; }
};

class ProductCsvImportActivity;
class QThreadPool;

struct ProductCsvImportServices {
    std::shared_ptr<ProductRepository> products;
    std::shared_ptr<CategoryRepository> categories;
    // "Now" for the products' times and a created "General"; the machine's clock when null.
    std::shared_ptr<Clock> clock;
    // The app's one activity (productCsvImportActivityProvider): an import starts only while
    // it shows none running.
    std::shared_ptr<ProductCsvImportActivity> activity;
    // Where the file is decoded and parsed; Qt's global pool when null.
    QThreadPool* workers = nullptr;
};

class ProductCsvImport {
public:
    // Runs one import of `fileBytes` for the business: the file is decoded and parsed on a
    // worker (`services.workers`), its rows are written from the main thread between database
    // jobs. `existingProducts` are the products the screen holds (empty while its list is
    // loading, so every row is then new); a matched product is read again before it is
    // updated, so changes made since the list was read are not undone.
    //
    // A failed write ends the import with the outcome `stopped`. The future fails, with
    // nothing written, for a file that is not UTF-8 (PlainException), a failure before the
    // first row (reading or creating the categories), or StateError when another import runs.
    static QFuture<ProductCsvImportResult> start(QByteArray fileBytes, QString businessId,
                                                 std::vector<ProductEntity> existingProducts,
                                                 ProductCsvImportServices services);

    // The same for a file that is still being read off the main thread (readProductCsvFile):
    // the import counts as running from this call on, so no second one starts meanwhile. A
    // file over the size limit ends with the outcome fileTooLarge; any other failure of the
    // reading fails the future, with nothing written.
    static QFuture<ProductCsvImportResult> start(QFuture<QByteArray> reading, QString businessId,
                                                 std::vector<ProductEntity> existingProducts,
                                                 ProductCsvImportServices services);
};

// Whether an import runs, for the menu entry that starts one; the container holds the app's one
// (productCsvImportActivityProvider). Main thread only.
class ProductCsvImportActivity : public QObject {
    Q_OBJECT

public:
    bool running() const { return running_; }

signals:
    void runningChanged(bool running);

private:
    friend class ProductCsvImportRunning;
    void setRunning(bool running);
    bool running_ = false;
};
