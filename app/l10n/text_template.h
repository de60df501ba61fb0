#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// One argument of a text, already in its text form. A whole number keeps its value for the
// plural choice and is written as plain digits (no grouping, no locale digits).
struct TextArg {
    TextArg(qint64 number) : text(QString::number(number)), number(number) {}
    TextArg(const QString& value) : text(value) {}
    TextArg(const QVariant& value) : text(value.toString()) {}

    QString text;
    std::optional<qint64> number;
};

// Decides whether a plural choice on `count` takes its "one" form.
using PluralChooser = std::function<bool(qint64 count)>;

// A parsed text template:
//   {name}                                   an argument, by its parameter name
//   {name, plural, one{...} other{...}}      a plural choice on the whole number `name`;
//                                            inside a form {name} (or {count}) is the number
// Everything else is literal text; templates never contain braces as text.
class TextTemplate {
public:
    // Parses `source` against the key's parameter names; on failure returns none and says why.
    static std::optional<TextTemplate> parse(QStringView source, const QStringList& parameters,
                                             QString* error = nullptr);

    // Joins the pieces with the arguments, given in the parameters' positional order.
    QString format(std::span<const TextArg> args, const PluralChooser& takesOneForm) const;

    // The text itself when the template has no argument.
    bool isLiteral() const;
    QString literal() const;

    // The names of the parameters the template shows, sorted, each once.
    QStringList usedParameters() const;

private:
    struct Piece {
        enum class Kind { literal, argument, plural } kind;
        QString text;       // literal
        int argument = -1;  // argument, plural: position of the parameter
        std::vector<Piece> one, other;
    };
    class Parser;

    static void formatPieces(const std::vector<Piece>& pieces, std::span<const TextArg> args,
                             const PluralChooser& takesOneForm, QString& out);
    static void collectArguments(const std::vector<Piece>& pieces, std::vector<bool>& used);

    std::vector<Piece> pieces_;
    QStringList parameters_;
};
