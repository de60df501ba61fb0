// Which plural form Arabic and German choose, count by count. Both take the "one" form for
// exactly 1 and the "other" form for every other count, 0 and Arabic's dual and paucal counts
// included.
#include <gtest/gtest.h>

#include "data/l10n_ar_de/text_case.h"

namespace {

// Runs tables of TextCase rows against one catalogue for each language. catalogueFor turns a
// regional tag into a catalogue, the locale name is checked first, and then each row's lambda
// calls one text method with fixed counts. The returned QString is compared whole with the row's
// UTF-8 literal, so the chosen form, the digits and the word order are all checked at once. The
// two tests share no state, and a row needs nothing from the rows before it, so rows can be added
// or moved freely.
TEST(ArabicPluralTest, OnlyOneTakesTheOneForm) {
    // A regional tag is used on purpose here: the next check shows that ar-EG ends at the
    // catalogue named plain "ar".
    const auto ar = catalogueFor("ar-EG");
    // An ASSERT rather than an EXPECT, because with the wrong language loaded the rows below would
    // fail one after another and hide the single cause.
    ASSERT_EQ(ar->localeName(), QStringLiteral("ar"));
    // The entriesCount rows 0, 1, 2, 3, 11 and 100 land in the six CLDR plural categories of
    // Arabic (zero, one, two, few, many, other), so a switch to the full CLDR rule would show up
    // here. In orderLineAndItems each count picks its own form: (1, 3) spells out the line and
    // counts the items, (2, 1) does the reverse.
    const TextCase cases[] = {
        // The one forms spell the number as a word and carry no digit.
        {"entriesCount 1", [](auto& t) { return t.entriesCount(1); }, "إدخال واحد"},
        {"entriesCount 0", [](auto& t) { return t.entriesCount(0); }, "0 إدخالات"},
        {"entriesCount 2", [](auto& t) { return t.entriesCount(2); }, "2 إدخالات"},
        {"entriesCount 3", [](auto& t) { return t.entriesCount(3); }, "3 إدخالات"},
        {"entriesCount 11", [](auto& t) { return t.entriesCount(11); }, "11 إدخالات"},
        {"entriesCount 100", [](auto& t) { return t.entriesCount(100); }, "100 إدخالات"},
        {"itemsSelected 1", [](auto& t) { return t.itemsSelected(1); }, "تم اختيار عنصر واحد"},
        {"itemsSelected 0", [](auto& t) { return t.itemsSelected(0); }, "تم اختيار 0 عناصر"},
        {"itemsSelected 5", [](auto& t) { return t.itemsSelected(5); }, "تم اختيار 5 عناصر"},
        {"productsSelected 1", [](auto& t) { return t.productsSelected(1); },
         "تم اختيار منتج واحد"},
        {"productsSelected 2", [](auto& t) { return t.productsSelected(2); }, "تم اختيار 2 منتجات"},
        {"generatedWithLinesCount 1",
         [](auto& t) { return t.generatedWithLinesCount(1, QStringLiteral("2024-05-01 10:00")); },
         "تم الإنشاء 2024-05-01 10:00 | سطر واحد"},
        {"generatedWithLinesCount 0",
         [](auto& t) { return t.generatedWithLinesCount(0, QStringLiteral("now")); },
         "تم الإنشاء now | 0 أسطر"},
        // One text for every count.
        {"addSelectedItems 1", [](auto& t) { return t.addSelectedItems(1); }, "إضافة 1 عناصر"},
        {"addSelectedItems 3", [](auto& t) { return t.addSelectedItems(3); }, "إضافة 3 عناصر"},
        {"addSelectedItems 0", [](auto& t) { return t.addSelectedItems(0); }, "إضافة 0 عناصر"},
        // Texts with two counts or a word after the number.
        {"itemCountLabel 1", [](auto& t) { return t.itemCountLabel(1); }, "عنصر واحد"},
        {"itemCountLabel 0", [](auto& t) { return t.itemCountLabel(0); }, "0 عناصر"},
        {"itemCountLabel 2", [](auto& t) { return t.itemCountLabel(2); }, "2 عناصر"},
        {"matchingRecords 1", [](auto& t) { return t.matchingRecords(1); }, "سجل مطابق واحد"},
        {"matchingRecords 0", [](auto& t) { return t.matchingRecords(0); }, "0 سجلات مطابقة"},
        {"matchingRecords 11", [](auto& t) { return t.matchingRecords(11); }, "11 سجلات مطابقة"},
        {"orderLineAndItems 1 3", [](auto& t) { return t.orderLineAndItems(1, 3); },
         "سطر واحد · 3 عناصر"},
        {"orderLineAndItems 2 1", [](auto& t) { return t.orderLineAndItems(2, 1); },
         "2 أسطر · عنصر واحد"},
        {"orderLineAndItems 0 0", [](auto& t) { return t.orderLineAndItems(0, 0); },
         "0 أسطر · 0 عناصر"},
    };
    for (const TextCase& c : cases) {
        // The literal is decoded with fromUtf8 because expected is a plain char pointer. The row
        // name is streamed since all rows fail on this same line, and EXPECT lets the remaining
        // rows still run.
        EXPECT_EQ(c.call(*ar), QString::fromUtf8(c.expected)) << c.name;
    }
}

// German keeps the digit in its one form, "1 Eintrag", where Arabic replaces it with a word.
TEST(GermanPluralTest, OnlyOneTakesTheOneForm) {
    const auto de = catalogueFor("de-AT");
    ASSERT_EQ(de->localeName(), QStringLiteral("de"));
    // Rows such as itemCountLabel and itemsSelected read the same in both forms, so they only fix
    // the wording. The choice of form is proved by texts that change: matchingRecords goes from
    // "übereinstimmender Datensatz" at 1 to "übereinstimmende Datensätze" at 0, with both
    // adjective and noun inflected.
    const TextCase cases[] = {
        {"addSelectedItems 1", [](auto& t) { return t.addSelectedItems(1); },
         "1 Artikel hinzufügen"},
        {"addSelectedItems 0", [](auto& t) { return t.addSelectedItems(0); },
         "0 Artikel hinzufügen"},
        {"addSelectedItems 3", [](auto& t) { return t.addSelectedItems(3); },
         "3 Artikel hinzufügen"},
        {"entriesCount 1", [](auto& t) { return t.entriesCount(1); }, "1 Eintrag"},
        {"entriesCount 0", [](auto& t) { return t.entriesCount(0); }, "0 Einträge"},
        {"entriesCount 2", [](auto& t) { return t.entriesCount(2); }, "2 Einträge"},
        {"itemsSelected 1", [](auto& t) { return t.itemsSelected(1); }, "1 ausgewählt"},
        {"itemsSelected 4", [](auto& t) { return t.itemsSelected(4); }, "4 ausgewählt"},
        {"productsSelected 1", [](auto& t) { return t.productsSelected(1); },
         "1 Produkt ausgewählt"},
        {"productsSelected 2", [](auto& t) { return t.productsSelected(2); },
         "2 Produkte ausgewählt"},
        {"generatedWithLinesCount 1",
         [](auto& t) { return t.generatedWithLinesCount(1, QStringLiteral("01.05.2024")); },
         "Erstellt am 01.05.2024 | 1 Zeile"},
        {"generatedWithLinesCount 0",
         [](auto& t) { return t.generatedWithLinesCount(0, QStringLiteral("jetzt")); },
         "Erstellt am jetzt | 0 Zeilen"},
        // The same word for both forms.
        {"itemCountLabel 1", [](auto& t) { return t.itemCountLabel(1); }, "1 Artikel"},
        {"itemCountLabel 3", [](auto& t) { return t.itemCountLabel(3); }, "3 Artikel"},
        {"matchingRecords 1", [](auto& t) { return t.matchingRecords(1); },
         "1 übereinstimmender Datensatz"},
        {"matchingRecords 0", [](auto& t) { return t.matchingRecords(0); },
         "0 übereinstimmende Datensätze"},
        // Only the number of lines chooses a form.
        {"orderLineAndItems 1 3", [](auto& t) { return t.orderLineAndItems(1, 3); },
         "1 Zeile · 3 Artikel"},
        {"orderLineAndItems 2 1", [](auto& t) { return t.orderLineAndItems(2, 1); },
         "2 Zeilen · 1 Artikel"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.call(*de), QString::fromUtf8(c.expected)) << c.name;
    }
}

}  // namespace
