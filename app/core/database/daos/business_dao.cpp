/*
 * Reads and writes rows of the businesses table. The statements stand in static methods that take
 * a session; the member methods of the same name hand them to the database as jobs and return a
 * future or a stream. An update needs an id in its change set, while an insert makes one when it
 * is absent.
 */
#include "core/database/daos/business_dao.h"

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/utils/id_generator.h"

namespace {
// Throws instead of letting an update go on with no row named.
void requireId(const BusinessesCompanion& changeSet) {
    if (!changeSet.id().isPresent()) {
        throw ArgumentError(QStringLiteral("BusinessesCompanion.id must be set"));
    }
}
}  // namespace

std::optional<BusinessesData> BusinessDao::getById(DbSession& s, const QString& id) {
    return s.selectFirstRow<BusinessesData>(QStringLiteral("SELECT * FROM businesses WHERE id = ?"),
                                            {id});
}

std::vector<BusinessesData> BusinessDao::all(DbSession& s) {
    return s.selectRows<BusinessesData>(QStringLiteral("SELECT * FROM businesses ORDER BY rowid"));
}

QString BusinessDao::insertBusiness(DbSession& s, const BusinessesCompanion& changeSet) {
    // Settled before the insert, because the caller gets this id back and the change set may not
    // hold one.
    const QString id = changeSet.id().isPresent() ? changeSet.id().value() : generateUuid();
    BusinessesCompanion::CopyFields withId;
    withId.id = Value<QString>(id);
    s.insert(changeSet.copyWith(withId));
    return id;
}

int BusinessDao::updateBusiness(DbSession& s, const BusinessesCompanion& changeSet) {
    requireId(changeSet);
    return s.update(changeSet, QStringLiteral("id = ?"), {changeSet.id().value()});
}

QFuture<std::optional<BusinessesData>> BusinessDao::getById(QString id) {
    // The lambda holds a copy of the id and not this object, so the job does not depend on the DAO
    // still existing when it runs. Passing s selects the static overload.
    return db_.run([id](DbSession& s) { return getById(s, id); });
}

QFuture<std::vector<BusinessesData>> BusinessDao::all() {
    return db_.run([](DbSession& s) { return all(s); });
}

Stream<std::vector<BusinessesData>> BusinessDao::watchAll() {
    return db_.watch({QStringLiteral("businesses")}, [](DbSession& s) { return all(s); });
}

QFuture<QString> BusinessDao::insertBusiness(BusinessesCompanion changeSet) {
    return db_.run([changeSet](DbSession& s) { return insertBusiness(s, changeSet); });
}

QFuture<int> BusinessDao::updateBusiness(BusinessesCompanion changeSet) {
    // Refused before a job is queued, so nothing can be written.
    if (!changeSet.id().isPresent()) {
        // The error travels in the future, as a failed job's would, instead of being thrown at the
        // call. finish() is needed for the future to count as finished; the exception is rethrown
        // when the result is asked for.
        QPromise<int> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(
            ArgumentError(QStringLiteral("BusinessesCompanion.id must be set"))));
        promise.finish();
        return promise.future();
    }
    return db_.run([changeSet](DbSession& s) { return updateBusiness(s, changeSet); });
}
