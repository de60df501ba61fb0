// How Spanish, French and Portuguese texts with parameters are filled in: constants written into
// the text, plain digits, arguments inserted untouched, and the exact typography of each language.
#include <gtest/gtest.h>

#include <QVariant>

#include "catalogue_fixture.h"

namespace {

using L = const AppLocalizations&;

// Fills parameterised texts in three languages and compares them to the last character, spaces
// included. Each row names its language, and the helper makes the catalogue, runs the call and
// decodes the expected literal. Most tests are tables handed to this helper; the one on plain
// digits also loops over the languages itself, where one rule holds for all three. The function
// sits in an unnamed namespace, so it does not clash with the helper of the same name in the
// plural tests.
void expectAll(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
        // The rows have no name of their own, so the expected text is added to the message to tell
        // apart several rows of one language.
        EXPECT_EQ(c.call(*catalogueOf(c.language)), utf8(c.expected))
            << c.language << " expected " << c.expected;
    }
}

// stepOf(2, 9) must end in 4 and pinEnteredProgress(3, 6) must mention 8. Only the first argument
// of each appears in the text, so passing a different second value shows that it has no effect.
TEST(TemplatesTest, FixedValuesStandInTheTextWhateverIsPassed) {
    // Differs from the DELETE in the expected texts, so a catalogue that inserted the argument
    // would fail.
    const QString word = QStringLiteral("BORRAR");
    expectAll({
        {"es", [](L l) { return l.stepOf(2, 9); }, "Paso 2 de 4"},
        {"fr", [](L l) { return l.stepOf(2, 9); }, "Étape 2 sur 4"},
        {"pt", [](L l) { return l.stepOf(3, 4); }, "Etapa 3 de 4"},
        {"es", [](L l) { return l.pinEnteredProgress(3, 6); }, "PIN introducido: 3 de 8 dígitos"},
        {"fr", [](L l) { return l.pinEnteredProgress(3, 6); },
         "Code PIN saisi\u00A0: 3 sur 8\u00A0chiffres"},
        {"pt", [](L l) { return l.pinEnteredProgress(3, 8); }, "PIN inserido: 3 de dígitos 8"},
        {"es", [](L l) { return l.enterAtLeastDigits(6); }, "Introduce al menos 4 dígitos"},
        {"fr", [](L l) { return l.enterAtLeastDigits(6); }, "Saisissez au moins 4\u00A0chiffres"},
        {"pt", [](L l) { return l.enterAtLeastDigits(6); }, "Insira pelo menos 4 dígitos"},
        {"es", [word](L l) { return l.typeWordToConfirm(word); }, "Escribe DELETE para confirmar"},
        {"fr", [word](L l) { return l.typeWordToConfirm(word); },
         "Saisissez DELETE pour confirmer"},
        {"pt", [word](L l) { return l.typeWordToConfirm(word); }, "Digite DELETE para confirmar"},
    });
}

// Large values such as 1234567 would reveal a thousands separator, and negative ones a changed
// minus sign.
TEST(TemplatesTest, WholeNumbersArePlainDigitsAndArgumentsAreNotReadAsTemplates) {
    expectAll({
        {"es", [](L l) { return l.cartWithCount(12345); }, "Carrito (12345)"},
        {"fr", [](L l) { return l.cartWithCount(12345); }, "Panier (12345)"},
        {"pt", [](L l) { return l.cartWithCount(1234567); }, "Carrinho (1234567)"},
        {"es", [](L l) { return l.quantityUnits(-2); }, "-2 unidades"},
        {"fr", [](L l) { return l.quantityUnits(-2); }, "-2 unités"},
        {"pt", [](L l) { return l.quantityUnits(-2); }, "Unidades -2"},
        {"fr", [](L l) { return l.stockWithCount(-1500); }, "Stock\u00A0: -1500"},
    });
    for (const char* code : {"es", "fr", "pt"}) {
        const auto l = catalogueOf(code);
        // The samples carry braces, a percent sign and quotes, characters that a formatter might
        // treat as its own syntax.
        for (const QString& error :
             {QString(), QStringLiteral("{count} fehlt: 50%"), QStringLiteral("disk \"full\"")}) {
            EXPECT_EQ(l->unexpectedError(error), error) << code;
        }
        // Here the argument looks exactly like a placeholder. It must still stand literally at the
        // end, which fails if inserted text is scanned again. Only the ending is compared, because
        // the words before it differ by language.
        EXPECT_TRUE(l->couldNotPrint(QStringLiteral("{error}")).endsWith(u"{error}")) << code;
    }
}

