/*
 * Gives each business id its own live staff stream, taken from the watched repository, with
 * automatic disposal switched on.
 */
#include "features/staff/providers/staff_stream_provider.h"

#include "features/staff/providers/staff_repository_provider.h"

const StaffForBusinessFamily staffForBusinessProvider(
    QStringLiteral("staffForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(staffRepositoryProvider)->watchForBusiness(id);
    },
    /*autoDispose=*/true);
