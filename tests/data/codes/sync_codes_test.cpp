/*
 * Pins the format of the codes a user reads and types, and of the ids the app generates. Generated
 * codes are checked for length, alphabet and variation, and typed ones for how they are cleaned
 * up. The two sides meet in the recovery code test: a code is generated, typed back differently,
 * normalised and hashed, and the hashes must agree. Hashing follows normalising in that order,
 * because the hash is taken over the exact text it is given.
 */
#include "core/utils/sync_codes.h"

#include <gtest/gtest.h>

#include <QSet>

#include "core/utils/id_generator.h"

namespace {
// Gives true for an empty text as well, so the callers check the length separately.
bool allFromAlphabet(const QString& text) {
    for (QChar c : text) {
        if (!QByteArray(kCodeAlphabet).contains(char(c.unicode()))) return false;
    }
    return true;
}
}  // namespace

TEST(SyncCodes, AlphabetHas32UnambiguousSymbols) {
    const QByteArray alphabet(kCodeAlphabet);
    EXPECT_EQ(alphabet, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    // The 26 letters and 10 digits less these four make the 32 symbols.
    for (char banned : {'0', '1', 'I', 'O'}) EXPECT_FALSE(alphabet.contains(banned));
}

TEST(SyncCodes, PairingCodesAreTenSymbolsDrawnOverTheWholeAlphabet) {
    QSet<QChar> seen;
    for (int i = 0; i < 400; ++i) {
        const QString code = generateSyncCode();
        ASSERT_EQ(code.size(), 10);
        ASSERT_TRUE(allFromAlphabet(code)) << code.toStdString();
        ASSERT_FALSE(isPlaceholderOrMissingSyncCode(code));
        for (QChar c : code) seen.insert(c);
    }
    // 4000 draws: the chance that a fair draw misses any of the 32 symbols is nil.
    EXPECT_EQ(seen.size(), 32);
}

TEST(SyncCodes, PlaceholderOrMissing) {
    // Spaces around the code are ignored, and exactly six zeros are the placeholder: seven zeros
    // count as a code. "x" shows that this is no check of length or form.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {std::nullopt, true}, {"", true},         {"   ", true},         {"000000", true},
        {" 000000 ", true},   {"0000000", false}, {"ABCDEFGHJK", false}, {"x", false},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(isPlaceholderOrMissingSyncCode(code), expected)
            << code.value_or("<none>").toStdString();
    }
}

TEST(SyncCodes, Normalisers) {
    // Pairing input is trimmed and put in upper case, but keeps its inner dashes and spaces.
    // Recovery input loses everything but ASCII letters and digits, so "é" is dropped and not
    // turned into "E".
    EXPECT_EQ(normalizePairingCodeInput(" abc12 "), "ABC12");
    EXPECT_EQ(normalizePairingCodeInput("\tab-c d\n"), "AB-C D");
    EXPECT_EQ(normalizeRecoveryCodeInput("abcd-efgh 2345"), "ABCDEFGH2345");
    EXPECT_EQ(normalizeRecoveryCodeInput(" a.b_c/é-9 "), "ABC9");
}

TEST(SyncCodes, RecoveryCodeShapeAndHash) {
    const QString code = generateRecoveryCode();
    // Four groups of four symbols, each followed by a dash, take 20 places, and 32 hexadecimal
    // digits follow: 20 + 32 = 52.
    ASSERT_EQ(code.size(), 52);
    for (int position : {5, 10, 15, 20}) EXPECT_EQ(code[position - 1], QChar('-')) << position;
    // Stops before the fourth dash, at index 19, so removing the other three leaves 16 symbols.
    const QString symbols = code.left(19).remove('-');
    EXPECT_EQ(symbols.size(), 16);
    EXPECT_TRUE(allFromAlphabet(symbols));
    const QString digits = code.mid(20);
    EXPECT_EQ(digits.size(), 32);
    EXPECT_EQ(digits, digits.toUpper());
    for (QChar c : digits) EXPECT_TRUE(QString("0123456789ABCDEF").contains(c));
    // Without dashes the version digit follows groups of 8 and 4 digits, at index 12.
    EXPECT_EQ(digits[12], QChar('4')) << "the digits of a version 4 UUID";

    const QString normalized = normalizeRecoveryCodeInput(code);
    // 16 symbols and 32 digits. The digits may hold 0 and 1, which the code alphabet lacks, so
    // normalising must not filter by that alphabet.
    EXPECT_EQ(normalized.size(), 48);
    // Typed without dashes or in lower case, it hashes alike.
    EXPECT_EQ(recoveryCodeSha256Hex(normalizeRecoveryCodeInput(code.toLower().remove('-'))),
              recoveryCodeSha256Hex(normalized));
    EXPECT_NE(generateRecoveryCode(), code);
}

TEST(SyncCodes, Sha256HexOfUtf8Bytes) {
    // A known digest pins both the algorithm and the lower-case output. It belongs to "abc" in
    // lower case: the function does not change case itself.
    EXPECT_EQ(recoveryCodeSha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(recoveryCodeSha256Hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Identifiers, GenerateUuidIsLowerCaseVersion4) {
    const QString id = generateUuid();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(id[14], QChar('4'));
    // The first digit of the fourth group holds the UUID variant, which leaves these four values.
    EXPECT_TRUE(QString("89ab").contains(id[19]));
    EXPECT_NE(generateUuid(), id);
}
