#pragma once

#include <QString>
#include <QStringList>

// The tables a device may push, parents first: businesses, then the rows that refer to
// them. Snapshots list their tables in this order and a push applies its records in it.
const QStringList& syncTables();
// The place of a table in syncTables(), or -1 for any other name.
int syncTableRank(const QString& table);

// Tables whose deletion keeps the row with its deleted_at set; every other deletion
// removes the row.
bool isSoftDeleteTable(const QString& table);

// A pairing code as the devices compare it: trimmed and upper-cased.
QString normalizeSyncCode(const QString& code);
// The digest a business keeps of its recovery code: SHA-256, in lower-case hex, of the
// code upper-cased with everything but A-Z and 0-9 removed.
QString recoveryCodeDigest(const QString& recoveryCode);
