/*
 * Creates the app's SQLite schema through one session: the declared tables, the triggers that mark
 * edited rows as pending, and the sync, import and payment bookkeeping tables. createSchema runs
 * every step, with the tables ahead of the triggers and indexes that refer to them. The statements
 * written out here use IF NOT EXISTS, so a repeat leaves existing objects untouched, and a changed
 * definition does not reach a database that already has the old one.
 */
#include "core/database/schema_creation.h"

#include "core/database/db_session.h"
#include "core/database/schema/app_schema.h"
#include "core/database/secondary_indexes.h"
#include "core/database/sync_changed_columns.h"
#include "core/database/sync_replaced_values.h"
#include "core/database/sync_unanswered_pushes.h"

// Each table named here needs the columns id and sync_status, which the trigger body uses.
const QStringList& syncPendingTriggerTables() {
    static const QStringList tables = {
        QStringLiteral("businesses"),      QStringLiteral("business_devices"),
        QStringLiteral("payment_methods"), QStringLiteral("categories"),
        QStringLiteral("customers"),       QStringLiteral("restaurant_tables"),
        QStringLiteral("products"),        QStringLiteral("staff_users"),
        QStringLiteral("sales"),           QStringLiteral("sale_payment_splits"),
        QStringLiteral("sale_items"),      QStringLiteral("stock_adjustments"),
        QStringLiteral("expenses"),
    };
    return tables;
}

// Fires when an update leaves sync_status as it was and not pending. If a row marked 'synced' gets
// a new price, OLD and NEW are both 'synced', so the row is set to 'pending'. That inner update
// changes the status, so the WHEN test fails and the trigger does not set itself off again. A
// write that moves the status itself, such as 'pending' to 'synced', is left alone for the same
// reason.
QString syncPendingTriggerStatement(const QString& table) {
    return QStringLiteral(
               "CREATE TRIGGER IF NOT EXISTS trg_%1_sync_pending_on_update\n"
               "AFTER UPDATE ON %1\n"
               "FOR EACH ROW\n"
               "WHEN NEW.sync_status = OLD.sync_status AND NEW.sync_status != 'pending'\n"
               "BEGIN\n"
               "  UPDATE %1\n"
               "  SET sync_status = 'pending'\n"
               "  WHERE id = NEW.id;\n"
               "END;\n")
        .arg(table);
}

// Only id is unique, so the table itself does not stop two tombstones for the same target row.
QString syncTombstonesTableStatement() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_tombstones (\n"
        "  id TEXT PRIMARY KEY,\n"
        "  business_id TEXT NOT NULL,\n"
        "  target_table TEXT NOT NULL,\n"
        "  target_row_id TEXT NOT NULL,\n"
        "  deleted_at INTEGER NOT NULL,\n"
        "  sync_status TEXT NOT NULL DEFAULT 'pending'\n"
        ")\n");
}

// SQLite fills in id when an insert leaves it out. The UNIQUE constraint allows one parked change
// per row of a business, so a second plain insert for that row fails.
QString syncParkedChangesTableStatement() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_parked_changes (\n"
        "  id INTEGER PRIMARY KEY,\n"
        "  business_id TEXT NOT NULL,\n"
        "  target_table TEXT NOT NULL,\n"
        "  row_id TEXT NOT NULL,\n"
        "  parent_table TEXT NOT NULL,\n"
        "  parent_row_id TEXT NOT NULL,\n"
        "  op TEXT NOT NULL,\n"
        "  payload TEXT NOT NULL,\n"
        "  parked_at INTEGER NOT NULL,\n"
        "  UNIQUE (business_id, target_table, row_id)\n"
        ")\n");
}

QString productImportJournalTableStatement() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS product_import_journal (\n"
        "  business_id TEXT NOT NULL,\n"
        "  file_digest TEXT NOT NULL,\n"
        "  last_row INTEGER NOT NULL,\n"
        "  PRIMARY KEY (business_id, file_digest)\n"
        ")\n");
}

// The sale_id has no foreign key, so an entry does not depend on the sale's row being there.
QString setAsidePaymentsTableStatement() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS set_aside_payments (\n"
        "  id TEXT PRIMARY KEY,\n"
        "  business_id TEXT NOT NULL,\n"
        "  sale_id TEXT NOT NULL,\n"
        "  method_name TEXT NOT NULL,\n"
        "  amount INTEGER NOT NULL,\n"
        "  settled_at INTEGER NOT NULL,\n"
        "  set_aside_at INTEGER NOT NULL\n"
        ")\n");
}

void createSyncPendingTriggers(DbSession& session) {
    // The tables must exist by now, as SQLite refuses a trigger on a missing table.
    for (const QString& table : syncPendingTriggerTables()) {
        session.execute(syncPendingTriggerStatement(table));
    }
}

void ensureSyncTombstonesTable(DbSession& session) {
    session.execute(syncTombstonesTableStatement());
}

void ensureSyncOrderBookkeeping(DbSession& session) {
    session.execute(syncParkedChangesTableStatement());
    sync_changed_columns::ensure(session);
}

void ensureProductImportJournal(DbSession& session) {
    session.execute(productImportJournalTableStatement());
}

void ensureSetAsidePayments(DbSession& session) {
    session.execute(setAsidePaymentsTableStatement());
}

void ensureSyncPushMemory(DbSession& session) {
    sync_replaced_values::ensureTables(session);
    sync_unanswered_pushes::ensureTable(session);
}

void createSchema(DbSession& session) {
    for (const TableInfo* table : allTables()) session.execute(table->createTableStatement());
    createSyncPendingTriggers(session);
    ensureSyncTombstonesTable(session);
    ensureSyncOrderBookkeeping(session);
    ensureProductImportJournal(session);
    ensureSetAsidePayments(session);
    ensureSyncPushMemory(session);
    // Kept last because an index, too, can only be created on a table that exists.
    createSecondaryIndexes(session);
}
