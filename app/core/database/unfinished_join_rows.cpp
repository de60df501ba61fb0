/*
 * Removes synced rows whose business is not in the businesses table, and keeps a list of the
 * businesses whose join has not finished. The list lives in the preferences, where note and forget
 * change it. Both clean-ups end in one routine that builds its DELETE statements around a common
 * test: the leftover clean-up spares the noted businesses, while the one at start aims at them
 * alone.
 */
#include "core/database/unfinished_join_rows.h"

#include "core/database/app_database.h"
#include "core/database/db_session.h"
#include "core/storage/preferences_store.h"

namespace unfinished_join_rows {
namespace {

// The tables whose rows name their business, children before their parents. Names come from
// the schema, never from input.
const QStringList& ownedTables() {
    static const QStringList tables = {
        QStringLiteral("stock_adjustments"), QStringLiteral("sales"),
        QStringLiteral("expenses"),          QStringLiteral("staff_users"),
        QStringLiteral("restaurant_tables"), QStringLiteral("customers"),
        QStringLiteral("products"),          QStringLiteral("categories"),
        QStringLiteral("payment_methods"),   QStringLiteral("business_devices"),
    };
    return tables;
}

// One mark for each id, so three ids give "?, ?, ?"; the ids themselves are bound and never part
// of the statement's text.
QString marksFor(const QStringList& ids) {
    QStringList marks;
    for (qsizetype i = 0; i < ids.size(); ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// "business_id <test>" for the businesses meant: given ones, or any not on the device; the
// spared ones never.
QString absentBusiness(const QString& column, const std::optional<QStringList>& businesses,
                       const QStringList& spared) {
    // For two given businesses and one spared, the test reads business_id NOT IN (SELECT id FROM
    // businesses) AND business_id IN (?, ?) AND business_id NOT IN (?).
    QString test = column + QStringLiteral(" NOT IN (SELECT id FROM businesses)");
    if (businesses) test += QStringLiteral(" AND %1 IN (%2)").arg(column, marksFor(*businesses));
    if (!spared.isEmpty())
        test += QStringLiteral(" AND %1 NOT IN (%2)").arg(column, marksFor(spared));
    return test;
}

// SQLite numbers plain marks from left to right, so the order here must stay that of
// absentBusiness: given businesses first, then spared ones.
std::vector<SqliteValue> argsOf(const std::optional<QStringList>& businesses,
                                const QStringList& spared) {
    std::vector<SqliteValue> args;
    if (businesses) {
        for (const QString& id : *businesses) args.emplace_back(id);
    }
    for (const QString& id : spared) args.emplace_back(id);
    return args;
}

}  // namespace

QString preferenceKey() { return QStringLiteral("tallymar_sync_unfinished_joins"); }

void note(PreferencesStore& preferences, const QString& businessId) {
    QStringList noted = preferences.getStringList(preferenceKey()).value_or(QStringList());
    if (noted.contains(businessId)) return;
    noted << businessId;
    preferences.setStringList(preferenceKey(), noted);
}

void forget(PreferencesStore& preferences, const QString& businessId) {
    std::optional<QStringList> noted = preferences.getStringList(preferenceKey());
    if (!noted || !noted->contains(businessId)) return;
    noted->removeAll(businessId);
    if (noted->isEmpty()) {
        preferences.remove(preferenceKey());
    } else {
        preferences.setStringList(preferenceKey(), *noted);
    }
}

int64_t removeRowsWithoutBusiness(DbSession& s, const std::optional<QStringList>& businesses,
                                  const QStringList& spared) {
    // A given but empty list means no business at all, unlike nullopt, which means every absent
    // one.
    if (businesses && businesses->isEmpty()) return 0;
    // Each statement below holds the test once, so the same args fit them all.
    const std::vector<SqliteValue> args = argsOf(businesses, spared);
    return s.transaction([&] {
        int64_t removed = 0;
        // Sale lines and splits are found through their sale, so they go before the loop below
        // deletes the sales; afterwards this subselect would find none.
        const QString absentSales =
            QStringLiteral("SELECT id FROM sales WHERE sync_status = 'synced' AND ") +
            absentBusiness(QStringLiteral("business_id"), businesses, spared);
        for (const QString& child :
             {QStringLiteral("sale_items"), QStringLiteral("sale_payment_splits")}) {
            removed += s.execute(QStringLiteral("DELETE FROM %1 WHERE sync_status = 'synced' AND "
                                                "sale_id IN (%2)")
                                     .arg(child, absentSales),
                                 args);
        }
        for (const QString& table : ownedTables()) {
            removed += s.execute(
                QStringLiteral("DELETE FROM %1 WHERE sync_status = 'synced' AND ").arg(table) +
                    absentBusiness(QStringLiteral("business_id"), businesses, spared),
                args);
        }
        // Bookkeeping of such a business, which nothing reads without it.
        for (const QString& table :
             {QStringLiteral("sync_parked_changes"), QStringLiteral("sync_states")}) {
            // There is no sync_status test here, and these rows stay out of the returned count.
            s.execute(QStringLiteral("DELETE FROM %1 WHERE ").arg(table) +
                          absentBusiness(QStringLiteral("business_id"), businesses, spared),
                      args);
        }
        return removed;
    });
}

int64_t removeLeftoverRows(DbSession& s, const PreferencesStore& preferences) {
    return removeRowsWithoutBusiness(
        s, std::nullopt, preferences.getStringList(preferenceKey()).value_or(QStringList()));
}

QFuture<int64_t> removeAfterUnfinishedJoins(AppDatabase& db) {
    PreferencesStore& preferences = db.preferences();
    const QStringList noted = preferences.getStringList(preferenceKey()).value_or(QStringList());
    if (noted.isEmpty()) return QtFuture::makeReadyFuture(int64_t(0));
    // The job holds a copy of the ids but only a reference to the preferences, which must
    // therefore outlive it.
    return db.run([noted, &preferences](DbSession& s) {
        const int64_t removed = removeRowsWithoutBusiness(s, noted);
        // Reached only when the removal did not throw, so after a failure the notes remain for the
        // next start. Forgetting id by id keeps a business noted since the copy was taken.
        for (const QString& id : noted) forget(preferences, id);
        return removed;
    });
}

}  // namespace unfinished_join_rows
