#pragma once

#include <QByteArray>

#include "core/sync/sync_json.h"

// The answer parsed straight from its UTF-8 bytes, as parseSyncJson gives it: a discarded
// value (is_discarded()) for malformed text and for text nested deeper than
// kSyncJsonMaxDepth. For the answers that carry hundreds of rows (a pull page): it reads
// the bytes once and makes each object at its full size.
SyncJson parseSyncJsonBytes(const QByteArray& utf8);
