#include "core/database/shop_file_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/database/schema_creation.h"
#include "core/database/stored_version_check.h"
#include "fixture_files.h"
#include "support/print_qstring.h"
#include "support/temp_dir.h"

namespace {

const NewFileSchema& todaysNewFile() {
    static const NewFileSchema schema = [] {
        TempDir dir;
        AppDatabase db(dir.file("x.sqlite"),
                       std::make_shared<PreferencesStore>(dir.file("preferences.json")));
        return NewFileSchema::createdBy(db.migration(), *Clock::system());
    }();
    return schema;
}

const RequiredTable* find(const std::vector<RequiredTable>& layout, const char* table) {
    const auto it = std::find_if(layout.begin(), layout.end(),
                                 [&](const RequiredTable& t) { return t.name == table; });
    return it == layout.end() ? nullptr : &*it;
}

QStringList namesOf(const std::vector<RequiredTable>& layout) {
    QStringList names;
    for (const RequiredTable& table : layout) names << table.name;
    names.sort();
    return names;
}

}  // namespace

// Each line names tables that a new file of today holds, in rising versions up to today's, each
// table once; and the newest layout is every table of a new file, whether a line names it or not.
TEST(ShopFileLayout, ItsLinesNameTodaysTablesAndTheNewestLayoutIsANewFile) {
    const NewFileSchema& schema = todaysNewFile();
    int previous = kOldestKnownLayoutVersion - 1;
    QStringList named;
    for (const TablesOfVersion& line : tablesByVersion()) {
        EXPECT_GT(line.version, previous);
        EXPECT_LE(line.version, AppDatabase::schemaVersion);
        previous = line.version;
        for (const char* table : line.tables) {
            EXPECT_NE(schema.table(QLatin1String(table)), nullptr) << table;
            EXPECT_FALSE(named.contains(QLatin1String(table))) << table;
            named << QLatin1String(table);
        }
    }
    QStringList everyTable;
    for (const NewFileSchema::Table& table : schema.tables) everyTable << table.name;
    everyTable.sort();
    EXPECT_EQ(
        namesOf(shopFileLayout(AppDatabase::schemaVersion, AppDatabase::schemaVersion, schema)),
        everyTable);
    // A later release's file is judged by today's layout; below 10 none is known.
    EXPECT_EQ(
        namesOf(shopFileLayout(AppDatabase::schemaVersion + 5, AppDatabase::schemaVersion, schema)),
        everyTable);
    EXPECT_TRUE(shopFileLayout(9, AppDatabase::schemaVersion, schema).empty());
}

// A version that brings a table adds it to today's creation; until a later version follows it
// needs no line here: the table counts for files of the newest version only.
TEST(ShopFileLayout, ATableOfTheCreationWithoutALineBelongsToTheNewestVersionOnly) {
    const int next = AppDatabase::schemaVersion + 1;
    DatabaseMigration migration{[](DbSession& s) {
                                    createSchema(s);
                                    s.execute(
                                        "CREATE TABLE push_memory (id TEXT PRIMARY KEY, "
                                        "business_id TEXT NOT NULL REFERENCES businesses (id))");
                                },
                                {},
                                {}};
    const NewFileSchema schema = NewFileSchema::createdBy(migration, *Clock::system());
    const RequiredTable* memory = find(shopFileLayout(next, next, schema), "push_memory");
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->keyColumns, (QStringList{"id", "business_id"}));
    EXPECT_EQ(find(shopFileLayout(next - 1, next, schema), "push_memory"), nullptr);

    // Today's file at that version lacks it: another program's.
    TempDir dir;
    const QString path = dir.file("x.sqlite");
    writeTodaysFileAt(AppDatabase::schemaVersion, path);
    auto c = SqliteConnection::open(path);
    const auto found = implausibleStoredVersion(*c, next, next, schema);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->anotherProgramsFile);
    EXPECT_TRUE(found->finding.contains("the push_memory table")) << found->finding.toStdString();
    EXPECT_FALSE(implausibleStoredVersion(*c, next - 1, next, schema).has_value());
}

// The key columns: the primary key, and each reference to a table that was there when the table
// came; a reference to a later table came with a later column.
TEST(ShopFileLayout, KeyColumnsAreThePrimaryKeyAndTheReferencesToOlderTables) {
    for (const int version : {10, 22, AppDatabase::schemaVersion}) {
        SCOPED_TRACE(version);
        const auto layout = shopFileLayout(version, AppDatabase::schemaVersion, todaysNewFile());
        const RequiredTable* sales = find(layout, "sales");
        ASSERT_NE(sales, nullptr);
        EXPECT_TRUE(sales->keyColumns.contains("id"));
        EXPECT_TRUE(sales->keyColumns.contains("business_id"));
        EXPECT_FALSE(sales->keyColumns.contains("customer_id"));
        const RequiredTable* items = find(layout, "sale_items");
        ASSERT_NE(items, nullptr);
        EXPECT_TRUE(items->keyColumns.contains("sale_id"));
        EXPECT_EQ(find(layout, "customers") != nullptr, version >= 22);
        EXPECT_EQ(find(layout, "sync_states") != nullptr, version >= 14);
    }
}

// Every real file of the shop, at each version from 10 to today's, carries its version's
// signature.
TEST(ShopFileLayout, EveryRealFileOfEachVersionCarriesItsSignature) {
    for (int version = kOldestKnownLayoutVersion; version <= AppDatabase::schemaVersion;
         ++version) {
        SCOPED_TRACE(version);
        TempDir dir;
        const QString path = dir.file("x.sqlite");
        if (version < 30) {
            writeFixture(version, path);
        } else {
            writeTodaysFileAt(version, path);
        }
        auto c = SqliteConnection::open(path);
        ASSERT_EQ(c->userVersion(), version);
        const auto found =
            implausibleStoredVersion(*c, version, AppDatabase::schemaVersion, todaysNewFile());
        EXPECT_FALSE(found.has_value()) << (found ? found->finding.toStdString() : "");
    }
}
