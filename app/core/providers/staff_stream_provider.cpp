/*
 * Gives each business id its own live staff list, taken from the watched staff repository and
 * disposed automatically.
 */
#include "core/providers/staff_stream_provider.h"

#include "core/providers/repository_providers.h"

const StaffForBusinessFamily staffForBusinessProvider(
    QStringLiteral("staffForBusinessProvider"),
    [](Ref& ref, const QString& id) {
        return ref.watch(staffRepositoryProvider)->watchForBusiness(id);
    },
    /*autoDispose=*/true);
