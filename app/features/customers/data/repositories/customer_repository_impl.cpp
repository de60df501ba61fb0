/*
 * Reads and writes customers through the shared database, handing out entities rather than rows.
 * Lists come as a stream mapped with toEntities; the other calls pass a lambda that works on a
 * database session and return its future. Those lambdas capture by value, since they may run after
 * the call has returned.
 */
#include "features/customers/data/repositories/customer_repository_impl.h"

#include "core/database/app_database.h"
#include "core/database/daos/customer_dao.h"
#include "core/database/schema/app_schema.h"
#include "core/database/sync_bookkeeping.h"
#include "core/errors/app_exception.h"
#include "core/state/stream_transform.h"
#include "features/customers/data/mappers/customer_mapper.h"

namespace {
std::vector<CustomerEntity> toEntities(const std::vector<Customer>& rows) {
    std::vector<CustomerEntity> out;
    out.reserve(rows.size());
    for (const Customer& row : rows) out.push_back(CustomerMapper::toEntity(row));
    return out;
}

// Leaves out id and syncStatus: create() passes these columns on as they are, while update() adds
// both itself.
CustomersCompanion::Fields columnsOf(const CustomerEntity& c) {
    CustomersCompanion::Fields f;
    f.businessId = c.businessId;
    f.name = c.name;
    f.phone = c.phone;
    f.email = c.email;
    f.note = c.note;
    f.isWalkIn = c.isWalkIn;
    f.createdAt = c.createdAt;
    return f;
}

StateError notFound() { return StateError(QStringLiteral("Customer not found")); }
}  // namespace

CustomerRepositoryImpl::CustomerRepositoryImpl(std::shared_ptr<AppDatabase> db)
    : db_(std::move(db)) {}

Stream<std::vector<CustomerEntity>> CustomerRepositoryImpl::watchByBusiness(QString businessId) {
    return mapStream(db_->customerDao().watchByBusiness(std::move(businessId)), &toEntities);
}

// An unknown id gives nullopt here, whereas update() and deleteCustomer() throw.
QFuture<std::optional<CustomerEntity>> CustomerRepositoryImpl::getById(QString id) {
    return db_->run([id](DbSession& s) -> std::optional<CustomerEntity> {
        const auto row = CustomerDao::getById(s, id);
        if (!row) return std::nullopt;
        return CustomerMapper::toEntity(*row);
    });
}

QFuture<QString> CustomerRepositoryImpl::create(CustomerEntity customer) {
    return db_->run([customer](DbSession& s) {
        return CustomerDao::insertCustomer(s, CustomersCompanion(columnsOf(customer)));
    });
}

// The row is read first, so that an unknown id, or one that belongs to another business, ends in
// "Customer not found" before anything is written. All the columns of columnsOf are passed on, so
// callers must fill in the whole entity and not just the changed fields.
QFuture<void> CustomerRepositoryImpl::update(CustomerEntity customer) {
    return db_->run([customer](DbSession& s) {
        const auto row = CustomerDao::getById(s, customer.id);
        if (!row || row->businessId() != customer.businessId) throw notFound();
        CustomersCompanion::Fields f = columnsOf(customer);
        f.id = customer.id;
        f.syncStatus = QStringLiteral("pending");
        CustomerDao::updateCustomer(s, CustomersCompanion(std::move(f)));
    });
}

QFuture<void> CustomerRepositoryImpl::deleteCustomer(QString businessId, QString customerId) {
    // One transaction, so the delete and its tombstone take effect together or not at all.
    return db_->transaction([businessId, customerId](DbSession& s) {
        // Only the business's own customer goes, and only a real delete leaves a tombstone.
        const int deleted =
            s.deleteWhere(customersTable(), QStringLiteral("id = ? AND business_id = ?"),
                          {customerId, businessId});
        if (deleted == 0) throw notFound();
        SyncBookkeeping::queueSyncDeleteTombstone(s, businessId, customerId,
                                                  QStringLiteral("customers"));
    });
}
