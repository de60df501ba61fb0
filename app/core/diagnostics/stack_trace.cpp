/*
 * Turns the calling thread's stack into text through execinfo where that header exists, and yields
 * an empty string elsewhere.
 */
#include "stack_trace.h"

#include <QStringList>
#include <cstdlib>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define TALLYMAR_HAS_EXECINFO 1
#endif

QString currentStackTrace(int skip) {
#ifdef TALLYMAR_HAS_EXECINFO
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    char** symbols = ::backtrace_symbols(frames, count);
    if (symbols == nullptr) return {};
    QStringList lines;
    // Frame 0 is this function.
    for (int i = 1 + skip; i < count; ++i) lines.append(QString::fromLocal8Bit(symbols[i]));
    // The strings sit in one malloc'd block, so this single free releases them all.
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#else
    (void)skip;
    return {};
#endif
}
