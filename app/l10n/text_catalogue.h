#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <span>

#include "l10n/text_key.h"
#include "l10n/text_table.h"
#include "l10n/text_template.h"

// The texts of one language, parsed once from its table and indexed by key.
//
// A key that the table lacks or whose template does not parse is taken from the English
// catalogue, so nothing shows blank while a language is still being written. This path goes
// away once every language is complete; the completeness test fails on any such key.
class TextCatalogue {
public:
    // The catalogue of a table, made on first use and kept for the life of the program.
    static const TextCatalogue& of(const TextTable& table);

    // A plain text.
    QString text(TextKey key) const;

    // A text with parameters, arguments in positional order; `localeName` drives plural choices.
    QString format(TextKey key, std::span<const TextArg> args, QStringView localeName) const;

    // The template this table itself gives for `key`, or none.
    const TextTemplate* ownTemplate(TextKey key) const;

    // What went wrong reading the table: unknown or repeated keys, templates that do not parse.
    const QStringList& loadProblems() const { return problems_; }

    std::size_t entryCount() const { return entryCount_; }

    TextCatalogue(const TextTable& table, const TextCatalogue* fallback);

private:
    const TextTemplate* templateFor(TextKey key) const;

    std::array<std::optional<TextTemplate>, kTextKeyCount> templates_;
    std::array<QString, kPlainTextKeyCount> plainTexts_;
    const TextCatalogue* fallback_;
    QStringList problems_;
    std::size_t entryCount_;
};

// The keys whose one form spells out the number one ("1 selected") rather than showing the
// count: only a count of exactly 1 may use that form, whatever the language's plural category.
bool oneFormSpellsNumber(TextKey key);
