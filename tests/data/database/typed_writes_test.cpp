/*
 * Tests the typed write calls of DbSession and the transactions around them. Companions carry the
 * column values, and a column left out of one is treated by each call in its own way: filled in,
 * reset, kept or refused. The later tests nest transactions as savepoints and check what survives
 * a failure, both in the tables and in what a watched query hears. Session work runs inside jobs
 * handed to run or transaction, and the test awaits their futures, through which results and
 * errors come back.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>

#include "core/database/schema/app_schema.h"
#include "core/database/schema/companions/categories_companion.h"
#include "core/database/schema/companions/products_companion.h"
#include "core/database/schema/companions/sync_states_companion.h"
#include "core/database/schema/invalid_data_exception.h"
#include "core/database/schema/rows/product.h"
#include "core/errors/sqlite_exception.h"
#include "database_test_support.h"

namespace {}  // namespace

TEST(TypedWrites, InsertFillsAMissingIdWithANewUuid) {
    DatabaseFixture f;
    const QString id = await(f.db->run([](DbSession& s) {
        // The second argument holds the optional columns. It is empty here, so no id is given.
        s.insert(ProductsCompanion::insert({.businessId = "b1",
                                            .name = "Tea",
                                            .price = 2.5,
                                            .createdAt = kCreated,
                                            .updatedAt = kCreated},
                                           {}));
        return std::get<QString>(s.selectValue("SELECT id FROM products"));
    }));
    // 32 hex digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toLower());
    // Index 14 is the first digit of the third group: 8 digits, a hyphen, 4 digits and a hyphen
    // come before it. That digit is the UUID's version.
    EXPECT_EQ(id[14], QChar('4')) << "a version 4 UUID";
}

TEST(TypedWrites, IntegrityCheckRefusesBeforeAnySql) {
    DatabaseFixture f;
    const int64_t rows = await(f.db->run([](DbSession& s) {
        // Every member of Fields may be left unset, so a product without name or price compiles
        // and has to be caught when it is inserted.
        ProductsCompanion::Fields fields;
        fields.businessId = QString("b1");
        // The exception is caught inside the job, so the job goes on and can count the rows.
        EXPECT_THROW(s.insert(ProductsCompanion(fields)), InvalidDataException);
        return s.selectInt("SELECT COUNT(*) FROM products");
    }));
    EXPECT_EQ(rows, 0);
}

TEST(TypedWrites, ReplaceResetsDefaultedColumnsAndKeepsTheRest) {
    DatabaseFixture f;
    const Product row = await(f.db->run([](DbSession& s) {
        s.insert(tea("p1"));
        // Moves three columns away from what the insert gave them, so that a reset and a kept
        // value can be told apart afterwards.
        s.execute(
            "UPDATE products SET description = 'Green', stock_qty = 9, sync_status = 'synced'");
        ProductsCompanion::InsertFields extra;
        extra.id = QString("p1");
        // The id in extra selects the row to replace, and the result tells whether that row
        // existed.
        const bool existed = s.replace(ProductsCompanion::insert({.businessId = "b1",
                                                                  .name = "Black tea",
                                                                  .price = 3.0,
                                                                  .createdAt = kCreated,
                                                                  .updatedAt = kCreated},
                                                                 extra));
        EXPECT_TRUE(existed);
        EXPECT_FALSE(s.replace(tea("missing")));
        return *s.selectFirstRow<Product>("SELECT * FROM products WHERE id = 'p1'");
    }));
    EXPECT_EQ(row.name(), "Black tea");
    EXPECT_EQ(row.price(), 3.0);
    EXPECT_EQ(row.description(), QString("Green")) << "no default: kept";
    // This is the clearer sign of a reset: the pending status below could also come from the
    // update trigger, which turns an edited synced row pending.
    EXPECT_EQ(row.stockQty(), 0) << "has a default: reset";
    EXPECT_EQ(row.syncStatus(), "pending");
}

TEST(TypedWrites, UpdateWritesOnlyPresentColumnsOfMatchingRows) {
    DatabaseFixture f;
    const auto counts = await(f.db->run([](DbSession& s) {
        s.insert(tea("p1"));
        s.insert(tea("p2"));
        // Builds a companion with stockQty alone present, so the update has one column to write.
        auto stock = [](int64_t qty) {
            ProductsCompanion::Fields fields;
            fields.stockQty = qty;
            return ProductsCompanion(fields);
        };
        const int changed = s.update(stock(5), "id = ?", {QString("p1")});
        const int none = s.update(stock(1), "id = ?", {QString("x")});
        return std::vector<int64_t>{changed, none,
                                    s.selectInt("SELECT stock_qty FROM products WHERE id = 'p1'"),
                                    s.selectInt("SELECT stock_qty FROM products WHERE id = 'p2'"),
                                    s.selectInt("SELECT price FROM products WHERE id = 'p1'")};
    }));
    // One row changed, then none for the unknown id. p1 has the new stock of 5, p2 keeps 0, and
    // the price of p1 is still the 250 it was inserted with, though the companion had no price.
    EXPECT_EQ(counts, (std::vector<int64_t>{1, 0, 5, 0, 250}));
}

TEST(TypedWrites, UpsertInsertsThenUpdatesTheSameColumnsOnKeyConflict) {
    DatabaseFixture f;
    const auto result = await(f.db->run([](DbSession& s) {
        SyncStatesCompanion::InsertFields cursor;
        cursor.lastPulledCursor = int64_t(41);
        SyncStatesCompanion::InsertFields error;
        error.lastError = QString("offline");
        s.upsert(SyncStatesCompanion::insert({.businessId = "b1"}, cursor));
        // Same key as the call before, but with last_error present and the cursor absent. The
        // conflict updates what this call carries, so the 41 stays; writing absent columns as null
        // would lose the pull position.
        s.upsert(SyncStatesCompanion::insert({.businessId = "b1"}, error));
        const ResultRow row = *s.selectFirst("SELECT * FROM sync_states");
        return std::make_pair(s.selectInt("SELECT COUNT(*) FROM sync_states"), row);
    }));
    EXPECT_EQ(result.first, 1);
    EXPECT_EQ(std::get<int64_t>(*result.second.find("last_pulled_cursor")), 41);
    EXPECT_EQ(std::get<QString>(*result.second.find("last_error")), "offline");
}

TEST(TypedWrites, TransactionCommitsOrRollsBackAsAWholeWithWhatNestedCallsWrote) {
    DatabaseFixture f;
    // The duplicate p1 fails after the savepoint with p2 was released. Releasing a savepoint does
    // not commit, so p2 goes together with the first p1 and the count is 0.
    EXPECT_THROW(await(f.db->transaction([](DbSession& s) {
                     s.insert(tea("p1"));
                     s.transaction([&] { s.insert(tea("p2")); });  // a savepoint of the outer one
                     s.insert(tea("p1"));                          // duplicate key
                 })),
                 SqliteException);
    EXPECT_EQ(
        await(f.db->run([](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM products"); })),
        0);

    const int64_t count = await(f.db->transaction([](DbSession& s) {
        // p1 can be inserted again, which also shows that the rolled-back row left no key behind.
        s.insert(tea("p1"));
        EXPECT_TRUE(s.inTransaction());
        s.transaction([&] { s.insert(tea("p2")); });
        EXPECT_TRUE(s.inTransaction()) << "the nested call must not commit early";
        return s.selectInt("SELECT COUNT(*) FROM products");
    }));
    EXPECT_EQ(count, 2);
}

TEST(TypedWrites, ACaughtFailureOfANestedTransactionRollsBackOnlyItsOwnWrites) {
    DatabaseFixture f;
    Recorder<int64_t> categories;
    categories.follow(f.db->watch({"categories"}, [](DbSession& s) {
        return s.selectInt("SELECT COUNT(*) FROM categories");
    }));
    // Waits for the first result before anything is written, so the 0 is known to be the count
    // from before the transaction.
    ASSERT_TRUE(categories.waitForCount(1));

    const QStringList kept = await(f.db->transaction([](DbSession& s) {
        s.insert(tea("p1"));
        try {
            // The duplicate p1 rolls back to the start of this savepoint: p2, the category and p3
            // go, although the savepoint of p3 had already been released. The outer p1 was written
            // before it and stays.
            s.transaction([&] {
                s.insert(tea("p2"));
                s.insert(CategoriesCompanion::insert(
                    {.businessId = "b1", .name = "Drinks", .createdAt = kCreated}));
                s.transaction([&] { s.insert(tea("p3")); });  // released into the failing one
                s.insert(tea("p1"));                          // duplicate key
            });
        } catch (const SqliteException&) {
            // The caller carries on without the inner part.
        }
        EXPECT_TRUE(s.inTransaction());
        // A new savepoint still works after the failed one, and p4 commits with the outer
        // transaction.
        s.transaction([&] { s.insert(tea("p4")); });
        QStringList ids;
        for (const ResultRow& row : s.select("SELECT id FROM products ORDER BY id"))
            ids << std::get<QString>(*row.find("id"));
        return ids;
    }));
    EXPECT_EQ(kept, (QStringList{"p1", "p4"}));
    // Packs both counts into one number: 2 products and 0 categories give 20, while a category
    // left behind would give 21.
    EXPECT_EQ(await(f.db->run([](DbSession& s) {
                  return s.selectInt("SELECT COUNT(*) FROM products") * 10 +
                         s.selectInt("SELECT COUNT(*) FROM categories");
              })),
              20)
        << "two products committed, the rolled-back category is gone";

    // Only what committed is announced: the category of the rolled-back part is not.
    settle(*f.db);
    EXPECT_EQ(categories.values, std::vector<int64_t>{0});
}

// A full disk or an I/O error can make SQLite roll the whole transaction back under a
// savepoint; the ROLLBACK inside the body stands in for that. What the caller writes after
// catching the failure must not commit on its own, and the transaction must fail.
TEST(TypedWrites, WhenSQLiteEndsTheTransactionUnderASavepointNothingAfterItCommits) {
    DatabaseFixture f;
    bool lostSeen = false;
    bool laterFailureRethrown = false;
    QFuture<void> job = f.db->transaction([&](DbSession& s) {
        s.insert(tea("p1"));
        try {
            // The ROLLBACK ends the outer transaction too, so p1 is lost along with p2 and the
            // savepoint no longer exists when the exception leaves the body.
            s.transaction([&] {
                s.insert(tea("p2"));
                s.execute("ROLLBACK");
                throw SqliteException(SQLITE_FULL, "database or disk is full");
            });
        } catch (const SqliteException&) {
            // The caller can ask this after catching the failure to learn that its earlier writes
            // are gone as well.
            lostSeen = s.transactionLost();
        }
        // A caller that does not look carries on: neither write may land alone.
        s.insert(tea("p3"));
        try {
            s.transaction([&] { s.insert(tea("p4")); });
        } catch (...) {
            laterFailureRethrown = true;
        }
    });
    // The body caught the exception and returned normally, yet the job fails. Otherwise the caller
    // would take p1 and p3 as saved.
    EXPECT_THROW(await(job), SqliteException);
    EXPECT_TRUE(lostSeen);
    EXPECT_FALSE(laterFailureRethrown) << "a savepoint inside the lost transaction still runs";
    EXPECT_EQ(await(f.db->run([](DbSession& s) {
                  // The mark belongs to the failed transaction and must not carry over into the
                  // next job. The count of 0 shows that p3 and p4, written after the loss, were
                  // not kept either.
                  EXPECT_FALSE(s.transactionLost());
                  return s.selectInt("SELECT COUNT(*) FROM products");
              })),
              0);
    // The session is sound again for the next job.
    await(f.db->transaction([](DbSession& s) { s.insert(tea("p5")); }));
    EXPECT_EQ(
        await(f.db->run([](DbSession& s) { return s.selectInt("SELECT COUNT(*) FROM products"); })),
        1);
}

TEST(TypedWrites, JobsRunInIssueOrderAndATransactionHoldsTheConnection) {
    DatabaseFixture f;
    std::vector<QFuture<int64_t>> futures;
    // The first job is long on purpose, so the five short ones are issued while it may still be
    // running.
    futures.push_back(f.db->transaction([](DbSession& s) {
        for (int i = 0; i < 50; ++i) s.insert(tea(QString("p%1").arg(i)));
        return s.selectInt("SELECT COUNT(*) FROM products");
    }));
    for (int i = 0; i < 5; ++i) {
        // i is captured by value, because the job may run after the loop has moved on.
        futures.push_back(f.db->run([i](DbSession& s) {
            s.insert(tea(QString("q%1").arg(i)));
            return s.selectInt("SELECT COUNT(*) FROM products");
        }));
    }
    std::vector<int64_t> seen;
    for (auto& future : futures) seen.push_back(await(future));
    // The transaction sees exactly its own 50 rows, so no short job got in between. Each later job
    // adds one row and counts it, giving 51 to 55 in the order of issue.
    EXPECT_EQ(seen, (std::vector<int64_t>{50, 51, 52, 53, 54, 55}));
}
