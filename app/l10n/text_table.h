#pragma once

#include <cstddef>

// One language's texts as data: key -> template (UTF-8).
// Template syntax (a small subset of ICU message format; the texts never contain braces):
//   {name}                                      the argument "name", as its text form
//   {count, plural, one{...} other{...}}        a plural choice on the whole number "count";
//                                               inside a form, {count} stands for the number
// Argument names are the English catalogue's parameter names for every language.
struct TextEntry {
    const char* key;
    const char* text;
};

struct TextTable {
    const TextEntry* entries;
    std::size_t count;
};

// The six catalogues, one file each (app_localizations_<code>_texts.cpp).
extern const TextTable kTextsAr;
extern const TextTable kTextsDe;
extern const TextTable kTextsEn;
extern const TextTable kTextsEs;
extern const TextTable kTextsFr;
extern const TextTable kTextsPt;
