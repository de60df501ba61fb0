#pragma once

#include <QList>
#include <QString>
#include <optional>

// Code 128 in code set B: start B, the data (printable ASCII), the checksum, stop.
// Returns the widths in modules of alternating bars and spaces, starting with a bar,
// or none when a character is outside code set B.
std::optional<QList<int>> code128Modules(const QString& data);

// The symbol values (start, data, checksum, stop) of code128Modules.
std::optional<QList<int>> code128Symbols(const QString& data);

// The six (stop: seven) element widths of one symbol value, 0 to 106.
QList<int> code128Pattern(int value);
