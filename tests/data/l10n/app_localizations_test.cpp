// Language lookup and resolution, and the English texts as callers see them.
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <functional>

#include "l10n/app_localizations_en.h"

namespace {

// Each row goes through three entry points that must agree: isSupported, lookupAppLocalizations
// and the delegate's load. The territory is ignored, so "pt-BR" and plain "pt" both end at the
// catalogue that calls itself "pt", and "en_US" with an underscore is read like "en-GB" with a
// hyphen.
TEST(LookupAppLocalizationsTest, ResolvesByLanguageCodeAlone) {
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {{"en", "en"},    {"en-GB", "en"}, {"en_US", "en"}, {"pt-BR", "pt"}, {"pt", "pt"},
                 {"de-AT", "de"}, {"ar-EG", "ar"}, {"es-MX", "es"}, {"fr-CA", "fr"}};
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_TRUE(AppLocalizations::delegate().isSupported(locale)) << c.locale;
        // localeName() is compared with the bare language code, so a catalogue that echoed the
        // requested "de-AT" instead of "de" would fail here.
        EXPECT_EQ(lookupAppLocalizations(locale)->localeName(), QLatin1String(c.expected))
            << c.locale;
        EXPECT_EQ(AppLocalizations::delegate().load(locale)->localeName(),
                  QLatin1String(c.expected));
    }
}

// An unsupported language is refused with an exception, not answered with a substitute. Choosing a
// fallback is the job of resolveAppLocale, which has to run before the lookup.
TEST(LookupAppLocalizationsTest, RefusesAnUnsupportedLanguageNamingIt) {
    const QLocale italian(QStringLiteral("it"));
    EXPECT_FALSE(AppLocalizations::delegate().isSupported(italian));
    // The C locale has no catalogue of its own, so the delegate refuses it, although
    // resolveAppLocale turns the same locale into English.
    EXPECT_FALSE(AppLocalizations::delegate().isSupported(QLocale::c()));
    // A try block is used instead of EXPECT_THROW because the message is checked too. If the
    // lookup returns normally, FAIL() ends the test; an exception of another type is not caught
    // here and GoogleTest reports it as a failure.
    try {
        lookupAppLocalizations(italian);
        FAIL() << "Italian was accepted";
    } catch (const UnsupportedLocaleError& error) {
        // The whole message is compared, including the quoted code "it", so any change to its
        // wording has to be made here as well.
        EXPECT_EQ(error.displayText(),
                  QStringLiteral(
                      "AppLocalizations.delegate failed to load unsupported locale \"it\". This "
                      "is likely an issue with the localizations generation tool. Please file an "
                      "issue with a reproducible sample app and the localizations generation "
                      "configuration that was used."));
    }
}

// The order is part of the contract: the first entry is the language used when nothing on the
// device is supported. Putting another language ahead of "ar" would change what resolveAppLocale
// returns for a device set to Italian only.
TEST(LookupAppLocalizationsTest, SupportedLocalesAreTheSixLanguagesInOrder) {
    QStringList codes;
    for (const QLocale& locale : AppLocalizations::supportedLocales()) {
        codes.append(QLocale::languageToCode(locale.language()));
    }
    // Joining the codes lets one comparison catch a missing, an added and a moved language.
    EXPECT_EQ(codes.join(QLatin1Char(',')), QStringLiteral("ar,de,en,es,fr,pt"));
    EXPECT_FALSE(AppLocalizations::delegate().shouldReload(AppLocalizations::delegate()));
}

// The app's own choice wins, then the device list is read from front to back, then Arabic is the
// last resort. For {it, fr-CA, de} Italian is skipped and French wins because it stands before
// German. The C locale counts as a match for English at its own position: {C, fr} gives "en"
// without reaching French, and {it, C} gives "en" after skipping Italian.
TEST(ResolveAppLocaleTest, PrefersTheAppLocaleThenTheFirstSupportedDeviceLanguage) {
    // QLocale falls back to the C locale for a name it cannot parse, which is how "POSIX" becomes
    // a C case. A mistyped name in this table would therefore quietly test the C rule instead of
    // the intended language.
    const auto loc = [](const char* name) { return QLocale(QString::fromLatin1(name)); };
    const struct {
        // An empty optional means the app has made no choice, so the device list decides. A set
        // value wins even over a supported device language, as in the row with "de" against "fr".
        std::optional<QLocale> appLocale;
        QList<QLocale> device;
        const char* expected;
    } cases[] = {
        {std::nullopt, {loc("it")}, "ar"},  // nothing supported: the first supported locale
        {std::nullopt, {}, "ar"},
        {std::nullopt, {loc("it"), loc("fr-CA"), loc("de")}, "fr"},
        {std::nullopt, {loc("en-GB")}, "en"},
        // LANG=C.UTF-8 or POSIX: untranslated texts, English, never the Arabic fallback.
        {std::nullopt, {loc("C")}, "en"},
        {std::nullopt, {loc("POSIX")}, "en"},
        {std::nullopt, {QLocale::c(), loc("fr")}, "en"},
        {std::nullopt, {loc("it"), loc("C")}, "en"},
        {loc("de"), {loc("fr")}, "de"},
        {loc("pt"), {}, "pt"},
    };
    for (const auto& c : cases) {
        // Only the language is compared, so it makes no difference whether the result carries a
        // territory.
        EXPECT_EQ(QLocale::languageToCode(resolveAppLocale(c.appLocale, c.device).language()),
                  QLatin1String(c.expected));
    }
}

