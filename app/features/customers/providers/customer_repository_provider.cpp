/*
 * Creates the database-backed customer repository and hands it out as the interface; watching the
 * database provider ties it to the current database.
 */
#include "features/customers/providers/customer_repository_provider.h"

#include "core/providers/database_provider.h"
#include "features/customers/data/repositories/customer_repository_impl.h"

const CustomerRepositoryProvider customerRepositoryProvider(
    QStringLiteral("customerRepositoryProvider"), [](Ref& ref) {
        return std::shared_ptr<CustomerRepository>(
            std::make_shared<CustomerRepositoryImpl>(ref.watch(databaseProvider)));
    });
