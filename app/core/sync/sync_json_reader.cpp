/*
 * Runs the library's event parser over the bytes with SyncJsonBuilder as its handler; a parse that
 * stops early or throws gives a discarded value.
 */
#include "core/sync/sync_json_reader.h"

#include "core/sync/sync_json_builder.h"

SyncJson parseSyncJsonBytes(const QByteArray& utf8) {
    sync_json_detail::SyncJsonBuilder builder;
    const char* begin = utf8.constData();
    const char* end = begin + utf8.size();
    try {
        if (!SyncJson::sax_parse(begin, end, &builder))
            return SyncJson(SyncJson::value_t::discarded);
    } catch (const SyncJson::exception&) {
        return SyncJson(SyncJson::value_t::discarded);
    }
    return builder.take();
}
