// The template engine and the plural choice, with small tables of their own.
#include <gtest/gtest.h>

#include <limits>

#include "l10n/plural_rules.h"
#include "l10n/text_catalogue.h"
#include "l10n/text_template.h"

namespace {

TEST(TextTemplateTest, RefusesMalformedTemplates) {
    // Both names the samples use correctly are declared here, so each sample fails for the flaw
    // noted beside it and not for an undeclared `count` or `name`.
    const QStringList params{QStringLiteral("count"), QStringLiteral("name")};
    const char* bad[] = {
        "Hello {nom}",                           // unknown argument
        "Hello {name",                           // unclosed
        "Hello name}",                           // stray closing brace
        "{}",                                    // no name
        "{count, plural, one{1 item}}",          // no other form
        "{count, plural, other{x} other{y}}",    // repeated form
        "{count, plural, few{x} other{y}}",      // form the catalogue never uses
        "{count, select, one{x} other{y}}",      // not a plural
        "{count, plural, one{{nom}} other{y}}",  // unknown argument inside a form
    };
    for (const char* source : bad) {
        QString error;
        // A refused template must give both signals: an empty result and a message. The message is
        // what makes a broken table row traceable.
        EXPECT_FALSE(TextTemplate::parse(QString::fromUtf8(source), params, &error)) << source;
        EXPECT_FALSE(error.isEmpty()) << source;
    }
}

// A form may be empty: "{lines, plural, one{} other{s}}!" with lines = 1 picks the empty form and
// leaves only "!". Spaces around the names and keywords of a plural are ignored, while text inside
// a form is kept.
TEST(TextTemplateTest, FormatsArgumentsAndNestedPluralForms) {
    const QStringList params{QStringLiteral("lines"), QStringLiteral("items")};
    // The caller passes in the test for the one form, so the template itself knows nothing about
    // languages.
    const auto exactlyOne = [](qint64 n) { return n == 1; };
    const struct {
        const char* source;
        qint64 lines;
        const char* expected;
    } cases[] = {
        {"{lines, plural, one{{lines} line} other{{lines} lines}} · {items} items", 1,
         "1 line · 9 items"},
        {"{lines, plural, one{{lines} line} other{{lines} lines}} · {items} items", 2,
         "2 lines · 9 items"},
        // Inside a form, {count} stands for the number being chosen on.
        {"{ lines , plural , one {{count} ligne} other {{count} lignes} }", 3, "3 lignes"},
        {"{lines, plural, one{} other{s}}!", 1, "!"},
        {"", 1, ""},
    };
    for (const auto& c : cases) {
        const auto parsed = TextTemplate::parse(QString::fromUtf8(c.source), params);
        // The result is dereferenced below, so a failed parse must end the test here.
        ASSERT_TRUE(parsed) << c.source;
        // Arguments are matched by position and must follow the order of `params`: lines first,
        // then items, which is 9 in every case.
        const TextArg args[] = {TextArg(c.lines), TextArg(qint64{9})};
        EXPECT_EQ(parsed->format(args, exactlyOne), QString::fromUtf8(c.expected)) << c.source;
    }
    const auto parsed =
        TextTemplate::parse(QStringLiteral("{lines, plural, one{x} other{y}} {items}"), params);
    // The template uses `lines` first, yet `items` leads the result: the names come back sorted,
    // and each appears once.
    EXPECT_EQ(parsed->usedParameters(),
              (QStringList{QStringLiteral("items"), QStringLiteral("lines")}));
}

// Spanish and French use `many` for non-zero multiples of a million. Arabic looks at the last two
// digits above 2: 103 leaves 3 and is `few`, 99 is `many`, and 100 leaves 0 and is `other`. The
// sign is ignored, so -1 in English is `one`. A language without a rule, such as "it", gets
// `other` even for 1. The smallest qint64 has no positive counterpart in that type, so its
// magnitude has to be taken unsigned; it ends in 08, which makes it `few`.
TEST(PluralRulesTest, CategoriesOfWholeNumbers) {
    using C = PluralCategory;
    const struct {
        const char* locale;
        qint64 count;
        PluralCategory expected;
    } cases[] = {
        {"en", 0, C::other},
        {"en", 1, C::one},
        {"en", 2, C::other},
        {"de", 1, C::one},
        {"de", 0, C::other},
        {"es", 1, C::one},
        {"es", 0, C::other},
        {"es", 1000000, C::many},
        {"fr", 0, C::one},
        {"fr", 1, C::one},
        {"fr", 2, C::other},
        {"fr", 2000000, C::many},
        {"pt", 0, C::one},
        {"pt", 1, C::one},
        {"pt", 2, C::other},
        {"ar", 0, C::zero},
        {"ar", 1, C::one},
        {"ar", 2, C::two},
        {"ar", 3, C::few},
        {"ar", 10, C::few},
        {"ar", 11, C::many},
        {"ar", 99, C::many},
        {"ar", 100, C::other},
        {"ar", 103, C::few},
        {"en", -1, C::one},
        {"it", 1, C::other},
        {"ar", std::numeric_limits<qint64>::min(), C::few},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pluralCategory(QString::fromLatin1(c.locale), c.count), c.expected)
            << c.locale << " " << c.count;
    }
}

