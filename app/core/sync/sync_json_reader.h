#pragma once

#include <QByteArray>

#include "core/sync/sync_json.h"

// The answer parsed straight from its UTF-8 bytes, as parseSyncJson gives it: a discarded
// value (is_discarded()) for malformed text and for text nested deeper than
// kSyncJsonMaxDepth. Each object is built once at its full size, which a page of hundreds
// of rows needs: growing every row's object key by key costs more than reading it.
SyncJson parseSyncJsonBytes(const QByteArray& utf8);
