/*
 * Parses a template into a tree of pieces and fills it in with arguments. The parser reads left to
 * right in one pass: parseText collects literals and arguments and hands a plural to parsePlural,
 * which calls parseText again for each form, so plurals can nest. Arguments are stored as
 * positions in the parameter list, which formatting uses to index the caller's span. The first
 * error ends the parse, and the pieces read so far are dropped.
 */
#include "l10n/text_template.h"

#include <utility>

class TextTemplate::Parser {
public:
    // Neither is copied, so the source text and the parameter list must outlive the parser.
    Parser(QStringView source, const QStringList& parameters)
        : source_(source), parameters_(parameters) {}

    bool parseAll(std::vector<Piece>& out) {
        if (!parseText(out, /*pluralArgument=*/-1)) return false;
        // parseText stops at a '}' without consuming it; at the top level no caller is waiting for
        // one.
        if (pos_ < source_.size()) return fail(QStringLiteral("unmatched '}'"));
        return true;
    }

    QString error;

private:
    // Returns false so that a caller can record the error and leave in one statement. The offset
    // counts UTF-16 units.
    bool fail(const QString& why) {
        error = QStringLiteral("%1 at offset %2").arg(why).arg(pos_);
        return false;
    }

    bool atEnd() const { return pos_ >= source_.size(); }
    QChar peek() const { return source_[pos_]; }

    void skipSpaces() {
        while (!atEnd() && peek().isSpace()) ++pos_;
    }

    bool expect(QChar c) {
        // Spaces are skipped before the character only, so those after a form's '{' stay part of
        // its text.
        skipSpaces();
        if (atEnd() || peek() != c) return fail(QStringLiteral("expected '%1'").arg(c));
        ++pos_;
        return true;
    }

    QString name() {
        skipSpaces();
        const qsizetype start = pos_;
        while (!atEnd() && (peek().isLetterOrNumber() || peek() == QLatin1Char('_'))) ++pos_;
        return source_.sliced(start, pos_ - start).toString();
    }

    // Literal text and placeholders up to an unmatched '}' or the end. Inside a plural form,
    // {count} (when no parameter has that name) stands for the number being chosen on.
    bool parseText(std::vector<Piece>& out, int pluralArgument) {
        QString literal;
        auto flush = [&] {
            if (!literal.isEmpty()) {
                out.push_back(Piece{Piece::Kind::literal, std::exchange(literal, {}), -1, {}, {}});
            }
        };
        while (!atEnd()) {
            const QChar c = peek();
            if (c == QLatin1Char('}')) break;
            if (c != QLatin1Char('{')) {
                literal.append(c);
                ++pos_;
                continue;
            }
            ++pos_;
            flush();
            const QString argName = name();
            if (argName.isEmpty()) return fail(QStringLiteral("expected an argument name"));
            int argument = static_cast<int>(parameters_.indexOf(argName));
            if (argument < 0 && pluralArgument >= 0 && argName == QLatin1String("count")) {
                argument = pluralArgument;
            }
            if (argument < 0) return fail(QStringLiteral("unknown argument '%1'").arg(argName));
            skipSpaces();
            if (!atEnd() && peek() == QLatin1Char(',')) {
                ++pos_;
                // parsePlural consumes the closing brace itself, so no expect follows on this
                // path.
                if (!parsePlural(out, argument)) return false;
            } else if (!expect(QLatin1Char('}'))) {
                return false;
            } else {
                out.push_back(Piece{Piece::Kind::argument, {}, argument, {}, {}});
            }
        }
        flush();
        return true;
    }

