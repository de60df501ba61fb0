#include "core/sync/sync_answer_limits.h"

#include <array>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

struct ScriptLimit {
    const char* script;
    SyncAnswerLimit limit;
};

// The snapshot carries every row of a business (the recovery answer holds one too); a pull
// page at most the 400 changes asked for; images have the download's own limit.
constexpr std::array kLimits = {
    ScriptLimit{"export_business.php", {64 * kMiB, true}},
    ScriptLimit{"recover_business.php", {64 * kMiB, true}},
    ScriptLimit{"sync_pull.php", {8 * kMiB, true}},
    ScriptLimit{"download_asset.php", {16 * kMiB, false}},
};
constexpr SyncAnswerLimit kOtherScripts{2 * kMiB, true};

}  // namespace

SyncAnswerLimit syncAnswerLimit(const QString& script) {
    for (const ScriptLimit& entry : kLimits) {
        if (script == QLatin1String(entry.script)) return entry.limit;
    }
    return kOtherScripts;
}

QString syncScriptName(const QUrl& url) { return url.fileName(); }
