#pragma once

#include <QFuture>
#include <QString>
#include <optional>
#include <vector>

#include "core/database/schema/companions/payment_methods_companion.h"
#include "core/database/schema/rows/payment_method.h"
#include "core/state/stream.h"

class AppDatabase;
class DbSession;

// The payment_methods table. Methods are removed softly (deleted_at); every list holds
// the active ones only.
class PaymentMethodDao {
public:
    explicit PaymentMethodDao(AppDatabase& db) : db_(db) {}

    // Active methods of the business by sort order (ties in storage order).
    Stream<std::vector<PaymentMethod>> watchActiveForBusiness(QString businessId);
    QFuture<std::vector<PaymentMethod>> listActiveForBusiness(QString businessId);
    // "Cash" (0) and "Card" (1) for a business that has no method at all, removed ones
    // included.
    QFuture<void> seedDefaultsForBusiness(QString businessId);
    QFuture<std::optional<PaymentMethod>> getById(QString id);
    QFuture<int64_t> countActiveForBusiness(QString businessId);
    QFuture<void> softDeleteById(QString id);
    QFuture<bool> updatePaymentMethod(PaymentMethodsCompanion changeSet);
    // True when another active method of the business has the name, compared trimmed and
    // case-insensitively.
    QFuture<bool> hasActiveNameCaseInsensitive(QString businessId, QString name,
                                               std::optional<QString> excludeId = std::nullopt);
    // Returns SQLite's row number of the new row, not its id.
    QFuture<int64_t> insertPaymentMethod(PaymentMethodsCompanion changeSet);

    static std::vector<PaymentMethod> listActiveForBusiness(DbSession& s,
                                                            const QString& businessId);
    static void seedDefaultsForBusiness(DbSession& s, const QString& businessId);
    static std::optional<PaymentMethod> getById(DbSession& s, const QString& id);
    static int64_t countActiveForBusiness(DbSession& s, const QString& businessId);
    static void softDeleteById(DbSession& s, const QString& id);
    static bool updatePaymentMethod(DbSession& s, const PaymentMethodsCompanion& changeSet);
    static bool hasActiveNameCaseInsensitive(DbSession& s, const QString& businessId,
                                             const QString& name,
                                             const std::optional<QString>& excludeId = {});
    static int64_t insertPaymentMethod(DbSession& s, const PaymentMethodsCompanion& changeSet);

private:
    AppDatabase& db_;
};
