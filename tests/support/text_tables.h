#pragma once

#include <QByteArray>
#include <QString>

#include "l10n/text_table.h"

// Scans one language's table of texts as it is written, keys as given.

// The text of the key, or "<missing>".
inline QString textOf(const TextTable& table, const char* key) {
    for (std::size_t i = 0; i < table.count; ++i) {
        if (qstrcmp(table.entries[i].key, key) == 0)
            return QString::fromUtf8(table.entries[i].text);
    }
    return QStringLiteral("<missing>");
}

// Calls visit(key, text) for every entry, in table order.
template <class F>
void forEachText(const TextTable& table, F visit) {
    for (std::size_t i = 0; i < table.count; ++i) {
        visit(QString::fromLatin1(table.entries[i].key), QString::fromUtf8(table.entries[i].text));
    }
}
