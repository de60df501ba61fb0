/*
 * Turns a language's table into templates indexed by key and answers lookups from them. Building
 * records a bad entry as a problem and goes on, then settles the plain texts, so text() is an
 * array read while format() fills a template on each call. Catalogues made through of() are built
 * under one lock, English before a language that falls back on it.
 */
#include "l10n/text_catalogue.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>
#include <memory>

#include "l10n/plural_rules.h"

TextCatalogue::TextCatalogue(const TextTable& table, const TextCatalogue* fallback)
    : fallback_(fallback), entryCount_(table.count) {
    std::array<bool, kTextKeyCount> seen{};
    for (std::size_t i = 0; i < table.count; ++i) {
        const TextEntry& entry = table.entries[i];
        const auto key = textKeyFromName(entry.key);
        if (!key) {
            problems_.append(QStringLiteral("unknown key %1").arg(QLatin1String(entry.key)));
            continue;
        }
        const std::size_t index = textKeyIndex(*key);
        if (seen[index]) {
            problems_.append(QStringLiteral("repeated key %1").arg(QLatin1String(entry.key)));
            continue;
        }
        // Marked before parsing, so the first entry claims the key even if its template fails; a
        // later duplicate is reported and not used in its place.
        seen[index] = true;
        QString error;
        templates_[index] =
            TextTemplate::parse(QString::fromUtf8(entry.text), textKeyParameters(*key), &error);
        if (!templates_[index]) {
            problems_.append(QStringLiteral("%1: %2").arg(QLatin1String(entry.key), error));
        } else if (isPlainTextKey(*key) && !templates_[index]->isLiteral()) {
            problems_.append(
                QStringLiteral("%1: a plain text has a placeholder").arg(QLatin1String(entry.key)));
            // Emptied so that templateFor falls through to English instead of handing literal() a
            // template with placeholders.
            templates_[index].reset();
        }
    }
    // Plain keys come first in TextKey, so i serves as both key and index here.
    for (std::size_t i = 0; i < kPlainTextKeyCount; ++i) {
        if (const TextTemplate* found = templateFor(static_cast<TextKey>(i))) {
            plainTexts_[i] = found->literal();
        } else {
            // Only an incomplete English table gets here; the key name beats a blank label.
            plainTexts_[i] = QString::fromLatin1(textKeyName(static_cast<TextKey>(i)));
        }
    }
}

const TextCatalogue& TextCatalogue::of(const TextTable& table) {
    static QMutex mutex;
    static std::map<const TextTable*, std::unique_ptr<TextCatalogue>> catalogues;
    QMutexLocker lock(&mutex);
    auto found = catalogues.find(&table);
    if (found != catalogues.end()) return *found->second;
    const TextCatalogue* english = nullptr;
    if (&table != &kTextsEn) {
        // The slot is filled here because calling of() for English would lock the non-recursive
        // mutex a second time. The map never erases an entry, so the pointer stays good.
        auto& slot = catalogues[&kTextsEn];
        if (!slot) slot = std::make_unique<TextCatalogue>(kTextsEn, nullptr);
        english = slot.get();
    }
    auto& slot = catalogues[&table];
    slot = std::make_unique<TextCatalogue>(table, english);
    return *slot;
}

const TextTemplate* TextCatalogue::ownTemplate(TextKey key) const {
    const auto& slot = templates_[textKeyIndex(key)];
    return slot ? &*slot : nullptr;
}

const TextTemplate* TextCatalogue::templateFor(TextKey key) const {
    if (const TextTemplate* own = ownTemplate(key)) return own;
    return fallback_ ? fallback_->ownTemplate(key) : nullptr;
}

// A key with parameters gives an empty string here; it needs format().
QString TextCatalogue::text(TextKey key) const {
    const std::size_t index = textKeyIndex(key);
    return index < kPlainTextKeyCount ? plainTexts_[index] : QString();
}

QString TextCatalogue::format(TextKey key, std::span<const TextArg> args,
                              QStringView localeName) const {
    const TextTemplate* found = templateFor(key);
    if (!found) return QString::fromLatin1(textKeyName(key));
    const bool spelled = oneFormSpellsNumber(key);
    return found->format(args, [localeName, spelled](qint64 count) {
        return takesOnePluralForm(localeName, count, spelled);
    });
}

// In French a count of 0 has the category "one", yet for these keys it takes the other form, so it
// is not shown as the number one.
bool oneFormSpellsNumber(TextKey key) {
    switch (key) {
        case TextKey::addSelectedItems:
        case TextKey::entriesCount:
        case TextKey::itemsSelected:
        case TextKey::productsSelected:
        case TextKey::generatedWithLinesCount:
            return true;
        default:
            return false;
    }
}
