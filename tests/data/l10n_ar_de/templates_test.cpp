// Arabic and German texts with parameters: where the arguments stand, how numbers are written,
// the values written into the texts, and the mended wordings.
#include <gtest/gtest.h>

#include <QVariant>

#include "data/l10n_ar_de/text_case.h"

namespace {

// Calls text methods with chosen arguments and compares the complete result, once for an Arabic
// and once for a German catalogue. Each row goes from lambda to finished QString to comparison,
// with the same TextCase type and loop in both tests. Arguments are picked so that a mistake is
// visible: numbers within one call differ, and values that the text fixes itself are passed as
// something else. Many keys appear in both tables, so a changed parameter order in the interface
// has to be followed in both.
TEST(ArabicTemplatesTest, JoinArgumentsInLogicalOrder) {
    const auto ar = catalogueFor("ar");
    // Strings are compared in stored order, which an editor showing right-to-left text may display
    // differently. importCompleted(5, 2, 3) must give 5 created, 3 updated and 2 skipped, so the
    // third argument is printed second. enterAtLeastDigits(6) must still say 4 and stepOf(2, 7)
    // must still end in 4, which shows that those arguments do not reach the text. The
    // unexpectedError row with braces and outer spaces must come back neither expanded nor
    // trimmed.
    const TextCase cases[] = {
        // Whole numbers: ASCII digits, no grouping, a leading minus.
        {"cartWithCount", [](auto& t) { return t.cartWithCount(12345); }, "عربة التسوق (12345)"},
        {"quantityUnits", [](auto& t) { return t.quantityUnits(-2); }, "وحدات -2"},
        {"currentStock", [](auto& t) { return t.currentStock(1000000); },
         "المخزون الحالي: 1000000"},
        // The values every caller passes are written into the texts.
        {"enterAtLeastDigits", [](auto& t) { return t.enterAtLeastDigits(6); },
         "أدخل 4 أرقام على الأقل"},
        {"pinEnteredProgress", [](auto& t) { return t.pinEnteredProgress(3, 6); },
         "تم إدخال رقم التعريف الشخصي: 3 من أرقام 8"},
        {"stepOf", [](auto& t) { return t.stepOf(2, 7); }, "الخطوة 2 من 4"},
        {"typeWordToConfirm", [](auto& t) { return t.typeWordToConfirm(QStringLiteral("x")); },
         "اكتب DELETE للتأكيد"},
        // The updated count stands before the skipped one, as in English.
        {"importCompleted", [](auto& t) { return t.importCompleted(5, 2, 3); },
         "اكتمل الاستيراد: تم إنشاء 5 وتحديث 3 وتخطي 2."},
        {"notEnoughStockForProduct",
         [](auto& t) { return t.notEnoughStockForProduct(QStringLiteral("شاي"), 2, 3); },
         "لا يوجد مخزون كافٍ لـ \"شاي\" (2 متوفر، 3 في سلة التسوق). قلّل الكمية أو احذف "
         "السطر."},
        {"areYouSureEnableDisableStaff",
         [](auto& t) {
             // The action word comes first and the name second, and the expected text keeps that
             // order, so swapped parameters fail although both are strings.
             return t.areYouSureEnableDisableStaff(QStringLiteral("تعطيل"), QStringLiteral("سارة"));
         },
         "هل أنت متأكد أنك تريد تعطيل سارة؟"},
        {"printFailedWithCode",
         [](auto& t) { return t.printFailedWithCode(QStringLiteral("E42"), QStringLiteral("x")); },
         "فشلت الطباعة (E42): x"},
        {"productIdLabel", [](auto& t) { return t.productIdLabel(QVariant(17)); }, "المنتج #17"},
        {"marginIsPositive", [](auto& t) { return t.marginIsPositive(QStringLiteral("12.5")); },
         "الهامش إيجابي عند 12.5%."},
        {"businessReportsTitle",
         [](auto& t) { return t.businessReportsTitle(QStringLiteral("Café")); },
         "Café - تقارير الأعمال"},
        // Stock is the goods on hand, not shares.
        {"stockCount", [](auto& t) { return t.stockCount(7); }, "المخزون 7"},
        {"unexpectedError", [](auto& t) { return t.unexpectedError(QStringLiteral(" {count} ")); },
         " {count} "},
        {"unexpectedError empty", [](auto& t) { return t.unexpectedError(QString()); }, ""},
    };
    for (const TextCase& c : cases) {
        // The row name in the message is the quickest way back to the failing entry, as the
        // assertion line is common to the whole table.
        EXPECT_EQ(c.call(*ar), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(GermanTemplatesTest, JoinArgumentsWithGermanTypography) {
    const auto de = catalogueFor("de");
    // Number and word order is set by each language's text: quantityUnits(-2) puts the number
    // before the unit here and after it in Arabic. marginIsPositive receives its number as a
    // finished string, so the decimal comma in "12,5" comes from the caller and the text adds only
    // the percent sign.
    const TextCase cases[] = {
        {"cartWithCount", [](auto& t) { return t.cartWithCount(12345); }, "Warenkorb (12345)"},
        {"quantityUnits", [](auto& t) { return t.quantityUnits(-2); }, "-2 Einheiten"},
        {"enterAtLeastDigits", [](auto& t) { return t.enterAtLeastDigits(6); },
         "Geben Sie mindestens 4 Ziffern ein"},
        {"pinEnteredProgress", [](auto& t) { return t.pinEnteredProgress(3, 6); },
         "PIN eingegeben: 3 mit 8 Ziffern"},
        {"stepOf", [](auto& t) { return t.stepOf(2, 7); }, "Schritt 2 von 4"},
        {"typeWordToConfirm",
         [](auto& t) { return t.typeWordToConfirm(QStringLiteral("LÖSCHEN")); },
         "Geben Sie zur Bestätigung DELETE ein"},
        {"importCompleted", [](auto& t) { return t.importCompleted(5, 2, 3); },
         "Import abgeschlossen: 5 erstellt, 3 aktualisiert, 2 übersprungen."},
        // Quoted names in „ and “.
        {"notEnoughStockForProduct",
         [](auto& t) { return t.notEnoughStockForProduct(QStringLiteral("Tee"), 2, 3); },
         "Nicht genügend Lagerbestand für „Tee“ (2 verfügbar, 3 im Warenkorb). Menge reduzieren "
         "oder Zeile entfernen."},
        {"deleteCategoryDescription",
         [](auto& t) { return t.deleteCategoryDescription(QStringLiteral("Getränke")); },
         "„Getränke“ löschen? Produkte in dieser Kategorie haben keine Kategorie."},
        // Titles joined with a spaced en dash.
        {"businessReportsTitle",
         [](auto& t) { return t.businessReportsTitle(QStringLiteral("Café")); },
         "Café – Geschäftsberichte"},
        {"creditSaleForCustomer",
         [](auto& t) { return t.creditSaleForCustomer(QStringLiteral("Ana")); },
         "Kreditverkauf – Ana"},
        {"marginIsPositive", [](auto& t) { return t.marginIsPositive(QStringLiteral("12,5")); },
         "Die Marge ist mit 12,5 % positiv."},
        {"removeExpenseConfirmation",
         [](auto& t) {
             // The amount arrives already formatted and goes in as it is, so "$10.00" keeps its
             // dollar sign and decimal point inside a German sentence. The first argument becomes
             // the front half of a hyphenated compound, "Miete-Aufwand".
             return t.removeExpenseConfirmation(QStringLiteral("Miete"), QStringLiteral("$10.00"));
         },
         "Den Miete-Aufwand von $10.00 entfernen?"},
        {"productIdLabel", [](auto& t) { return t.productIdLabel(QVariant(17)); }, "Produkt #17"},
        // An expense is saved, not economised; stock is goods, not shares.
        {"couldNotSaveExpense",
         [](auto& t) { return t.couldNotSaveExpense(QStringLiteral("disk full")); },
         "Ausgabe konnte nicht gespeichert werden: disk full"},
        {"stockHistoryForProduct",
         [](auto& t) { return t.stockHistoryForProduct(QStringLiteral("Tee")); },
         "Bestandsverlauf · Tee"},
        {"unexpectedError", [](auto& t) { return t.unexpectedError(QStringLiteral("\"x\"")); },
         "\"x\""},
    };
    for (const TextCase& c : cases) {
        // Both sides are QString, so umlauts, the low and high quotes and the en dash are compared
        // as characters and not as bytes.
        EXPECT_EQ(c.call(*de), QString::fromUtf8(c.expected)) << c.name;
    }
}

}  // namespace
