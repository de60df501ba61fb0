// What holds across every Arabic and German text: the product name only where it belongs, the
// fixed example texts, Arabic's digits and punctuation, German's English words.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/l10n_ar_de/text_case.h"
#include "l10n/text_table.h"
#include "support/text_tables.h"

namespace {

// Scans the stored Arabic and German text tables directly, mostly through forEachText and textOf,
// so templates are seen before any argument is filled in. Some tests apply one rule to all entries
// of a table, others compare chosen keys with exact texts. Callbacks report the key on failure,
// because a single assertion serves the whole table. A new text is therefore checked as soon as it
// is in a table, and one that breaks a habit needs either a new wording or an entry in the lists
// kept here.
TEST(TextHabitsTest, ProductNameStandsInTheSameKeysInBothLanguages) {
    // The set is exact in both directions: a key that gains the product name must be added here,
    // and one that loses it must be taken out.
    const QSet<QString> productKeys = {"aboutTallymar",
                                       "anonymousUsageDescription",
                                       "chooseAppearanceDescription",
                                       "cloudSyncSetServerUrlFirst",
                                       "databaseDamaged",
                                       "languageArabicSelected",
                                       "languageEnglishSelected",
                                       "languageFrenchSelected",
                                       "languageGermanSelected",
                                       "languagePortugueseSelected",
                                       "languageSpanishSelected",
                                       "poweredByTallymar",
                                       "preferencesFileUnreadable",
                                       "preferencesStartedAnew",
                                       "printerTestStore",
                                       "welcomeToTallymar",
                                       "welcomeToTallymarRestaurant",
                                       "willUseDarkMode",
                                       "willUseLightMode"};
    for (const TextTable* table : {&kTextsAr, &kTextsDe}) {
        // Starts empty for each table, so one language cannot make up for a key missing in the
        // other.
        QSet<QString> withName;
        forEachText(*table, [&](const QString& key, const QString& text) {
            if (text.contains(QStringLiteral("Tallymar"))) withName.insert(key);
        });
        EXPECT_EQ(withName, productKeys);
        // Finding the name somewhere in the text is not enough for this key, which must also end
        // with the restaurant variant.
        EXPECT_TRUE(textOf(*table, "welcomeToTallymarRestaurant")
                        .endsWith(QStringLiteral("Tallymar Restaurant")));
    }
}

TEST(TextHabitsTest, FixedTextsAreUsedAsGiven) {
    // Each row carries its own table pointer, so a key may be listed for one language alone, as
    // the English-word rows are for German.
    const struct {
        const TextTable* table;
        const char* key;
        const char* text;
    } cases[] = {
        {&kTextsAr, "addCategory", "أضف فئة"},
        {&kTextsAr, "paymentMethods", "طرق الدفع"},
        {&kTextsAr, "splitPayment", "تقسيم الدفع"},
        {&kTextsAr, "pinMustBe4To8Digits", "يجب أن يتكون رقم التعريف الشخصي من 4 إلى 8 أرقام"},
        {&kTextsAr, "receiptNumberExample", "على سبيل المثال TM-T1-00025"},
        {&kTextsAr, "poweredByTallymar", "مدعوم من Tallymar"},
        {&kTextsAr, "aboutTallymar", "حول Tallymar"},
        {&kTextsDe, "addCategory", "Kategorie hinzufügen"},
        {&kTextsDe, "paymentMethods", "Zahlungsmethoden"},
        {&kTextsDe, "splitPayment", "Geteilte Zahlung"},
        {&kTextsDe, "pinMustBe4To8Digits", "Die PIN muss 4–8 Ziffern lang sein"},
        {&kTextsDe, "receiptNumberExample", "z.B. TM-T1-00025"},
        {&kTextsDe, "poweredByTallymar", "Unterstützt von Tallymar"},
        {&kTextsDe, "aboutTallymar", "Über Tallymar"},
        // German texts that are the English words themselves.
        {&kTextsDe, "administrator", "Administrator"},
        {&kTextsDe, "app", "App"},
        {&kTextsDe, "barcode", "Barcode"},
        {&kTextsDe, "dashboard", "Dashboard"},
        {&kTextsDe, "details", "Details"},
        {&kTextsDe, "expenseCategoryMarketing", "Marketing"},
        {&kTextsDe, "expenseCategoryTransport", "Transport"},
        {&kTextsDe, "manager", "Manager"},
        {&kTextsDe, "name", "Name"},
        {&kTextsDe, "receiptTemplateMinimal", "Minimal"},
        {&kTextsDe, "receiptTemplateModern", "Modern"},
        {&kTextsDe, "team", "Team"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(*c.table, c.key), QString::fromUtf8(c.text)) << c.key;
    }
}

TEST(TextHabitsTest, ArabicUsesAsciiDigitsArabicPunctuationAndNoDirectionMarks) {
    // Direction controls, Arabic-Indic and extended digits.
    const QRegularExpression forbidden(
        QStringLiteral("[\u200E\u200F\u061C\u202A-\u202E\u2066-"
                       "\u2069\u0660-\u0669\u06F0-\u06F9]"));
    const QRegularExpression latinPunctuation(QStringLiteral("[?,;]"));
    // Reduces a template to its words. From {count, plural, one{A} other{{count} B}} it strips the
    // opening, the branch heads, the inner placeholder and the closing braces, leaving A and B.
    // Without this the commas around "plural" would count as Latin punctuation and fail the check
    // below.
    const QRegularExpression syntax(QStringLiteral("\\{\\w+(, plural, )?|(one|other)\\{|\\}"));
    const QRegularExpression arabicLetter(QStringLiteral("[\u0621-\u064A]"));
    // Codes and numbers with no words.
    const QStringList notArabic = {"sku", "currencyCodeHint", "ten", "unexpectedError"};
    // The text is taken by value because the removal edits it in place.
    forEachText(kTextsAr, [&](const QString& key, QString text) {
        // The words alone, without the template's own syntax.
        text.remove(syntax);
        // Stands before the exemption below, so even the keys without Arabic words may not hold
        // direction marks or non-ASCII digits.
        EXPECT_FALSE(text.contains(forbidden)) << key.toStdString();
        // Leaves only the callback for this key; the scan goes on with the next one.
        if (notArabic.contains(key)) return;
        // Catches an entry left wholly in Latin letters.
        EXPECT_TRUE(text.contains(arabicLetter)) << key.toStdString();
        EXPECT_FALSE(text.contains(latinPunctuation)) << key.toStdString();
    });
    const auto ar = catalogueFor("ar");
    // Goes through the catalogues instead of the table, so a lookup that answered Arabic with the
    // English message would fail here.
    EXPECT_NE(ar->wipeDeviceMessage(), catalogueFor("en")->wipeDeviceMessage());
}

// Straight quotes are banned only in the stored text. An argument may still bring them in, as the
// unexpectedError row of the German template test does.
TEST(TextHabitsTest, GermanQuotesNamesTypographically) {
    forEachText(kTextsDe, [](const QString& key, const QString& text) {
        EXPECT_FALSE(text.contains(u'"')) << key.toStdString();
    });
}

}  // namespace
