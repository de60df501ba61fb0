/*
 * Binds the staff repository interface to its database-backed implementation. The builder hands
 * the watched database to the implementation and returns it as the interface, so code that reads
 * the provider depends on StaffRepository alone.
 */
#include "features/staff/providers/staff_repository_provider.h"

#include "core/providers/database_provider.h"
#include "features/staff/data/repositories/staff_repository_impl.h"

const StaffRepositoryProvider staffRepositoryProvider(QStringLiteral("staffRepositoryProvider"),
                                                      [](Ref& ref) {
                                                          return std::shared_ptr<StaffRepository>(
                                                              std::make_shared<StaffRepositoryImpl>(
                                                                  ref.watch(databaseProvider)));
                                                      });
