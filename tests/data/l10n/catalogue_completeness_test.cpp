// Every language must give every key of the catalogue, and each template must show the same
// arguments as the English one. A language whose table is still empty is skipped.
#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <ostream>

#include "l10n/text_catalogue.h"
#include "l10n/text_key.h"
#include "l10n/text_table.h"
#include "support/text_tables.h"

namespace {

// The keys whose argument is always the same value and is written into every text instead.
QStringList expectedEnglishParameters(TextKey key) {
    // The declared list still names the fixed arguments, because callers go on passing them.
    // Taking them out here keeps the English check from reporting these four keys as mismatches. A
    // new key with a fixed value needs a case of its own.
    QStringList names = textKeyParameters(key);
    switch (key) {
        case TextKey::enterAtLeastDigits:
            names.removeAll(QStringLiteral("minimum"));
            break;
        case TextKey::pinEnteredProgress:
            names.removeAll(QStringLiteral("maximum"));
            break;
        case TextKey::stepOf:
            names.removeAll(QStringLiteral("total"));
            break;
        case TextKey::typeWordToConfirm:
            names.removeAll(QStringLiteral("word"));
            break;
        // Any other key is expected to show every argument it declares.
        default:
            break;
    }
    // The result is compared as a list with usedParameters(), which returns its names sorted.
    // Without this step a key declared as lines, items would not match {items}{lines}.
    names.sort();
    return names;
}

// Valid for an index below kTextKeyCount; the loops here rely on the keys being numbered from 0
// without gaps.
QString keyName(std::size_t i) { return QString::fromLatin1(textKeyName(static_cast<TextKey>(i))); }

// Missing keys and template mismatches against the English reference.
QStringList problemsAgainstEnglish(const TextCatalogue& language) {
    const TextCatalogue& english = TextCatalogue::of(kTextsEn);
    // Problems found while loading come first. An entry that could not be parsed is then listed a
    // second time as missing, because it left no template behind.
    QStringList problems = language.loadProblems();
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
        const auto key = static_cast<TextKey>(i);
        // ownTemplate gives null for a key the table lacks. Reading the key through text() would
        // hide the gap, since that answers in English.
        const TextTemplate* own = language.ownTemplate(key);
        const TextTemplate* reference = english.ownTemplate(key);
        // The branches are exclusive, so a key adds at most one problem here. Arguments are
        // compared by name only; their order in the sentence is free to differ between languages.
        // The check on `reference` skips keys English itself lacks, which the English test
        // reports.
        if (!own) {
            problems.append(QStringLiteral("missing %1").arg(keyName(i)));
        } else if (reference && own->usedParameters() != reference->usedParameters()) {
            problems.append(QStringLiteral("%1 shows {%2}, English shows {%3}")
                                .arg(keyName(i), own->usedParameters().join(QStringLiteral("}{")),
                                     reference->usedParameters().join(QStringLiteral("}{"))));
        } else if (isPlainTextKey(key) && own->literal().isEmpty()) {
            problems.append(QStringLiteral("%1 is empty").arg(keyName(i)));
        }
    }
    return problems;
}

// English is the reference for the other languages, so it is measured against the declared
// parameters instead of against another table.
TEST(CatalogueCompletenessTest, EnglishHasEveryKeyWithItsDeclaredParameters) {
    const TextCatalogue& english = TextCatalogue::of(kTextsEn);
    QStringList problems = english.loadProblems();
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
        const auto key = static_cast<TextKey>(i);
        const TextTemplate* own = english.ownTemplate(key);
        if (!own) {
            problems.append(QStringLiteral("missing %1").arg(keyName(i)));
        } else if (own->usedParameters() != expectedEnglishParameters(key)) {
            problems.append(QStringLiteral("%1 shows {%2}")
                                .arg(keyName(i), own->usedParameters().join(QStringLiteral("}{"))));
        } else if (isPlainTextKey(key) && own->literal().isEmpty()) {
            problems.append(QStringLiteral("%1 is empty").arg(keyName(i)));
        }
    }
    // All problems are gathered before this single check, so one failing run shows the complete
    // list.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // Every key has been found by now, so an equal count also rules out surplus or repeated rows.
    EXPECT_EQ(kTextsEn.count, kTextKeyCount);
}