// The arguments are created, skipped, updated, but the text shows created, updated, skipped: (5,
// 2, 3) reads 5, 3, 2. Three different numbers make any swap visible.
TEST(TemplatesTest, ImportCompletedShowsUpdatedBeforeSkipped) {
    expectAll({
        {"es", [](L l) { return l.importCompleted(5, 2, 3); },
         "Importación terminada: 5 creados, 3 actualizados y 2 omitidos."},
        // One of the French texts that keeps a plain space before its colon.
        {"fr", [](L l) { return l.importCompleted(5, 2, 3); },
         "Importation terminée : 5 créés, 3 mis à jour, 2 ignorés."},
        {"pt", [](L l) { return l.importCompleted(5, 2, 3); },
         "Importação concluída: 5 criados, 3 atualizados e 2 ignorados."},
    });
}

TEST(TemplatesTest, QuotesIdentifiersAndSpacesOfEachLanguage) {
    // Held as a QVariant, while the Arabic and German tests hand the same method a QString; the
    // name must be inserted the same way.
    const QVariant product = QStringLiteral("Café");
    // Quote marks belong to the single text, not to the language: Spanish has straight quotes in
    // deleteCategoryDescription and « » in notEnoughStockForProduct, and French has them the other
    // way round. Making them uniform would break these rows.
    expectAll({
        {"es", [](L l) { return l.deleteCategoryDescription(QStringLiteral("Bebidas")); },
         "¿Eliminar \"Bebidas\"? Los productos de esta categoría no tendrán categoría."},
        {"fr", [](L l) { return l.deleteCategoryDescription(QStringLiteral("Boissons")); },
         "Supprimer «\u00A0Boissons\u00A0»\u00A0? Les produits de cette catégorie n'auront "
         "aucune catégorie."},
        {"es", [product](L l) { return l.notEnoughStockForProduct(product, 2, 5); },
         "No hay suficientes existencias para «Café» (2 disponible, 5 en el carrito). Reduzca "
         "la cantidad o elimine la línea."},
        {"fr", [product](L l) { return l.notEnoughStockForProduct(product, 2, 5); },
         "Stock insuffisant pour \"Café\" (2 disponible, 5 dans le panier). Réduisez la "
         "quantité ou supprimez la ligne."},
        {"pt", [](L l) { return l.removePaymentMethodDescription(QStringLiteral("Pix")); },
         "\"Pix\" não aparecerá mais na finalização da compra. As vendas anteriores que usaram "
         "este rótulo permanecem inalteradas."},
        {"fr", [](L l) { return l.productIdLabel(42); }, "N° de produit42"},
        {"fr", [](L l) { return l.staffIdLabel(QStringLiteral("s-7")); }, "N° d'employé s-7"},
        {"fr", [](L l) { return l.refundSaleQuestion(QStringLiteral("T1-17")); },
         "Vente avec remboursement n°T1-17\u00A0?"},
        {"es", [](L l) { return l.refundSaleQuestion(QStringLiteral("T1-17")); },
         "¿Reembolsar venta #T1-17?"},
        {"fr", [](L l) { return l.businessReportsTitle(QStringLiteral("Chez Lou")); },
         "Chez Lou\u00A0–\u00A0Rapports commerciaux"},
        {"fr", [](L l) { return l.removeOrderItemQuestion(QStringLiteral("Thé")); },
         "Supprimer Thé ?"},
        {"pt", [](L l) { return l.restoreComplete(12); },
         "Restauração concluída: registros 12 importados"},
    });
}

TEST(TemplatesTest, MendedTextsSayWhatTheKeyMeans) {
    const QString error = QStringLiteral("disk full");
    // The error is appended untranslated after each language's own words. Sale ids are strings, so
    // the letter, the hyphen and the leading zeros of "T1-00025" must survive.
    expectAll({
        {"es", [error](L l) { return l.couldNotSaveExpense(error); },
         "No se pudo guardar el gasto: disk full"},
        {"fr", [error](L l) { return l.couldNotSaveExpense(error); },
         "Impossible d'enregistrer la dépense\u00A0: disk full"},
        {"pt", [error](L l) { return l.couldNotSaveExpense(error); },
         "Não foi possível salvar despesas: disk full"},
        {"pt", [](L l) { return l.saleIdLabel(QStringLiteral("T1-00025")); }, "Venda #T1-00025"},
        {"es", [](L l) { return l.saleIdLabel(QStringLiteral("T1-00025")); }, "Venta #T1-00025"},
    });
}

}  // namespace