// `spelled` says that the one form writes the digit itself, as in "1 item". Such a form fits only
// the number 1. French 0 is in the `one` category, so it takes the form when the count is shown,
// but not when it would read "1". For the same reason English -1 is refused although its category
// is `one`. Arabic 0 and 2 have categories of their own and take the other form.
TEST(PluralRulesTest, OneFormForExactlyOneOrTheOneCategory) {
    const struct {
        const char* locale;
        qint64 count;
        bool spelled;
        bool expected;
    } cases[] = {
        {"fr", 0, false, true},  // French 0 shows its count in the one form
        {"pt", 0, false, true},  {"fr", 0, true, false},  // but never in a form that spells "1"
        {"pt", 0, true, false},  {"ar", 1, true, true},   {"ar", 2, false, false},
        {"ar", 0, false, false}, {"de", 1, false, true},  {"es", 0, false, false},
        {"fr", 2, false, false}, {"en", -1, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(takesOnePluralForm(QString::fromLatin1(c.locale), c.count, c.spelled), c.expected)
            << c.locale << " " << c.count << " " << c.spelled;
    }
}

// A catalogue applies the per-key rule: the five keys whose one form spells the number keep
// 0 in their other form, the others follow the language's categories.
TEST(TextCatalogueTest, FrenchZeroTakesTheOneFormOnlyWhereItShowsTheCount) {
    static const TextEntry entries[] = {
        {"itemCountLabel", "{count} {count, plural, one{article} other{articles}}"},
        {"entriesCount", "{count, plural, one{1 entrée} other{{count} entrées}}"},
        {"matchingRecords", "{count} enregistrement{count, plural, one{} other{s}}"},
    };
    static const TextTable table{entries, std::size(entries)};
    const TextCatalogue& catalogue = TextCatalogue::of(table);
    EXPECT_TRUE(catalogue.loadProblems().isEmpty());
    // The language is passed with each call because the table holds only its entries and their
    // number.
    const auto format = [&](TextKey key, qint64 n) {
        const TextArg args[] = {TextArg(n)};
        return catalogue.format(key, args, u"fr");
    };
    EXPECT_EQ(format(TextKey::itemCountLabel, 0), QStringLiteral("0 article"));
    EXPECT_EQ(format(TextKey::itemCountLabel, 2), QStringLiteral("2 articles"));
    // The one form here reads "1 entrée", so French 0 has to go to the other form; following the
    // category alone would print "1 entrée" for nothing at all.
    EXPECT_EQ(format(TextKey::entriesCount, 0), QString::fromUtf8("0 entrées"));
    EXPECT_EQ(format(TextKey::entriesCount, 1), QString::fromUtf8("1 entrée"));
    // The one form is empty and the count stands outside the plural, so 0 simply loses the final
    // "s".
    EXPECT_EQ(format(TextKey::matchingRecords, 0), QStringLiteral("0 enregistrement"));
    // Keys the table does not have come from English.
    EXPECT_EQ(catalogue.text(TextKey::dashboard), QStringLiteral("Dashboard"));
    const TextArg count[] = {TextArg(qint64{3})};
    // The fallback still fills in the caller's argument, giving "Cart (3)" and not a bare
    // template.
    EXPECT_EQ(catalogue.format(TextKey::cartWithCount, count, u"fr"), QStringLiteral("Cart (3)"));
}

// A bad row does not stop the catalogue from loading. It adds a problem, and its key is then
// treated as if the table did not have it.
TEST(TextCatalogueTest, BrokenEntriesAreReportedAndAnsweredInEnglish) {
    static const TextEntry entries[] = {
        {"couldNotStart", "Kaputt: {fehler}"},
        {"dashboard", "Tableau {de} bord"},  // a plain text cannot take arguments
    };
    static const TextTable table{entries, std::size(entries)};
    const TextCatalogue& catalogue = TextCatalogue::of(table);
    EXPECT_EQ(catalogue.loadProblems().size(), 2);
    const TextArg error[] = {TextArg(QStringLiteral("disk full"))};
    // The locale passed is German, but the German template was rejected, so the English one is
    // filled with the same argument.
    EXPECT_EQ(catalogue.format(TextKey::couldNotStart, error, u"de"),
              QStringLiteral("Could not start: disk full"));
    EXPECT_EQ(catalogue.text(TextKey::dashboard), QStringLiteral("Dashboard"));
}

}  // namespace
