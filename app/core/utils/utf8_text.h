#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-8 to text keeping every character. QString::fromUtf8 takes a U+FEFF at the very start
// for a byte-order mark and drops it, so a stored name or a file's cell that begins with one
// would lose it at every read; the marks in front are kept here and the rest converted as
// usual. The bytes are taken as valid UTF-8 (invalid ones convert as fromUtf8 converts them).
inline QString utf8Text(QByteArrayView utf8) {
    constexpr QByteArrayView kMark("\xEF\xBB\xBF");
    qsizetype marks = 0;
    while (utf8.sliced(marks * 3).startsWith(kMark)) ++marks;
    if (marks == 0) return QString::fromUtf8(utf8);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(utf8.sliced(marks * 3));
}

inline QString utf8Text(const char* utf8, qsizetype size) {
    return utf8Text(QByteArrayView(utf8, size));
}
