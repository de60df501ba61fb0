#include "core/database/migrations/schema_migrations.h"

#include <QDateTime>

#include "core/database/db_session.h"
#include "core/database/migrations/migration_primitives.h"
#include "core/database/schema/app_schema.h"
#include "core/database/schema_creation.h"
#include "core/utils/id_generator.h"

const MoneyConversionTable kMoneyConversionTables[6] = {
    {"businesses", {"discount_value"}},
    {"products", {"price", "cost_price"}},
    {"sales",
     {"total_amount", "discount_amount", "service_charge_amount", "tax_amount", "final_amount",
      "paid_amount", "balance_amount"}},
    {"sale_payment_splits", {"amount"}},
    {"sale_items", {"price", "total"}},
    {"expenses", {"amount"}},
};

namespace {

// The tables the reset of a file before version 10 drops, in this order.
const char* const kResetTables[] = {
    "sale_payment_splits", "sale_items",      "stock_adjustments", "sales",
    "business_devices",    "payment_methods", "products",          "categories",
    "restaurant_tables",   "staff_users",     "businesses",
};

class Upgrade {
public:
    Upgrade(DbSession& session, int from) : s_(session), from_(from), older_(from < 24) {}

    void run() {
        if (from_ < 10) {
            reset();
            return;
        }
        if (below(30)) add(categoriesTable(), "icon_name", /*ifMissing=*/true);
        if (below(29)) {
            createTable(s_, restaurantTablesTable());
            const QStringList sales = columnsOf(salesTable());
            if (!sales.contains("table_name")) addColumn(s_, salesTable(), "table_name");
            if (!sales.contains("table_number")) addColumn(s_, salesTable(), "table_number");
            triggers();
        }
        if (below(28)) add(salesTable(), "order_status", true);
        if (below(27)) add(productsTable(), "tracks_stock", true);
        if (below(26)) add(saleItemsTable(), "item_status", true);
        if (below(24)) {
            createTable(s_, expensesTable());
            triggers();
        }
        if (below(23)) {
            for (const char* column : {"paid_amount", "balance_amount", "payment_status"}) {
                add(salesTable(), column);
            }
            s_.execute(
                "UPDATE sales SET paid_amount = final_amount, balance_amount = 0, "
                "payment_status = 'paid'");
        }
        if (below(22)) {
            add(businessesTable(), "allow_credit_sales");
            createTable(s_, customersTable());
            add(salesTable(), "customer_id");
            add(salesTable(), "sale_type");
            for (const ResultRow& row : s_.select("SELECT id FROM businesses ORDER BY rowid")) {
                seedWalkInCustomer(std::get<QString>(*row.find("id")));
            }
        }
        if (below(21)) ensureSyncTombstonesTable(s_);
        if (below(20)) {
            add(businessesTable(), "recovery_code_hash");
            add(businessesTable(), "recovery_code_acknowledged_at");
        }
        if (below(19)) add(syncStatesTable(), "last_known_auth_epoch");
        if (below(18)) add(productsTable(), "is_service");
        if (below(17)) {
            add(businessesTable(), "discount_mode");
            add(businessesTable(), "discount_value");
        }
        if (below(16)) add(businessesTable(), "discount_enabled");
        if (below(15)) add(businessesTable(), "min_stock_quantity_alert");
        if (below(14)) createTable(s_, syncStatesTable());
        if (below(13)) triggers();
        if (below(12)) {
            for (const TableInfo* table :
                 {&businessesTable(), &businessDevicesTable(), &paymentMethodsTable(),
                  &categoriesTable(), &productsTable(), &staffUsersTable(), &salesTable(),
                  &salePaymentSplitsTable(), &saleItemsTable(), &stockAdjustmentsTable()}) {
                add(*table, "sync_status");
            }
            triggers();
        }
        if (below(11)) {
            add(businessesTable(), "sync_enabled");
            add(businessesTable(), "sync_code");
        }
        if (below(25)) convertMoney();
        // Last: its triggers name the tables the steps above may have rebuilt.
        if (below(31)) ensureSyncOrderBookkeeping(s_);
        if (below(32)) ensureProductImportJournal(s_);
        if (below(33)) ensureSetAsidePayments(s_);
        if (below(34)) ensureSyncPushMemory(s_);
    }

private:
    bool below(int threshold) const { return from_ < threshold; }

    QStringList columnsOf(const TableInfo& table) { return tableColumns(s_, table.sqlName()); }

    // A plain add on files of 24 and later (a column already there fails the upgrade, as
    // the file then is not what its version says); on older files only what is missing
    // from a table that exists.
    void add(const TableInfo& table, const char* column, bool ifMissing = false) {
        if (older_) {
            if (!tableExists(s_, table.sqlName())) return;  // made later, whole
            ifMissing = true;
        }
        if (ifMissing && hasColumn(s_, table.sqlName(), column)) return;
        addColumn(s_, table, column);
    }

    // The walk-in customer of version 22, in the statements of that version: the upgrade
    // must not change when today's customer code does.
    void seedWalkInCustomer(const QString& businessId) {
        if (s_.selectInt("SELECT COUNT(*) FROM customers WHERE business_id = ? AND is_walk_in = 1",
                         {businessId}) > 0) {
            return;
        }
        s_.execute(
            "INSERT INTO customers (id, business_id, name, phone, email, note, is_walk_in, "
            "created_at) VALUES (?, ?, 'Walk-In Customer', NULL, NULL, NULL, 1, ?)",
            {generateUuid(), businessId, int64_t(s_.clock().now().toSecsSinceEpoch())});
    }

    // On older files some of the 13 tables do not exist yet: the triggers wait until
    // the end, when they all do.
    void triggers() {
        if (!older_) createSyncPendingTriggers(s_);
    }

    // Every declared table exists before triggers are made over them.
    void finish() {
        for (const TableInfo* table : allTables()) createTable(s_, *table);
        ensureSyncTombstonesTable(s_);
        createSyncPendingTriggers(s_);
        ensureSyncOrderBookkeeping(s_);
        ensureProductImportJournal(s_);
        ensureSetAsidePayments(s_);
        ensureSyncPushMemory(s_);
    }

    // Inside the upgrade's transaction the two pragmas change nothing; foreign keys are
    // off on this connection anyway.
    void reset() {
        s_.execute("PRAGMA foreign_keys = OFF");
        for (const char* table : kResetTables) {
            s_.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        }
        s_.execute("PRAGMA foreign_keys = ON");
        finish();
    }

    void convertMoney() {
        for (const MoneyConversionTable& entry : kMoneyConversionTables) {
            QStringList columns;
            for (const char* column : entry.columns) {
                if (column) columns << column;
            }
            rebuildTableConvertingMoney(s_, *tableByName(entry.table), columns);
        }
        if (older_) {
            finish();
        } else {
            createSyncPendingTriggers(s_);
        }
    }

    DbSession& s_;
    const int from_;
    const bool older_;
};

}  // namespace

void migrateSchema(DbSession& session, int from, int to) {
    if (from >= to) return;
    session.transaction([&] {
        Upgrade(session, from).run();
        session.execute(QStringLiteral("PRAGMA user_version = %1").arg(to));
    });
}
