#pragma once

#include <QString>
#include <QStringList>

class DbSession;

// The tables that carry a sync-pending trigger, in creation order (sync_states has none).
const QStringList& syncPendingTriggerTables();
// CREATE TRIGGER trg_<table>_sync_pending_on_update: an UPDATE that leaves a row's
// sync_status unchanged and not 'pending' turns it 'pending', so any edit of a synced or
// failed row is pushed again, while the sync's own status marks are left alone.
QString syncPendingTriggerStatement(const QString& table);
// The raw table of deletions waiting to be pushed; deleted_at is in milliseconds.
QString syncTombstonesTableStatement();
// The raw table of pulled changes kept aside until the row they belong to arrives (a sale
// line before its sale); payload is the change's JSON text, parked_at Unix seconds.
QString syncParkedChangesTableStatement();

// Where an unfinished product import of a file stands: the last record of the file it
// committed, written in the same transaction as that record's rows. Local to the device.
QString productImportJournalTableStatement();

// Payments of a second settling of one sale's balance, set aside when this device found
// both (balance_settlings.h): amount in minor units, settled_at in milliseconds, set_aside_at
// in seconds. Local to the device, for a person to look at.
QString setAsidePaymentsTableStatement();

// The creation step of a new file: the 14 declared tables in creation order, the 13
// triggers, sync_tombstones, the order bookkeeping, then the secondary indexes. The opener runs it
// in one transaction with the stored version, so a file is either new and empty or complete.
void createSchema(DbSession& session);
void createSyncPendingTriggers(DbSession& session);
void ensureSyncTombstonesTable(DbSession& session);
// The sync's order bookkeeping: the parked changes and the changed columns of waiting rows
// with their triggers (sync_changed_columns.h).
void ensureSyncOrderBookkeeping(DbSession& session);
void ensureProductImportJournal(DbSession& session);
void ensureSetAsidePayments(DbSession& session);
// The sync's memory of its pushes: the values they replaced and the rows sent without an
// answer (sync_replaced_values.h, sync_unanswered_pushes.h), kept across restarts.
void ensureSyncPushMemory(DbSession& session);
