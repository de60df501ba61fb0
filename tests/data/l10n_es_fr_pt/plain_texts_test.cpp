// The plain texts of Spanish, French and Portuguese: the fixed examples, where the product name
// stands, and each language's punctuation habits, checked over every plain key.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <utility>
#include <vector>

#include "catalogue_fixture.h"

namespace {

using PlainText = QString (AppLocalizations::*)() const;

// Checks the parameterless texts of three catalogues through pointers to member functions. The
// list pairs each key's name with its method by expanding APP_LOCALIZATIONS_PLAIN_KEYS, and is
// built on the first call and then shared by reference. Tests fetch a catalogue, walk the list and
// call each pointer on it, using the name only for messages and for the set of keys found. A key
// added to the macro list is thus covered by the loops without further edits, while the exact
// wordings sit in a table of their own.
const std::vector<std::pair<const char*, PlainText>>& plainKeys() {
// One token yields both halves: addCategory becomes the string "addCategory" and the address of
// AppLocalizations::addCategory, so name and method cannot drift apart. The trailing comma
// separates the entries and is allowed after the last one.
#define APP_L10N_PLAIN_ENTRY(key) {#key, &AppLocalizations::key},
    static const std::vector<std::pair<const char*, PlainText>> keys = {
        APP_LOCALIZATIONS_PLAIN_KEYS(APP_L10N_PLAIN_ENTRY)};
#undef APP_L10N_PLAIN_ENTRY
    return keys;
}

TEST(PlainTextsTest, FixedExamplesAreExact) {
    // No-break and zero-width spaces are written as escapes because they cannot be seen in the
    // source. The French costPrice holds two zero-width spaces, and retyping it without them would
    // fail the comparison.
    const struct {
        PlainText key;
        const char* es;
        const char* fr;
        const char* pt;
    } cases[] = {
        {&AppLocalizations::addCategory, "Añadir categoría", "Ajouter une catégorie",
         "Adicionar categoria"},
        {&AppLocalizations::paymentMethods, "Métodos de Pago", "Modes de paiement",
         "Métodos de pagamento"},
        {&AppLocalizations::splitPayment, "Fraccionar pago", "Paiement fractionné",
         "Pagamento dividido"},
        {&AppLocalizations::pinMustBe4To8Digits, "El PIN debe tener entre 4 y 8 dígitos",
         "Le code PIN doit être composé de 4 à 8\u00A0chiffres", "O PIN deve ter de 4 a 8 dígitos"},
        {&AppLocalizations::receiptNumberExample, "por ej. TM-T1-00025", "par ex. TM-T1-00025",
         "por exemplo TM-T1-00025"},
        {&AppLocalizations::poweredByTallymar, "Desarrollado por Tallymar", "Propulsé par Tallymar",
         "Desenvolvido por Tallymar"},
        {&AppLocalizations::aboutTallymar, "Acerca de Tallymar", "À propos de Tallymar",
         "Sobre Tallymar"},
        {&AppLocalizations::costPrice, "Precio de coste", "Prix \u200B\u200Bde revient",
         "Preço de custo"},
    };
    const auto es = catalogueOf("es");
    const auto fr = catalogueOf("fr");
    const auto pt = catalogueOf("pt");
    for (const auto& c : cases) {
        // The outer parentheses are required, since a call binds tighter than ->*. get() is needed
        // because unique_ptr offers no ->* of its own.
        EXPECT_EQ((es.get()->*c.key)(), utf8(c.es));
        EXPECT_EQ((fr.get()->*c.key)(), utf8(c.fr));
        EXPECT_EQ((pt.get()->*c.key)(), utf8(c.pt));
    }
    for (const auto* l : {es.get(), fr.get(), pt.get()}) {
        EXPECT_TRUE(l->welcomeToTallymarRestaurant().endsWith(u"Tallymar Restaurant"));
    }
}

TEST(PlainTextsTest, EveryTextIsSetAndTheProductNameStandsInItsSixteenKeys) {
    // Compared as a set for each language, so the order of the key list does not matter, and both
    // a missing and an additional key fail.
    const QSet<QString> named = {"aboutTallymar",
                                 "anonymousUsageDescription",
                                 "chooseAppearanceDescription",
                                 "cloudSyncSetServerUrlFirst",
                                 "languageArabicSelected",
                                 "languageEnglishSelected",
                                 "languageFrenchSelected",
                                 "languageGermanSelected",
                                 "languagePortugueseSelected",
                                 "languageSpanishSelected",
                                 "poweredByTallymar",
                                 "printerTestStore",
                                 "welcomeToTallymar",
                                 "welcomeToTallymarRestaurant",
                                 "willUseDarkMode",
                                 "willUseLightMode"};
    for (const char* code : {"es", "fr", "pt"}) {
        const auto l = catalogueOf(code);
        QSet<QString> found;
        for (const auto& [key, text] : plainKeys()) {
            const QString value = (l.get()->*text)();
            // Trimming first makes a text of nothing but spaces count as unset.
            EXPECT_FALSE(value.trimmed().isEmpty()) << code << " " << key;
            if (value.contains(u"Tallymar")) found.insert(QString::fromLatin1(key));
        }
        EXPECT_EQ(found, named) << code;
    }
}

TEST(PlainTextsTest, SpanishOpensQuestionsAndFrenchSeparatesColonsAndQuestionMarks) {
    const auto es = catalogueOf("es");
    const auto fr = catalogueOf("fr");
    // A colon, question mark or exclamation mark, or the inner side of « », without a no-break
    // space.
    const QRegularExpression looseFrenchPunctuation(
        QStringLiteral("(?<!\\x{00A0})[:?!»]|«(?!\\x{00A0})"));
    // Proves the pattern on a known bad sample, whose question mark follows an ordinary space. An
    // invalid pattern matches nothing, and then the French check in the loop would pass for any
    // text.
    ASSERT_TRUE(looseFrenchPunctuation.match(QStringLiteral("Pourquoi ?")).hasMatch());
    int questions = 0;
    for (const auto& [key, text] : plainKeys()) {
        const QString spanish = (es.get()->*text)();
        if (spanish.contains(u'?')) {
            ++questions;
            EXPECT_LT(spanish.indexOf(u'¿'), spanish.indexOf(u'?')) << key;
        }
        // Both marks or neither: a text without an exclamation passes, one with only the closing
        // or only the opening mark fails.
        EXPECT_EQ(spanish.contains(u'!'), spanish.contains(u'¡')) << key;

        const QString french = (fr.get()->*text)();
        // The pattern looks only at the neighbouring character, so a colon inside a time such as
        // 10:00 would also be reported.
        EXPECT_FALSE(looseFrenchPunctuation.match(french).hasMatch())
            << key << ": " << french.toStdString();
    }
    // Makes sure the loop really met a Spanish question.
    EXPECT_GT(questions, 0);
}

TEST(PlainTextsTest, PortugueseUsesBrazilianWords) {
    const auto pt = catalogueOf("pt");
    // The word boundary stands only in front, so longer forms such as "utilizadores" are caught
    // too, while "registro" passes because it parts from "registo" after the t. Unicode properties
    // make accented letters count as word characters for that boundary.
    const QRegularExpression european(
        QStringLiteral("\\b(stock|ecrã|ficheiro|utilizador|telemóvel|guardar|eliminar|registo)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    for (const auto& [key, text] : plainKeys()) {
        const QString value = (pt.get()->*text)();
        EXPECT_FALSE(european.match(value).hasMatch()) << key << ": " << value.toStdString();
    }
    EXPECT_EQ(pt->outOfStock(), QStringLiteral("Sem estoque"));
    EXPECT_EQ(pt->reasonPosSale(), QStringLiteral("Venda no PDV"));
}

}  // namespace
