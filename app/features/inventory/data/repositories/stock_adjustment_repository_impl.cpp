/*
 * Implements the stock journal repository on top of the database's stock adjustment DAO. The watch
 * methods pass each list of rows the DAO emits through toEntities(), so callers see entities and
 * not rows. The write methods hand their arguments straight to the DAO, and applyAll() also
 * translates its result into the domain type.
 */
#include "features/inventory/data/repositories/stock_adjustment_repository_impl.h"

#include "core/database/app_database.h"
#include "core/database/daos/stock_adjustment_dao.h"
#include "core/state/stream_transform.h"
#include "features/inventory/data/mappers/stock_adjustment_mapper.h"

namespace {
std::vector<StockAdjustmentEntity> toEntities(const std::vector<StockAdjustment>& rows) {
    std::vector<StockAdjustmentEntity> out;
    out.reserve(rows.size());
    // Entities keep the order of the rows, so the sorting and the row limit are left to the DAO.
    for (const StockAdjustment& row : rows) out.push_back(StockAdjustmentRowMapping::toEntity(row));
    return out;
}
}  // namespace

StockAdjustmentRepositoryImpl::StockAdjustmentRepositoryImpl(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db)) {}

Stream<std::vector<StockAdjustmentEntity>> StockAdjustmentRepositoryImpl::watchForBusiness(
    QString businessId) {
    return mapStream(db_->stockAdjustmentDao().watchByBusiness(std::move(businessId)), &toEntities);
}

Stream<std::vector<StockAdjustmentEntity>> StockAdjustmentRepositoryImpl::watchForProduct(
    QString businessId, QString productId) {
    return mapStream(
        db_->stockAdjustmentDao().watchByProduct(std::move(businessId), std::move(productId)),
        &toEntities);
}

QFuture<void> StockAdjustmentRepositoryImpl::apply(QString businessId, std::optional<QString> note,
                                                   QString productId, int64_t quantityDelta,
                                                   QString reasonCode,
                                                   std::optional<QString> userId) {
    // The DAO's future is returned as it is, so its completion or failure reaches the caller
    // directly.
    return db_->stockAdjustmentDao().applyAdjustment(std::move(businessId), std::move(note),
                                                     std::move(productId), quantityDelta,
                                                     std::move(reasonCode), std::move(userId));
}

QFuture<StockAdjustmentsApplied> StockAdjustmentRepositoryImpl::applyAll(
    QString businessId, std::optional<QString> note, std::vector<std::pair<QString, int64_t>> lines,
    QString reasonCode, std::optional<QString> userId) {
    return db_->stockAdjustmentDao()
        .applyAdjustments(std::move(businessId), std::move(note), std::move(lines),
                          std::move(reasonCode), std::move(userId))
        .then([](const StockAdjustmentDao::Applied& done) {
            // A failed line is part of a normal result: if the second of three lines fails, count
            // is 1 and failure holds its exception. If the DAO's future itself fails, this
            // continuation is skipped and the exception passes on to the returned future.
            return StockAdjustmentsApplied{done.count, done.failure};
        });
}
