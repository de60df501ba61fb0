#include <gtest/gtest.h>

#include "core/database/sync_replaced_values.h"
#include "support/database_fixture.h"

namespace {

struct WriteCase {
    const char* name;
    const char* sql;
    // The price the memory took as the server's, or none when it took nothing.
    std::optional<int64_t> knownPrice;
};

// Each write to a synced product, and what the memory takes of the row as the server had it.
// Only writes that change a column a push sends take it; the sync's own writes never do.
const WriteCase kWrites[] = {
    {"price", "UPDATE products SET price = 200 WHERE id = 'p1'", 150},
    {"name and stock", "UPDATE products SET stock_qty = 5, name = 'Tea' WHERE id = 'p1'", 150},
    {"stock only", "UPDATE products SET stock_qty = stock_qty - 1 WHERE id = 'p1'", std::nullopt},
    {"price set to itself", "UPDATE products SET price = price WHERE id = 'p1'", std::nullopt},
    {"status mark", "UPDATE products SET sync_status = 'failed' WHERE id = 'p1'", std::nullopt},
};

std::optional<int64_t> knownPriceAfter(const char* sql, bool asServerCopy) {
    DatabaseFixture f;
    return await(f.db->run([&](DbSession& s) -> std::optional<int64_t> {
        s.execute(
            QStringLiteral("INSERT INTO businesses (id, name, created_at, sync_status) "
                           "VALUES ('b1', 'Shop', 100, 'synced')"));
        s.execute(QStringLiteral(
            "INSERT INTO products (id, business_id, name, price, stock_qty, created_at, "
            "updated_at, sync_status) VALUES ('p1', 'b1', 'Cake', 150, 9, 100, 100, 'synced')"));
        {
            std::optional<sync_replaced_values::ServerCopyWrites> serverCopy;
            if (asServerCopy) serverCopy.emplace(s);
            s.execute(QString::fromUtf8(sql));
        }
        const auto known =
            sync_replaced_values::known(s, QStringLiteral("products"), QStringLiteral("p1"));
        if (!known) return std::nullopt;
        const SqliteValue price = known->value(QStringLiteral("price"));
        const auto* value = std::get_if<int64_t>(&price);
        return value ? std::optional<int64_t>(*value) : std::optional<int64_t>(-1);
    }));
}

TEST(SyncKnownRowTest, TakesTheServerRowOnlyAtAnEditOfAPushedColumn) {
    for (const WriteCase& write : kWrites) {
        SCOPED_TRACE(write.name);
        EXPECT_EQ(knownPriceAfter(write.sql, false), write.knownPrice);
        // The pull's own writes are the server's copy, not an edit.
        EXPECT_EQ(knownPriceAfter(write.sql, true), std::nullopt);
    }
}

}  // namespace

// The row as the server had it, taken at an edit, is the file's: a till closed between the
// edit and its push still has it when it opens the file again; a pull's writes in the next
// run take nothing.
TEST(SyncKnownRowTest, TheServerRowTakenAtAnEditOutlivesARestart) {
    DatabaseFixture f;
    await(f.db->run([](DbSession& s) {
        s.execute(
            QStringLiteral("INSERT INTO businesses (id, name, created_at, sync_status) "
                           "VALUES ('b1', 'Shop', 100, 'synced')"));
        for (const char* id : {"p1", "p2"}) {
            s.execute(QStringLiteral(
                          "INSERT INTO products (id, business_id, name, price, stock_qty, "
                          "created_at, updated_at, sync_status) VALUES (?, 'b1', 'Cake', 150, 9, "
                          "100, 100, 'synced')"),
                      {QString::fromLatin1(id)});
        }
        s.execute(QStringLiteral("UPDATE products SET price = 200 WHERE id = 'p1'"));
    }));
    f.db.reset();
    f.db = std::make_unique<AppDatabase>(f.path, f.preferences);
    const auto knownPrices = await(f.db->run([](DbSession& s) {
        {
            sync_replaced_values::ServerCopyWrites serverCopy(s);
            s.execute(QStringLiteral("UPDATE products SET price = 300 WHERE id = 'p2'"));
        }
        QStringList out;
        for (const char* id : {"p1", "p2"}) {
            const auto known =
                sync_replaced_values::known(s, QStringLiteral("products"), QString::fromLatin1(id));
            const SqliteValue price = known ? known->value(QStringLiteral("price")) : SqliteValue();
            const auto* value = std::get_if<int64_t>(&price);
            out << (value ? QString::number(*value) : QStringLiteral("none"));
        }
        return out;
    }));
    EXPECT_EQ(knownPrices, (QStringList{"150", "none"}));
}
