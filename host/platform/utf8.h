#pragma once

// UTF-8 checks and conversions shared by the platform implementations that cannot ask the system.

#include <cstddef>
#include <string>
#include <string_view>

// The most characters an argument or a converted text may have (the limit of a command line).
inline constexpr std::size_t kMaxWideTextLength = 32'767;

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// UTF-8 of a text of Unicode code points (wchar_t holding UTF-32, as on Linux); empty when a
// surrogate or a value past U+10FFFF appears. Counts at most kMaxWideTextLength characters.
std::string Utf8FromCodePoints(const wchar_t* text);
