/*
 * Keeps the payment methods of each business, with the static functions doing the work inside a
 * given session and the member functions passing them to the database as jobs or a watch. Removal
 * only sets deleted_at, and the functions differ in whether they look at it: listing, counting and
 * the name check skip removed methods, while seeding and getById still see them. The name check
 * builds on the list, so both agree on what is active.
 */
#include "core/database/daos/payment_method_dao.h"

#include <QDateTime>

#include "core/database/app_database.h"

std::vector<PaymentMethod> PaymentMethodDao::listActiveForBusiness(DbSession& s,
                                                                   const QString& businessId) {
    return s.selectRows<PaymentMethod>(
        QStringLiteral("SELECT * FROM payment_methods WHERE business_id = ? "
                       "AND deleted_at IS NULL ORDER BY sort_order ASC, rowid ASC"),
        {businessId});
}

void PaymentMethodDao::seedDefaultsForBusiness(DbSession& s, const QString& businessId) {
    // Counts removed rows on purpose: a business that removed both Cash and Card still counts 2,
    // so seeding again does not bring them back.
    if (s.selectInt(QStringLiteral("SELECT COUNT(*) FROM payment_methods WHERE business_id = ?"),
                    {businessId}) > 0) {
        return;
    }
    const std::pair<const char*, int64_t> defaults[] = {{"Cash", 0}, {"Card", 1}};
    for (const auto& [name, sortOrder] : defaults) {
        PaymentMethodsCompanion::InsertFields extra;
        extra.sortOrder = sortOrder;
        s.insert(PaymentMethodsCompanion::insert(
            {.businessId = businessId, .name = QString::fromLatin1(name)}, std::move(extra)));
    }
}

std::optional<PaymentMethod> PaymentMethodDao::getById(DbSession& s, const QString& id) {
    // Finds a removed method too, so a caller that needs an active one has to look at its deletion
    // time.
    return s.selectFirstRow<PaymentMethod>(
        QStringLiteral("SELECT * FROM payment_methods WHERE id = ?"), {id});
}

int64_t PaymentMethodDao::countActiveForBusiness(DbSession& s, const QString& businessId) {
    return s.selectInt(QStringLiteral("SELECT COUNT(*) FROM payment_methods "
                                      "WHERE business_id = ? AND deleted_at IS NULL"),
                       {businessId});
}

void PaymentMethodDao::softDeleteById(DbSession& s, const QString& id) {
    PaymentMethodsCompanion::Fields removed;
    // The row stays in the table, which is what keeps seedDefaultsForBusiness from adding the
    // defaults again.
    removed.deletedAt = std::optional<QDateTime>(s.clock().now());
    s.update(PaymentMethodsCompanion(std::move(removed)), QStringLiteral("id = ?"), {id});
}

bool PaymentMethodDao::updatePaymentMethod(DbSession& s, const PaymentMethodsCompanion& changeSet) {
    // Replaces the whole row, so the change set should carry every column whose value must
    // survive.
    return s.replace(changeSet);
}

bool PaymentMethodDao::hasActiveNameCaseInsensitive(DbSession& s, const QString& businessId,
                                                    const QString& name,
                                                    const std::optional<QString>& excludeId) {
    // Both sides are trimmed and lowered in Qt, so " cash " matches "Cash". SQLite's built-in
    // lower() folds only ASCII letters by default and would miss a pair such as "É" and "é".
    const QString wanted = name.trimmed().toLower();
    for (const PaymentMethod& method : listActiveForBusiness(s, businessId)) {
        // Lets a method that is being edited keep its own name; without the exclusion it would
        // clash with itself.
        if (excludeId && method.id() == *excludeId) continue;
        if (method.name().trimmed().toLower() == wanted) return true;
    }
    return false;
}

int64_t PaymentMethodDao::insertPaymentMethod(DbSession& s,
                                              const PaymentMethodsCompanion& changeSet) {
    return s.insert(changeSet);
}

Stream<std::vector<PaymentMethod>> PaymentMethodDao::watchActiveForBusiness(QString businessId) {
    // The table named here has to be the one the query reads, as it tells the watch what to
    // follow.
    return db_.watch({QStringLiteral("payment_methods")},
                     [businessId](DbSession& s) { return listActiveForBusiness(s, businessId); });
}

QFuture<std::vector<PaymentMethod>> PaymentMethodDao::listActiveForBusiness(QString businessId) {
    return db_.run([businessId](DbSession& s) { return listActiveForBusiness(s, businessId); });
}

QFuture<void> PaymentMethodDao::seedDefaultsForBusiness(QString businessId) {
    return db_.run([businessId](DbSession& s) { seedDefaultsForBusiness(s, businessId); });
}

QFuture<std::optional<PaymentMethod>> PaymentMethodDao::getById(QString id) {
    return db_.run([id](DbSession& s) { return getById(s, id); });
}

QFuture<int64_t> PaymentMethodDao::countActiveForBusiness(QString businessId) {
    return db_.run([businessId](DbSession& s) { return countActiveForBusiness(s, businessId); });
}

QFuture<void> PaymentMethodDao::softDeleteById(QString id) {
    return db_.run([id](DbSession& s) { softDeleteById(s, id); });
}

QFuture<bool> PaymentMethodDao::updatePaymentMethod(PaymentMethodsCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return updatePaymentMethod(s, changeSet); });
}

QFuture<bool> PaymentMethodDao::hasActiveNameCaseInsensitive(QString businessId, QString name,
                                                             std::optional<QString> excludeId) {
    // The arguments are copied into the job, because it may run after this function has returned.
    return db_.run([businessId, name, excludeId](DbSession& s) {
        return hasActiveNameCaseInsensitive(s, businessId, name, excludeId);
    });
}

QFuture<int64_t> PaymentMethodDao::insertPaymentMethod(PaymentMethodsCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return insertPaymentMethod(s, changeSet); });
}