    // After "{name,": "plural, one{...} other{...}}".
    bool parsePlural(std::vector<Piece>& out, int argument) {
        if (name() != QLatin1String("plural")) return fail(QStringLiteral("expected 'plural'"));
        if (!expect(QLatin1Char(','))) return false;
        // For "{n, plural, one{1 item} other{{count} items}}" with n at position 0, one holds the
        // literal "1 item", and other holds argument 0 followed by the literal " items".
        Piece piece{Piece::Kind::plural, {}, argument, {}, {}};
        bool hasOne = false;
        bool hasOther = false;
        for (;;) {
            skipSpaces();
            if (!atEnd() && peek() == QLatin1Char('}')) {
                ++pos_;
                break;
            }
            const QString selector = name();
            std::vector<Piece>* form = nullptr;
            if (selector == QLatin1String("one") && !hasOne) {
                form = &piece.one;
                hasOne = true;
            } else if (selector == QLatin1String("other") && !hasOther) {
                form = &piece.other;
                hasOther = true;
            } else {
                // Also reached when the input ends inside the plural, where the selector is empty,
                // so the loop cannot run on.
                return fail(QStringLiteral("unexpected plural form '%1'").arg(selector));
            }
            if (!expect(QLatin1Char('{'))) return false;
            if (!parseText(*form, argument)) return false;
            if (!expect(QLatin1Char('}'))) return false;
        }
        if (!hasOne || !hasOther) return fail(QStringLiteral("a plural needs one{} and other{}"));
        out.push_back(std::move(piece));
        return true;
    }

    QStringView source_;
    const QStringList& parameters_;
    qsizetype pos_ = 0;
};

std::optional<TextTemplate> TextTemplate::parse(QStringView source, const QStringList& parameters,
                                                QString* error) {
    TextTemplate result;
    result.parameters_ = parameters;
    Parser parser(source, parameters);
    if (!parser.parseAll(result.pieces_)) {
        if (error) *error = parser.error;
        return std::nullopt;
    }
    return result;
}

QString TextTemplate::format(std::span<const TextArg> args,
                             const PluralChooser& takesOneForm) const {
    QString out;
    formatPieces(pieces_, args, takesOneForm, out);
    return out;
}

void TextTemplate::formatPieces(const std::vector<Piece>& pieces, std::span<const TextArg> args,
                                const PluralChooser& takesOneForm, QString& out) {
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
            case Piece::Kind::literal:
                out += piece.text;
                break;
            case Piece::Kind::argument:
                // A missing argument adds nothing to the output.
                if (static_cast<std::size_t>(piece.argument) < args.size()) {
                    out += args[piece.argument].text;
                }
                break;
            case Piece::Kind::plural: {
                // A choice on an argument that is not a number can only take the general form.
                const bool one = static_cast<std::size_t>(piece.argument) < args.size() &&
                                 args[piece.argument].number.has_value() &&
                                 takesOneForm(*args[piece.argument].number);
                // With the number 5 and a chooser that accepts only 1, the other form is taken. It
                // sees the same arguments, so positions keep their meaning at any depth.
                formatPieces(one ? piece.one : piece.other, args, takesOneForm, out);
                break;
            }
        }
    }
}

// parseText joins a run of plain text into one piece, so a template without placeholders has at
// most one.
bool TextTemplate::isLiteral() const {
    return pieces_.empty() || (pieces_.size() == 1 && pieces_[0].kind == Piece::Kind::literal);
}

// Gives the whole text only when isLiteral() holds; otherwise this is just the first piece's text.
QString TextTemplate::literal() const { return pieces_.empty() ? QString() : pieces_[0].text; }

void TextTemplate::collectArguments(const std::vector<Piece>& pieces, std::vector<bool>& used) {
    for (const Piece& piece : pieces) {
        // A literal's argument is -1, which must not be used as an index.
        if (piece.kind == Piece::Kind::literal) continue;
        used[piece.argument] = true;
        // For an argument piece both form lists are empty, so the recursion ends at once.
        collectArguments(piece.one, used);
        collectArguments(piece.other, used);
    }
}

QStringList TextTemplate::usedParameters() const {
    std::vector<bool> used(parameters_.size(), false);
    collectArguments(pieces_, used);
    QStringList names;
    for (qsizetype i = 0; i < parameters_.size(); ++i) {
        if (used[i]) names.append(parameters_[i]);
    }
    // The result is in name order, not in positional order.
    names.sort();
    return names;
}
