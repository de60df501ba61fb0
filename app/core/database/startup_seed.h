#pragma once

#include <QFuture>
#include <QString>

#include "core/config/app_config.h"

class AppDatabase;
class DbSession;

// The start-up seed: it adds no sample data, it only makes sure that every business with
// no staff row at all can be signed in to. Such a business gets a copy of an
// administrator of another business (same name, role, salt and digest, so the same PIN
// opens it), or else an "Owner" administrator with the configuration's fallbackAdminPin.
// No transaction: each insert stands on its own, and a failing one stops the loop with
// the earlier inserts kept.

// What the bootstrap runs: ensureLegacyStaffAccounts and nothing else.
QFuture<void> seedDatabaseIfEmpty(AppDatabase& db, AppConfig config);
// ensureFallbackStaffForBusinessIfNeeded(force) for every business in storage order.
QFuture<void> ensureLegacyStaffAccounts(AppDatabase& db, AppConfig config);
QFuture<void> ensureFallbackStaffForBusinessIfNeeded(AppDatabase& db, QString businessId,
                                                     bool force, AppConfig config);

// The same inside a running job. A business with any staff row, active or not, is left
// alone. Without force, the only business of the file gets nothing: its first
// administrator comes from the onboarding.
void ensureLegacyStaffAccounts(DbSession& s, const AppConfig& config);
void ensureFallbackStaffForBusinessIfNeeded(DbSession& s, const QString& businessId, bool force,
                                            const AppConfig& config);
