/*
 * Checks the table declarations from three sides: the exact CREATE TABLE text they produce, the
 * rules that hold across the whole set of tables, and what SQLite reports after running the
 * statements. The first two need no database and work on the declarations found through
 * tableByName and allTables. The last one creates the tables in a temporary file and compares them
 * column by column with their declarations.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/database/schema/app_schema.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_statement.h"
#include "support/temp_dir.h"

// The statements are written out here by hand, so a change to a declaration or to the
// statement builder shows up as a difference in the exact text the database file gets.
TEST(TableStatement, ExactTexts) {
    // A table name and the full statement expected for it.
    struct Case {
        const char* table;
        const char* sql;
    };
    // These four tables cover the parts a statement can have: a single UNIQUE or several, a key
    // other than id, the three ON DELETE actions CASCADE, SET NULL and RESTRICT, and a boolean
    // with its CHECK. Columns stand in declaration order, followed by the primary key and then the
    // UNIQUE constraints. Spacing and quoting count as well, so an equivalent statement written
    // differently fails.
    const Case cases[] = {
        {"business_devices",
         "CREATE TABLE IF NOT EXISTS \"business_devices\" (\"id\" TEXT NOT NULL, \"business_id\" "
         "TEXT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE, \"device_code\" TEXT NOT "
         "NULL, \"created_at\" INTEGER NOT NULL, \"sync_status\" TEXT NOT NULL DEFAULT "
         "'pending', PRIMARY KEY (\"id\"), UNIQUE(business_id, device_code));"},
        {"sync_states",
         "CREATE TABLE IF NOT EXISTS \"sync_states\" (\"business_id\" TEXT NOT NULL REFERENCES "
         "businesses (id) ON DELETE CASCADE, \"last_pulled_cursor\" INTEGER NOT NULL DEFAULT 0, "
         "\"last_pull_at\" INTEGER NULL, \"last_push_at\" INTEGER NULL, \"last_error\" TEXT "
         "NULL, \"last_known_auth_epoch\" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY "
         "(\"business_id\"));"},
        {"sales",
         "CREATE TABLE IF NOT EXISTS \"sales\" (\"id\" TEXT NOT NULL, \"business_id\" TEXT NOT "
         "NULL REFERENCES businesses (id) ON DELETE CASCADE, \"total_amount\" INTEGER NOT NULL, "
         "\"discount_amount\" INTEGER NOT NULL DEFAULT 0, \"service_charge_amount\" INTEGER NOT "
         "NULL DEFAULT 0, \"tax_amount\" INTEGER NOT NULL DEFAULT 0, \"final_amount\" INTEGER "
         "NOT NULL, \"payment_method\" TEXT NOT NULL, \"created_at\" INTEGER NOT NULL, "
         "\"user_id\" TEXT NULL REFERENCES staff_users (id) ON DELETE SET NULL, \"device_id\" "
         "TEXT NOT NULL REFERENCES business_devices (id) ON DELETE RESTRICT, \"device_code\" "
         "TEXT NOT NULL, \"device_sequence\" INTEGER NOT NULL, \"sale_number\" TEXT NOT NULL, "
         "\"refunded_at\" INTEGER NULL, \"customer_id\" TEXT NULL REFERENCES customers (id) ON "
         "DELETE SET NULL, \"sale_type\" TEXT NOT NULL DEFAULT 'cash', \"paid_amount\" INTEGER "
         "NOT NULL DEFAULT 0, \"balance_amount\" INTEGER NOT NULL DEFAULT 0, \"payment_status\" "
         "TEXT NOT NULL DEFAULT 'paid', \"order_status\" TEXT NOT NULL DEFAULT 'closed', "
         "\"table_name\" TEXT NULL, \"table_number\" INTEGER NULL, \"sync_status\" TEXT NOT NULL "
         "DEFAULT 'pending', PRIMARY KEY (\"id\"), UNIQUE(business_id, device_id, "
         "device_sequence), UNIQUE(business_id, sale_number));"},
        {"staff_users",
         "CREATE TABLE IF NOT EXISTS \"staff_users\" (\"id\" TEXT NOT NULL, \"business_id\" "
         "TEXT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE, \"display_name\" TEXT NOT "
         "NULL, \"role\" TEXT NOT NULL, \"pin_salt\" TEXT NOT NULL, \"pin_hash\" TEXT NOT NULL, "
         "\"is_active\" INTEGER NOT NULL DEFAULT 1 CHECK (\"is_active\" IN (0, 1)), "
         "\"created_at\" INTEGER NOT NULL, \"sync_status\" TEXT NOT NULL DEFAULT 'pending', "
         "PRIMARY KEY (\"id\"));"},
    };
    for (const Case& c : cases) {
        const TableInfo* table = tableByName(QString::fromLatin1(c.table));
        // An unknown name gives a null pointer, so the test must stop here before the table is
        // used.
        ASSERT_NE(table, nullptr) << c.table;
        // Converted to std::string so that it compares with the C string by content and a failure
        // prints both texts legibly.
        EXPECT_EQ(table->createTableStatement().toStdString(), c.sql);
    }
}

TEST(TableStatement, DefaultLiteralsOfEveryKind) {
    const TableInfo& businesses = *tableByName("businesses");
    // One column for each form of default. A boolean default is written as 0 or 1 and comes before
    // the CHECK, a money default is a whole number of minor units, and a REAL default keeps its
    // decimal point. The nullable column has no default and says NULL explicitly.
    const std::pair<const char*, const char*> cases[] = {
        {"currency", "\"currency\" TEXT NOT NULL DEFAULT 'USD'"},
        {"block_sale_when_out_of_stock",
         "\"block_sale_when_out_of_stock\" INTEGER NOT NULL DEFAULT 1 CHECK "
         "(\"block_sale_when_out_of_stock\" IN (0, 1))"},
        {"discount_value", "\"discount_value\" INTEGER NOT NULL DEFAULT 0"},
        {"tax_percent", "\"tax_percent\" REAL NOT NULL DEFAULT 0.0"},
        {"min_stock_quantity_alert", "\"min_stock_quantity_alert\" INTEGER NOT NULL DEFAULT 10"},
        {"recovery_code_acknowledged_at", "\"recovery_code_acknowledged_at\" INTEGER NULL"},
    };
    for (const auto& [column, sql] : cases) {
        ASSERT_NE(businesses.column(column), nullptr) << column;
        EXPECT_EQ(businesses.column(column)->definitionSql().toStdString(), sql);
    }
    // A quote inside a text default is doubled.
    ColumnInfo quoted{.sqlName = "note", .fieldName = "note", .sqlDefault = QString("it's")};
    // The column was given neither a kind nor nullability, so this also fixes what a bare
    // ColumnInfo means: TEXT and NOT NULL.
    EXPECT_EQ(quoted.definitionSql(), "\"note\" TEXT NOT NULL DEFAULT 'it''s'");
}

TEST(Schema, FourteenTablesInCreationOrderWithDistinctNames) {
    // The order is part of the check. The tables that sales refers to, namely businesses,
    // business_devices, customers and staff_users, stand before it.
    const QStringList expected = {"businesses",          "business_devices",
                                  "sync_states",         "payment_methods",
                                  "categories",          "products",
                                  "customers",           "restaurant_tables",
                                  "staff_users",         "sales",
                                  "sale_payment_splits", "sale_items",
                                  "stock_adjustments",   "expenses"};
    QStringList names;
    for (const TableInfo* t : allTables()) names << t->sqlName();
    EXPECT_EQ(names, expected);
    // A name that is not declared gives a null pointer and no exception, so callers have to test
    // the result.
    EXPECT_EQ(tableByName("sync_tombstones"), nullptr);
    EXPECT_EQ(tableByName("nope"), nullptr);

    // Counts the money columns over all tables. The total checked below is fixed, so adding a
    // money column, or declaring one by mistake as a plain integer, shows up here.
    int money = 0;
    for (const TableInfo* t : allTables()) {
        // Collects the field names of one table. A set drops duplicates, so if two columns shared
        // a field name it would end up smaller than the column list. The set starts afresh for
        // each table because the same field, such as syncStatus, may occur in several.
        QSet<QString> fields;
        for (const ColumnInfo& c : t->columns()) {
            fields.insert(c.fieldName);
            if (c.kind == ColumnKind::Money) {
                ++money;
                EXPECT_FALSE(c.nullable) << qPrintable(c.sqlName);
            }
        }
        EXPECT_EQ(fields.size(), qsizetype(t->columns().size())) << qPrintable(t->sqlName());
    }
    EXPECT_EQ(money, 14);
    // These two fields have column names of their own, so looking up by field and looking up by
    // column are not interchangeable.
    EXPECT_EQ(tableByName("sales")->columnByField("diningTableName")->sqlName, "table_name");
    EXPECT_EQ(tableByName("sales")->columnByField("diningTableNumber")->sqlName, "table_number");
}

// Every statement is accepted by SQLite and creates exactly the declared columns.
TEST(Schema, StatementsCreateTheDeclaredColumns) {
    // Declared before the connection and so destroyed after it, which means the database is closed
    // before its directory object goes away.
    TempDir dir;
    auto db = SqliteConnection::open(dir.file("schema.sqlite"));
    for (const TableInfo* t : allTables()) {
        db->execute(t->createTableStatement());
        SqliteStatement info =
            db->prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        info.bind(1, t->sqlName());
        size_t i = 0;
        while (info.step()) {
            // Guards the index below in case SQLite reports more columns than were declared; the
            // count after the loop catches the opposite case.
            ASSERT_LT(i, t->columns().size());
            const ColumnInfo& c = t->columns()[i++];
            EXPECT_EQ(info.columnText(0), c.sqlName);
            EXPECT_EQ(info.columnText(1), sqlTypeName(c.kind));
            EXPECT_EQ(info.columnInt64(2) != 0, !c.nullable);
            // SQLite gives 0 for a column outside the primary key and otherwise its position in
            // the key, counted from 1, so the test is for nonzero and not for 1.
            EXPECT_EQ(info.columnInt64(3) != 0, t->primaryKey().contains(c.sqlName));
        }
        // Also fails when the loop never ran, which would otherwise pass without a single
        // comparison.
        EXPECT_EQ(i, t->columns().size()) << qPrintable(t->sqlName());
    }
}
