#include "core/providers/table_changes_provider.h"

#include <atomic>
#include <memory>

#include "core/providers/database_provider.h"

const TableChangesFamily tableChangesProvider(
    QStringLiteral("tableChangesProvider"),
    [](Ref& ref, const QString& table) {
        auto changes = std::make_shared<std::atomic<int64_t>>(0);
        // The watched "query" runs on the worker after each announced change and reads
        // nothing.
        return ref.watch(databaseProvider)->watch({table}, [changes](DbSession&) {
            return changes->fetch_add(1) + 1;
        });
    },
    /*autoDispose=*/true);