// One row of the English table. Holding the call as a std::function lets methods with different
// parameter lists share a single table, since each lambda supplies its own arguments.
struct EnglishCase {
    const char* name;
    // The catalogue arrives as a const AppLocalizations&, so the `auto&` lambdas reach the texts
    // through the general interface, not through the English class.
    std::function<QString(const AppLocalizations&)> call;
    QString expected;
};

// The numbers are picked to expose the rule behind each text. Zero takes the plural form in
// English ("0 entries"), and orderLineAndItems bends only the word for lines, so (1, 1) reads "1
// line · 1 items". Some arguments are accepted but not shown: pinEnteredProgress(5, 6) still says
// "of 8 digits". The order of arguments can differ from the order in the sentence:
// importCompleted(3, 2, 1) shows its third argument as updated and its second as skipped.
TEST(EnglishTextsTest, JoinArgumentsAndChoosePluralsAsWritten) {
    // The English catalogue is built directly, so these checks do not depend on the lookup or on
    // the locale of the machine running them.
    const AppLocalizationsEn en;
    const EnglishCase cases[] = {
        {"itemsSelected 1", [](auto& t) { return t.itemsSelected(1); }, "1 selected"},
        {"itemsSelected 0", [](auto& t) { return t.itemsSelected(0); }, "0 selected"},
        {"itemsSelected 4", [](auto& t) { return t.itemsSelected(4); }, "4 selected"},
        {"matchingRecords 1", [](auto& t) { return t.matchingRecords(1); }, "1 matching record"},
        {"matchingRecords 0", [](auto& t) { return t.matchingRecords(0); }, "0 matching records"},
        {"matchingRecords 3", [](auto& t) { return t.matchingRecords(3); }, "3 matching records"},
        {"orderLineAndItems 1 1", [](auto& t) { return t.orderLineAndItems(1, 1); },
         "1 line · 1 items"},
        {"orderLineAndItems 2 1", [](auto& t) { return t.orderLineAndItems(2, 1); },
         "2 lines · 1 items"},
        {"addSelectedItems 1", [](auto& t) { return t.addSelectedItems(1); }, "Add 1 item"},
        {"addSelectedItems 3", [](auto& t) { return t.addSelectedItems(3); }, "Add 3 items"},
        {"itemCountLabel 1", [](auto& t) { return t.itemCountLabel(1); }, "1 item"},
        {"itemCountLabel 5", [](auto& t) { return t.itemCountLabel(5); }, "5 items"},
        {"productsSelected 2", [](auto& t) { return t.productsSelected(2); },
         "2 products selected"},
        {"entriesCount 0", [](auto& t) { return t.entriesCount(0); }, "0 entries"},
        {"entriesCount 1", [](auto& t) { return t.entriesCount(1); }, "1 entry"},
        {"generatedWithLinesCount 1",
         [](auto& t) { return t.generatedWithLinesCount(1, QStringLiteral("2024-05-01 10:00")); },
         "Generated 2024-05-01 10:00 | 1 line"},
        {"generatedWithLinesCount 0",
         [](auto& t) { return t.generatedWithLinesCount(0, QStringLiteral("now")); },
         "Generated now | 0 lines"},
        {"restoreComplete 0", [](auto& t) { return t.restoreComplete(0); },
         "Restore complete: 0 records imported"},
        // Whole numbers: plain digits, no grouping, a leading minus.
        {"cartWithCount", [](auto& t) { return t.cartWithCount(12345); }, "Cart (12345)"},
        {"quantityUnits", [](auto& t) { return t.quantityUnits(-2); }, "-2 units"},
        {"stockCount", [](auto& t) { return t.stockCount(1234567890123LL); },
         "Stock 1234567890123"},
        // The arguments whose value is written into the text.
        {"pinEnteredProgress", [](auto& t) { return t.pinEnteredProgress(3, 8); },
         "PIN entered: 3 of 8 digits"},
        {"pinEnteredProgress other maximum", [](auto& t) { return t.pinEnteredProgress(5, 6); },
         "PIN entered: 5 of 8 digits"},
        {"enterAtLeastDigits", [](auto& t) { return t.enterAtLeastDigits(6); },
         "Enter at least 4 digits"},
        {"stepOf", [](auto& t) { return t.stepOf(2, 7); }, "Step 2 of 4"},
        {"typeWordToConfirm", [](auto& t) { return t.typeWordToConfirm(QStringLiteral("x")); },
         "Type DELETE to confirm"},
        // Arguments in their places, in the English order.
        {"importCompleted", [](auto& t) { return t.importCompleted(3, 2, 1); },
         "Import complete: 3 created, 1 updated, 2 skipped."},
        {"notEnoughStockForProduct",
         [](auto& t) { return t.notEnoughStockForProduct(QStringLiteral("Tea"), 2, 3); },
         "Not enough stock for \"Tea\" (2 available, 3 in cart). Reduce quantity or remove the "
         "line."},
        {"printFailedWithCode",
         [](auto& t) {
             // The two values differ so that swapping them would show: the first belongs in the
             // parentheses and the second after the colon.
             return t.printFailedWithCode(QStringLiteral("E42"), QStringLiteral("No paper"));
         },
         "Print failed (E42): No paper"},
        {"productIdLabel value", [](auto& t) { return t.productIdLabel(QVariant(17)); },
         "Product #17"},
        {"saleIdLabel", [](auto& t) { return t.saleIdLabel(QStringLiteral("TM-T1-00025")); },
         "Sale #TM-T1-00025"},
        {"refundSaleQuestion", [](auto& t) { return t.refundSaleQuestion(QStringLiteral("7")); },
         "Refund sale #7?"},
        {"marginIsPositive", [](auto& t) { return t.marginIsPositive(QStringLiteral("12.5")); },
         "Margin is positive at 12.5%."},
        {"removeExpenseConfirmation",
         [](auto& t) {
             // The amount comes in as finished text with its currency sign, and the sentence shows
             // it unchanged.
             return t.removeExpenseConfirmation(QStringLiteral("Rent"), QStringLiteral("$10.00"));
         },
         "Remove the Rent expense of $10.00?"},
        // Arguments are inserted as they are: nothing escaped, trimmed or read as a template.
        {"unexpectedError empty", [](auto& t) { return t.unexpectedError(QString()); }, ""},
        {"unexpectedError braces",
         [](auto& t) { return t.unexpectedError(QStringLiteral(" {count} \"x\" ")); },
         " {count} \"x\" "},
        // Typography the texts carry.
        {"creditSaleForCustomer",
         [](auto& t) { return t.creditSaleForCustomer(QStringLiteral("Ana")); },
         QString::fromUtf8("Credit sale \u2014 Ana")},
        {"cashierName", [](auto& t) { return t.cashierName(QStringLiteral("Bo")); },
         QString::fromUtf8("Cashier \u00b7 Bo")},
        {"printingReceiptToPrinter",
         [](auto& t) { return t.printingReceiptToPrinter(QStringLiteral("Bar")); },
         QString::fromUtf8("Sending receipt to Bar\u2026")},
        {"adjustQuantityWithButtons", [](auto& t) { return t.adjustQuantityWithButtons(); },
         QString::fromUtf8("Adjust quantity with \u2212 and +")},
        {"onboardingIntro", [](auto& t) { return t.onboardingIntro(); },
         QString::fromUtf8("Sell smarter. Track stock. Print receipts.\nLet\u2019s set up your "
                           "business in minutes.")},
        {"businessNameExampleSunriseCafe",
         [](auto& t) { return t.businessNameExampleSunriseCafe(); },
         QString::fromUtf8("e.g. Sunrise Caf\u00e9")},
        {"delete", [](auto& t) { return t.delete_(); }, "Delete"},
        {"export", [](auto& t) { return t.export_(); }, "Export"},
        {"languageGermanSelected", [](auto& t) { return t.languageGermanSelected(); },
         "Tallymar will use German."},
        {"stockAdjustments", [](auto& t) { return t.stockAdjustments(); }, "Restock"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run lists every wrong text. The name
    // printed with it tells apart rows that call the same method with different numbers.
    for (const EnglishCase& c : cases) {
        EXPECT_EQ(c.call(en), c.expected) << c.name;
    }
}

// Until a language's texts land, its catalogue answers in English rather than with blanks.
TEST(LookupAppLocalizationsTest, ALanguageWithoutATextFallsBackToEnglish) {
    // The loop covers every supported language, whether its table is full, partial or empty. It
    // therefore checks properties that hold in both English and a translation, not exact wording.
    for (const QLocale& locale : AppLocalizations::supportedLocales()) {
        const auto texts = lookupAppLocalizations(locale);
        EXPECT_FALSE(texts->dashboard().isEmpty()) << texts->localeName().toStdString();
        // The count must appear as the plain digits 12345 in every language, with no grouping mark
        // and no local digit shapes, Arabic included.
        EXPECT_TRUE(texts->cartWithCount(12345).contains(QStringLiteral("12345")));
        // This text consists of its argument alone, so a translation may not add words around it.
        EXPECT_EQ(texts->unexpectedError(QStringLiteral("boom")), QStringLiteral("boom"));
    }
}

}  // namespace
