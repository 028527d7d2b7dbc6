#pragma once
// Filter expressions: the conditions that select rows of a view, such as
//
//   (Upper(clip(ctz:COMPANIA)) = Upper(clip(glo:ciausr)) And CTZ.F_EMISION >= '01.12.2026'
//    AND CTZ.F_EMISION <= '31.12.2026')
//
// Grammar: OR < AND < NOT < comparison (= <> < > <= >=) < unary minus.
// Operands are names (prefix, ':' or '.', field), text literals in single
// quotes ('' for a quote inside), numbers, parentheses and the functions
// UPPER(x) and CLIP(x). Keywords, function names and names are
// case-insensitive.
//
// Values compare by kind: texts without trailing blanks, byte by byte; a
// number with a text holding a number numerically (a blank text is 0); a
// date with a text holding a dd.mm.yyyy (or ISO) date as day numbers (a
// blank text is no date, 0); otherwise as texts. NULL is an empty text.
// UPPER and CLIP leave numbers and dates as they are.

#include "platform/db/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace expr {

// Value of a name, asked with the name normalised: upper case, ':' after
// the prefix ("ctz.nro_ctz" is asked as "CTZ:NRO_CTZ"). nullopt: unknown.
using Resolver = std::function<std::optional<db::Value>(const std::string &name)>;

enum class ColumnKind { Text, Number, Date };

// What a name stands for in SQL: a column, or a value bound as a parameter
// (variables such as GLO:CIAUSR).
struct SqlName {
    std::string column;          // SQL text of the column, e.g. "CTZ.NRO_CTZ"
    ColumnKind kind = ColumnKind::Text;
    // Stored texts never end in blanks, so the column is compared as it is
    // (an index can serve the comparison); otherwise through RTRIM.
    bool trimmed = false;
    // The column may hold NULL for an empty text / zero (date columns
    // always hold NULL for no date).
    bool nullable = false;
    std::optional<db::Value> value;  // set: the name is this value, not a column

    static SqlName col(std::string column, ColumnKind kind = ColumnKind::Text)
    {
        SqlName n;
        n.column = std::move(column);
        n.kind = kind;
        return n;
    }
    static SqlName bound(db::Value v)
    {
        SqlName n;
        n.value = std::move(v);
        return n;
    }
};

// nullopt: the name may not be used (unknown column): translation fails.
using ColumnMapper = std::function<std::optional<SqlName>(const std::string &name)>;

struct Node;

class Expression {
public:
    // nullopt with a message on a syntax error.
    static std::optional<Expression> parse(std::string_view text, std::string *error = nullptr);

    // False on an error (unknown name), with the message.
    bool evaluate(const Resolver &resolve, std::string *error = nullptr) const;

    // The condition as SQL with '?' for every value, appended to *params in
    // order. Parts without columns are computed here and bound. nullopt with
    // a message when a name is refused or a comparison has no SQL form that
    // passes exactly the rows evaluate() passes (e.g. a text column against
    // a number); the caller may then evaluate row by row.
    std::optional<std::string> toSql(const ColumnMapper &map, std::vector<db::Value> *params,
                                     std::string *error = nullptr) const;

    // The names used, normalised, each once, in order of appearance.
    std::vector<std::string> names() const;

private:
    explicit Expression(std::shared_ptr<const Node> root) : root_(std::move(root)) {}
    std::shared_ptr<const Node> root_;
};

// A text literal of the filter syntax: between single quotes, quotes doubled.
std::string quote(std::string_view text);

// Normalised form of a name ("ctz.nro_ctz" -> "CTZ:NRO_CTZ").
std::string normaliseName(std::string_view name);

} // namespace expr
