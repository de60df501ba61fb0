/*
 * Reads and writes payment methods through the DAO and hands out entities instead of rows. The
 * one-shot calls each give the database one closure, which does its checks and its write on the
 * same session. Create and update share one name check, and a broken rule is thrown inside the
 * closure before anything is written.
 */
#include "features/payments/data/repositories/payment_method_repository_impl.h"

#include <algorithm>
#include <optional>

#include "core/database/app_database.h"
#include "core/database/daos/payment_method_dao.h"
#include "core/errors/app_exception.h"
#include "core/state/stream_transform.h"
#include "features/payments/data/mappers/payment_method_mapper.h"

namespace {
// Serves both the watched stream and the one-off list, so the two give the same entities in the
// DAO's order.
std::vector<PaymentMethodEntity> toEntities(const std::vector<PaymentMethod>& rows) {
    std::vector<PaymentMethodEntity> out;
    out.reserve(rows.size());
    for (const PaymentMethod& row : rows) out.push_back(PaymentMethodMapper::toEntity(row));
    return out;
}

// The name checks of create and update, in their order.
QString checkedName(DbSession& s, const QString& businessId, const QString& name,
                    const std::optional<QString>& excludeId) {
    // Trimmed before both checks: a name of blanks counts as empty, and " Cash " is compared and
    // stored as "Cash".
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) throw PlainException(QStringLiteral("Name is required"));
    // Update passes the method's own id, so keeping its name is not taken for a duplicate; create
    // passes none.
    if (PaymentMethodDao::hasActiveNameCaseInsensitive(s, businessId, trimmed, excludeId)) {
        throw PlainException(QStringLiteral("A payment method with this name already exists"));
    }
    return trimmed;
}

StateError notFound() { return StateError(QStringLiteral("Payment method not found")); }
}  // namespace

PaymentMethodRepositoryImpl::PaymentMethodRepositoryImpl(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db)) {}

Stream<std::vector<PaymentMethodEntity>> PaymentMethodRepositoryImpl::watchActiveForBusiness(
    QString businessId) {
    return mapStream(db_->paymentMethodDao().watchActiveForBusiness(std::move(businessId)),
                     &toEntities);
}

QFuture<std::vector<PaymentMethodEntity>> PaymentMethodRepositoryImpl::listActiveForBusiness(
    QString businessId) {
    // The id is captured by value, because the closure may run after this call has returned its
    // future.
    return db_->run([businessId](DbSession& s) {
        return toEntities(PaymentMethodDao::listActiveForBusiness(s, businessId));
    });
}

QFuture<int64_t> PaymentMethodRepositoryImpl::create(QString businessId, QString name) {
    return db_->run([businessId, name](DbSession& s) {
        const QString trimmed = checkedName(s, businessId, name, std::nullopt);
        // Stays empty when the business has no active method, and the new one then gets 0. With
        // active orders 0, 1 and 4 it ends at 4 and the new method gets 5: gaps are not filled.
        std::optional<int64_t> highest;
        for (const PaymentMethod& m : PaymentMethodDao::listActiveForBusiness(s, businessId)) {
            highest = std::max(highest.value_or(m.sortOrder()), m.sortOrder());
        }
        const int64_t sortOrder = highest ? *highest + 1 : 0;
        PaymentMethodsCompanion::InsertFields extra;
        extra.sortOrder = sortOrder;
        extra.deletedAt = std::optional<QDateTime>();
        return PaymentMethodDao::insertPaymentMethod(
            s, PaymentMethodsCompanion::insert({.businessId = businessId, .name = trimmed},
                                               std::move(extra)));
    });
}

QFuture<void> PaymentMethodRepositoryImpl::update(PaymentMethodEntity method) {
    return db_->run([method](DbSession& s) {
        // The name is checked before the row is looked up, so a blank or taken name is reported
        // even when the id names nothing.
        const QString trimmed = checkedName(s, method.businessId, method.name, method.id);
        const auto row = PaymentMethodDao::getById(s, method.id);
        // A method of another business is answered just like a missing one.
        if (!row || row->businessId() != method.businessId) throw notFound();
        PaymentMethodsCompanion::Fields f;
        f.id = method.id;
        f.businessId = method.businessId;
        f.name = trimmed;
        f.sortOrder = method.sortOrder;
        f.deletedAt = method.deletedAt;
        PaymentMethodDao::updatePaymentMethod(s, PaymentMethodsCompanion(std::move(f)));
    });
}

QFuture<void> PaymentMethodRepositoryImpl::softDelete(QString businessId, QString id) {
    return db_->run([businessId, id](DbSession& s) {
        // Checked first, whatever the id names: the last method must stay.
        if (PaymentMethodDao::countActiveForBusiness(s, businessId) <= 1) {
            throw PlainException(QStringLiteral("Keep at least one payment method"));
        }
        const auto row = PaymentMethodDao::getById(s, id);
        if (!row || row->businessId() != businessId) throw notFound();
        // Nothing is written a second time, so the time of the first removal stands.
        if (row->deletedAt()) return;
        PaymentMethodDao::softDeleteById(s, id);
    });
}
