// Which plural form Spanish, French and Portuguese pick: 1 always takes the "one" form; French and
// Portuguese also count 0 as "one", except in the texts whose one form spells out the number 1.
#include <gtest/gtest.h>

#include "catalogue_fixture.h"

namespace {

using L = const AppLocalizations&;

// Takes rows of language, call and expected text, and compares each result after making a
// catalogue for the row's language. Building one per row lets a single table mix Spanish, French
// and Portuguese, so the forms of one text can be read side by side. The temporary catalogue lives
// until the comparison is done, which covers the reference handed to the lambda. The tests below
// differ only in their rows: one holds the texts where zero is plural in all three languages, the
// other those where French and Portuguese treat zero like one.
void expectAll(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.call(*catalogueOf(c.language)), utf8(c.expected)) << c.language;
    }
}

// The choice belongs to the text and not only to the language. French entriesCount(0) gives the
// plural "0 entrées", whereas itemCountLabel(0) in the next test gives the singular "0 article".
// Moving a text from one group to the other changes what it shows for zero and nothing else.
TEST(PluralFormsTest, TextsWhoseOneFormSpellsOneTakeOtherForZero) {
    // generatedWithLinesCount takes the count first and the time second, but prints them the other
    // way round: (0, "T") in French gives "Généré le T | 0 lignes". The short "T" stands out in
    // the result, so a misplaced argument is easy to see.
    expectAll({
        {"es", [](L l) { return l.addSelectedItems(0); }, "Añadir 0 artículos"},
        {"es", [](L l) { return l.addSelectedItems(1); }, "Añadir 1 artículo"},
        {"es", [](L l) { return l.addSelectedItems(2); }, "Añadir 2 artículos"},
        {"fr", [](L l) { return l.addSelectedItems(0); }, "Ajouter 0 articles"},
        {"fr", [](L l) { return l.addSelectedItems(1); }, "Ajouter 1 article"},
        {"pt", [](L l) { return l.addSelectedItems(0); }, "Adicionar 0 itens"},
        {"pt", [](L l) { return l.addSelectedItems(1); }, "Adicionar 1 item"},
        {"es", [](L l) { return l.entriesCount(0); }, "0 entradas"},
        {"es", [](L l) { return l.entriesCount(1); }, "1 entrada"},
        {"fr", [](L l) { return l.entriesCount(0); }, "0 entrées"},
        {"fr", [](L l) { return l.entriesCount(1); }, "1 entrée"},
        {"fr", [](L l) { return l.entriesCount(2); }, "2 entrées"},
        {"pt", [](L l) { return l.entriesCount(0); }, "0 lançamentos"},
        {"pt", [](L l) { return l.entriesCount(1); }, "1 lançamento"},
        {"es", [](L l) { return l.itemsSelected(0); }, "0 seleccionados"},
        {"fr", [](L l) { return l.itemsSelected(0); }, "0 sélectionnés"},
        {"fr", [](L l) { return l.itemsSelected(1); }, "1 sélectionné"},
        {"pt", [](L l) { return l.itemsSelected(0); }, "0 selecionados"},
        {"es", [](L l) { return l.productsSelected(1); }, "1 producto seleccionado"},
        {"fr", [](L l) { return l.productsSelected(0); }, "0 produits sélectionnés"},
        {"pt", [](L l) { return l.productsSelected(0); }, "0 produtos selecionados"},
        {"pt", [](L l) { return l.productsSelected(1); }, "1 produto selecionado"},
        {"es", [](L l) { return l.generatedWithLinesCount(1, QStringLiteral("T")); },
         "Generado T | 1 línea"},
        {"fr", [](L l) { return l.generatedWithLinesCount(0, QStringLiteral("T")); },
         "Généré le T | 0 lignes"},
        {"fr", [](L l) { return l.generatedWithLinesCount(1, QStringLiteral("T")); },
         "Généré le T | 1 ligne"},
        {"pt", [](L l) { return l.generatedWithLinesCount(0, QStringLiteral("T")); },
         "Gerado em T | 0 linhas"},
    });
}

// Zero is the count that separates the languages here: matchingRecords(0) is plural in Spanish, "0
// registros coincidentes", and singular in Portuguese, "0 registro correspondente". The rows for 2
// and 3 then show that French and Portuguese do leave the singular above 1.
TEST(PluralFormsTest, TextsShowingTheCountFollowTheLanguageCategory) {
    // In orderLineAndItems the first count alone picks a form, and the item word stays plural: (0,
    // 3) in French gives "0 ligne · 3 articles". The French row for 1000000 covers the CLDR "many"
    // category, which has to end at the same wording as 2, and it also shows that the digits are
    // not grouped.
    expectAll({
        // Spanish: only 1 is "one".
        {"es", [](L l) { return l.itemCountLabel(0); }, "0 artículos"},
        {"es", [](L l) { return l.itemCountLabel(1); }, "1 artículo"},
        {"es", [](L l) { return l.itemCountLabel(3); }, "3 artículos"},
        {"es", [](L l) { return l.matchingRecords(0); }, "0 registros coincidentes"},
        {"es", [](L l) { return l.matchingRecords(1); }, "1 registro coincidente"},
        {"es", [](L l) { return l.matchingRecords(2); }, "2 registros coincidentes"},
        {"es", [](L l) { return l.orderLineAndItems(0, 5); }, "0 líneas · 5 artículos"},
        {"es", [](L l) { return l.orderLineAndItems(1, 1); }, "1 línea · 1 artículos"},
        // French: 0 and 1 are "one"; large round numbers ("many") take the other form.
        {"fr", [](L l) { return l.itemCountLabel(0); }, "0 article"},
        {"fr", [](L l) { return l.itemCountLabel(1); }, "1 article"},
        {"fr", [](L l) { return l.itemCountLabel(2); }, "2 articles"},
        {"fr", [](L l) { return l.itemCountLabel(1000000); }, "1000000 articles"},
        {"fr", [](L l) { return l.matchingRecords(0); }, "0 enregistrement correspondant"},
        {"fr", [](L l) { return l.matchingRecords(3); }, "3 enregistrements correspondants"},
        {"fr", [](L l) { return l.orderLineAndItems(0, 3); }, "0 ligne · 3 articles"},
        {"fr", [](L l) { return l.orderLineAndItems(2, 4); }, "2 lignes · 4 articles"},
        // Portuguese: 0 and 1 are "one"; both words of matchingRecords inflect.
        {"pt", [](L l) { return l.itemCountLabel(0); }, "0 item"},
        {"pt", [](L l) { return l.itemCountLabel(2); }, "2 itens"},
        {"pt", [](L l) { return l.matchingRecords(0); }, "0 registro correspondente"},
        {"pt", [](L l) { return l.matchingRecords(1); }, "1 registro correspondente"},
        {"pt", [](L l) { return l.matchingRecords(2); }, "2 registros correspondentes"},
        {"pt", [](L l) { return l.orderLineAndItems(0, 2); }, "0 linha · 2 itens"},
        {"pt", [](L l) { return l.orderLineAndItems(2, 1); }, "2 linhas · 1 itens"},
    });
}

}  // namespace