TEST(CatalogueCompletenessTest, KeyListHoldsTheCatalogueKeysOnce) {
    // A plain key is read without arguments, so it must declare none; every other key
    // declares the arguments its templates show. The English table holds exactly these keys.
    QSet<QString> names;
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
        const QString name = keyName(i);
        const auto key = static_cast<TextKey>(i);
        // This holds in both directions: a plain key with a parameter fails, and so does a key
        // with no parameters that is not marked plain.
        EXPECT_EQ(isPlainTextKey(key), textKeyParameters(key).isEmpty()) << name.toStdString();
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        // The name must lead back to the same key, since table rows refer to their keys by name.
        EXPECT_EQ(textKeyFromName(textKeyName(static_cast<TextKey>(i))), static_cast<TextKey>(i));
    }
    // `delete` and `export` are C++ keywords and cannot be enumerators, hence the trailing
    // underscore in the code. The catalogue name goes without it, and the underscored spelling is
    // refused.
    EXPECT_EQ(textKeyFromName("delete"), TextKey::delete_);
    EXPECT_EQ(textKeyFromName("export"), TextKey::export_);
    EXPECT_FALSE(textKeyFromName("delete_").has_value());
    QSet<QString> english;
    forEachText(kTextsEn, [&](const QString& key, const QString&) { english.insert(key); });
    // Comparing sets finds keys missing on either side but not repeated rows, which collapse into
    // one. The count check on the English table covers those.
    EXPECT_EQ(english, names);
}

// Test parameter pairing a language code with its table. The pointer does not own the table, so
// the table must outlive the tests.
struct LanguageTable {
    const char* code;
    const TextTable* table;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of LanguageTable. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const LanguageTable& language, std::ostream* out) { *out << language.code; }

class LanguageCompletenessTest : public ::testing::TestWithParam<LanguageTable> {};

TEST_P(LanguageCompletenessTest, MatchesEnglishKeysAndArguments) {
    const LanguageTable& language = GetParam();
    // An empty table would otherwise report every key as missing. Once it holds even one row, the
    // full check applies.
    if (language.table->count == 0) {
        GTEST_SKIP() << language.code << " texts have not landed yet";
    }
    const QStringList problems = problemsAgainstEnglish(TextCatalogue::of(*language.table));
    EXPECT_TRUE(problems.isEmpty()) << language.code << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

// The code becomes part of the test name, so each must be unique and use only characters
// GoogleTest accepts there; a hyphen, as in "pt-BR", would be rejected.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageCompletenessTest,
                         ::testing::Values(LanguageTable{"ar", &kTextsAr},
                                           LanguageTable{"de", &kTextsDe},
                                           LanguageTable{"es", &kTextsEs},
                                           LanguageTable{"fr", &kTextsFr},
                                           LanguageTable{"pt", &kTextsPt}),
                         [](const auto& info) { return std::string(info.param.code); });

// The check itself must catch what it is there for.
TEST(CatalogueCompletenessTest, ReportsMissingExtraRepeatedAndMismatchedKeys) {
    static const TextEntry entries[] = {
        {"cartWithCount", "Panier ({count})"},
        {"cartWithCount", "again"},
        {"couldNotStart", "Démarrage impossible : {reason}"},
        {"orderLineAndItems", "{lines, plural, one{{count} ligne} other{{count} lignes}}"},
        {"noSuchKey", "x"},
        {"dashboard", ""},
    };
    static const TextTable table{entries, std::size(entries)};
    const QStringList problems = problemsAgainstEnglish(TextCatalogue::of(table));
    // A match at the start of a message is enough, so the expectations below need not repeat any
    // detail that follows.
    const auto has = [&](const char* text) {
        return problems.contains(QString::fromUtf8(text)) ||
               std::any_of(problems.begin(), problems.end(),
                           [&](const QString& p) { return p.startsWith(QString::fromUtf8(text)); });
    };
    EXPECT_TRUE(has("repeated key cartWithCount"));
    EXPECT_TRUE(has("unknown key noSuchKey"));
    // One bad row gives two reports: the unknown argument rejects the template, and the key then
    // counts as missing.
    EXPECT_TRUE(has("couldNotStart: unknown argument 'reason'"));
    EXPECT_TRUE(has("missing couldNotStart"));
    EXPECT_TRUE(has("missing addCategory"));
    EXPECT_TRUE(has("dashboard is empty"));
    // {count} inside a plural form stands for the number being chosen on, here `lines`, so it is
    // not listed as an argument. What the row really lacks is {items}.
    EXPECT_TRUE(has("orderLineAndItems shows {lines}, English shows {items}{lines}"));
    // A repeated key is reported as repeated, but it still has a template and so is not missing.
    EXPECT_FALSE(has("missing cartWithCount"));
}

}  // namespace
