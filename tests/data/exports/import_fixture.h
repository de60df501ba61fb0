/*
 * Gives product import tests a database, repositories that share it and helpers to run an import
 * and look at what it stored. An import goes from start, which returns a future, through settled,
 * which keeps the event loop turning, to import, which checks the outcome and hands back the
 * counts. Products already stored are not looked up by these helpers: a test passes them in as the
 * existing list.
 */
#pragma once

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFutureWatcher>

#include "features/categories/data/repositories/category_repository_impl.h"
#include "features/inventory/data/repositories/stock_adjustment_repository_impl.h"
#include "features/products/data/repositories/product_repository_impl.h"
#include "features/products/domain/csv/product_csv_import.h"
#include "support/backoffice_fixture.h"
#include "support/test_clock.h"

// A business "b1" in a real database file, its repositories and a fixed import time.
class ImportFixture : public ::testing::Test {
protected:
    // Declared first because the repositories below are built from its db; members are also
    // destroyed in reverse order, so it outlives this fixture's own hold on them.
    TestDb t;
    std::shared_ptr<ProductRepositoryImpl> products = std::make_shared<ProductRepositoryImpl>(t.db);
    std::shared_ptr<CategoryRepositoryImpl> categories =
        std::make_shared<CategoryRepositoryImpl>(t.db);
    std::shared_ptr<StockAdjustmentRepositoryImpl> stock =
        std::make_shared<StockAdjustmentRepositoryImpl>(t.db);
    // One object for the whole test, so imports started one after another or side by side share
    // it, whereas services makes a new clock each time.
    std::shared_ptr<ProductCsvImportActivity> activity =
        std::make_shared<ProductCsvImportActivity>();
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 30));
    const QString business = QStringLiteral("b1");

    ProductCsvImportServices services() {
        return {products, categories, std::make_shared<TestClock>(now), activity};
    }

    QFuture<ProductCsvImportResult> start(const QByteArray& file,
                                          std::vector<ProductEntity> existing = {}) {
        return ProductCsvImport::start(file, business, std::move(existing), services());
    }
    // Runs the event loop until the future has finished: the import goes on from there.
    template <class T>
    static QFuture<T> settled(QFuture<T> f) {
        if (!f.isFinished()) {
            QEventLoop loop;
            QFutureWatcher<T> watcher;
            // Connected before setFuture, so a future that finishes at once cannot signal before
            // anyone listens.
            QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
            watcher.setFuture(f);
            if (!f.isFinished()) loop.exec();
        }
        return f;
    }
    ProductCsvImportSummary import(const QByteArray& file,
                                   std::vector<ProductEntity> existing = {}) {
        const ProductCsvImportResult r = settled(start(file, std::move(existing))).result();
        // A different outcome marks the test as failed but does not stop it; the counts are still
        // returned.
        EXPECT_EQ(r.outcome, ProductCsvImportOutcome::imported);
        return r.counts;
    }

    std::vector<ProductEntity> list() { return await(products->listByBusiness(business)); }
    ProductEntity named(const QString& name) {
        for (const ProductEntity& p : list())
            if (p.name == name) return p;
        // The test fails but goes on with a default product. If several products share the name,
        // the first in list order is returned.
        ADD_FAILURE() << "no product " << name.toStdString();
        return {};
    }
    QString addCategory(const QString& name) {
        CategoryEntity c;
        c.businessId = business;
        c.name = name;
        c.createdAt = now;
        return await(categories->create(c));
    }
    QString categoryName(const std::optional<QString>& id) {
        return t.text(QStringLiteral("SELECT name FROM categories WHERE id = ?"),
                      {id.value_or(QString())});
    }
    ProductEntity addProduct(ProductEntity p) {
        p.businessId = business;
        // Without a creation date the product dates from a day before the import, 28 February 2026
        // at 10:30, so a change stamped with the import time can be told apart. A given creation
        // date leaves updatedAt untouched.
        if (!p.createdAt.isValid()) p.createdAt = p.updatedAt = now.addDays(-1);
        // The copy returned carries the id from the repository, ready to be passed to an import as
        // an existing product.
        p.id = await(products->create(p));
        return p;
    }
};
