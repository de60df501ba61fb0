#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class AppDatabase;
class DbSession;
class PreferencesStore;

// A join or recovery writes its business's rows a batch at a time and the business row last,
// so one that is killed or fails part-way leaves rows without their business. The business is
// noted in the preferences before its first row is written and forgotten once its own row is
// in; what a noted business left is removed at the next start. Rows without a business are
// also removed whenever another business is joined or created, but for those of a business
// whose join is still under way: its rows come before its business row.
//
// Only synced rows go: such rows are the server's copies and come back with the next join. A
// row waiting for upload is never removed.
namespace unfinished_join_rows {

QString preferenceKey();
void note(PreferencesStore& preferences, const QString& businessId);
void forget(PreferencesStore& preferences, const QString& businessId);

// The synced rows of the given businesses that are not on this device, or with none given of
// every business that is not; their sale lines and payment splits with their sales, their
// changes kept aside and their sync state. The number of rows removed. Inside a job.
int64_t removeRowsWithoutBusiness(DbSession& s,
                                  const std::optional<QStringList>& businesses = std::nullopt,
                                  const QStringList& spared = {});

// The rows of every business that is not on this device, but for the noted ones: those of a
// join or recovery under way, or of one that ended and whose rows go at the next start. For a
// business being created or joined. Inside a job.
int64_t removeLeftoverRows(DbSession& s, const PreferencesStore& preferences);

// At start: the rows of every noted business that is not on this device; the notes are then
// forgotten. Only a noted business costs a statement, so a start without one reads nothing.
QFuture<int64_t> removeAfterUnfinishedJoins(AppDatabase& db);

}  // namespace unfinished_join_rows
