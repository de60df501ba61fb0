#include "core/sync/sync_answer_limits.h"

#include <algorithm>
#include <array>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

struct ScriptLimit {
    const char* script;
    SyncAnswerLimit limit;
};

constexpr qint64 kGiB = 1024 * kMiB;

// The snapshot carries every row of a business (the recovery answer holds one too): it is
// written to disk as it comes, never held, and its limit is only a safety bound far above
// any shop (200,000 sales take about 540 MB). A pull page at most the 400 changes asked for;
// images have the download's own limit.
constexpr std::array kLimits = {
    ScriptLimit{"export_business.php", {4 * kGiB, true}},
    ScriptLimit{"recover_business.php", {4 * kGiB, true}},
    ScriptLimit{"sync_pull.php", {8 * kMiB, true}},
    ScriptLimit{"download_asset.php", {16 * kMiB, false}},
};
constexpr SyncAnswerLimit kOtherScripts{2 * kMiB, true};
// An answer kept in memory whole (every one but a snapshot written to disk as it comes).
constexpr qint64 kLargestHeldAnswer = 16 * kMiB;

}  // namespace

SyncAnswerLimit syncAnswerLimit(const QString& script) {
    for (const ScriptLimit& entry : kLimits) {
        if (script == QLatin1String(entry.script)) return entry.limit;
    }
    return kOtherScripts;
}

qint64 syncHeldAnswerLimit(const QString& script) {
    return std::min(syncAnswerLimit(script).maxBytes, kLargestHeldAnswer);
}

QString syncScriptName(const QUrl& url) { return url.fileName(); }
