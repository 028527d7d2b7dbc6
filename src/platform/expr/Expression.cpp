/*
 * Turns the text of a row condition into a tree, then tests that tree against values or renders it
 * as an SQL condition with '?' parameters. Parser builds the tree by recursive descent, one token
 * ahead. Evaluator walks it to a Val, asking the resolver for names; Translator walks the same
 * tree to an SqlPart, folding what is already known and refusing what it has no SQL for. Both use
 * the same compare(), negate() and applyFunction(), so a change there moves row tests and folded
 * SQL together, while the SQL written for columns must be kept in step by hand.
 */
#include "platform/expr/Expression.h"

#include "platform/date/Date.h"
#include "platform/text/CString.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <cmath>
#include <cstdint>

namespace expr {

// Literal and Name are leaves, Upper to Not use child a alone, and the rest use a and b. Evaluator
// and Translator handle an Op without a case of its own as a comparison, so a new one needs a case
// in both.
enum class Op { Literal, Name, Upper, Clip, Neg, Not, And, Or, Eq, Ne, Lt, Le, Gt, Ge };

namespace {

// A value during evaluation.
struct Val {
    enum class Kind { Text, Number, Date, Bool };
    Kind kind = Kind::Text;
    std::string text;
    double number = 0;
    int32_t day = 0;
    bool truth = false;

    static Val ofText(std::string s) { Val v; v.text = std::move(s); return v; }
    static Val ofNumber(double n) { Val v; v.kind = Kind::Number; v.number = n; return v; }
    static Val ofDate(int32_t d) { Val v; v.kind = Kind::Date; v.day = d; return v; }
    static Val ofBool(bool b) { Val v; v.kind = Kind::Bool; v.truth = b; return v; }
};

Val fromDb(const db::Value &v)
{
    if (auto s = std::get_if<std::string>(&v))
        return Val::ofText(*s);
    if (auto i = std::get_if<int64_t>(&v))
        return Val::ofNumber(double(*i));
    if (auto d = std::get_if<double>(&v))
        return Val::ofNumber(*d);
    if (auto d = std::get_if<db::DayNumber>(&v))
        return Val::ofDate(d->days);
    // NULL becomes an empty text, so it compares as 0 with a number, as no date with a date and as
    // '' with a text.
    return Val::ofText({});
}

// Whole numbers go to the database as integers: 5.0 is bound as 5, while 2.5 stays a double. Below
// 9e15 a double still holds each whole number exactly, so the cast changes nothing.
db::Value numberParam(double n)
{
    if (std::nearbyint(n) == n && std::fabs(n) < 9e15)
        return int64_t(n);
    return n;
}

bool truthOf(const Val &v)
{
    switch (v.kind) {
    case Val::Kind::Bool: return v.truth;
    case Val::Kind::Number: return v.number != 0;
    case Val::Kind::Date: return v.day != 0;
    // A text is true when something is left after clipping, whatever it says: the text '0' is
    // true, the number 0 is not.
    case Val::Kind::Text: return !text::clipView(v.text).empty();
    }
    return false;
}

std::string textOf(const Val &v)
{
    switch (v.kind) {
    case Val::Kind::Bool: return v.truth ? "1" : "0";
    case Val::Kind::Number: return text::numberText(v.number);
    case Val::Kind::Date: return date::formatDmy(v.day);
    case Val::Kind::Text: return v.text;
    }
    return {};
}

// Day number held by a text: blank is no date (0).
std::optional<int32_t> dayOfText(std::string_view s)
{
    if (text::clipView(s).empty())
        return 0;
    if (auto d = date::parseDmy(s))
        return d;
    return date::fromIso(s);
}

std::optional<double> numberOfText(std::string_view s)
{
    if (text::clipView(s).empty())
        return 0.0;
    return text::parseNumber(s);
}

template <class T>
int order(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Clipping both sides matches the RTRIM that Translator puts around text columns. The result is
// cut down to -1, 0 or 1 so that compare() can negate it.
int compareText(std::string_view a, std::string_view b)
{
    int c = text::clipView(a).compare(text::clipView(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Orders two values of any kinds, giving -1, 0 or 1. The kinds are settled in a fixed order: a
// Bool becomes 1 or 0, two texts compare as texts, then a Date sets the rule, and last a Number. A
// text beside a date or number is converted if it can be; otherwise the date or number is written
// out and compared as text.
int compare(Val a, Val b)
{
    if (a.kind == Val::Kind::Bool)
        a = Val::ofNumber(a.truth);
    if (b.kind == Val::Kind::Bool)
        b = Val::ofNumber(b.truth);
    using K = Val::Kind;
    if (a.kind == K::Text && b.kind == K::Text)
        return compareText(a.text, b.text);
    if (a.kind == K::Date || b.kind == K::Date) {
        bool swapped = a.kind != K::Date;
        const Val &d = swapped ? b : a;
        const Val &o = swapped ? a : b;
        int c;
        if (o.kind == K::Date)
            c = order(d.day, o.day);
        else if (o.kind == K::Number)
            c = order(double(d.day), o.number);
        else if (auto od = dayOfText(o.text))
            c = order(d.day, *od);
        else
            c = compareText(date::formatDmy(d.day), o.text);
        return swapped ? -c : c;
    }
    // At least one number, the other a number or a text.
    bool swapped = a.kind != K::Number;
    // The number is put first and the sign turned back at the end. For '12' against 5, n is 5 and
    // o is '12'; order(5, 12) gives -1, and the swap makes it 1, so '12' > 5 holds.
    const Val &n = swapped ? b : a;
    const Val &o = swapped ? a : b;
    int c;
    if (o.kind == K::Number)
        c = order(n.number, o.number);
    else if (auto on = numberOfText(o.text))
        c = order(n.number, *on);
    else
        c = compareText(text::numberText(n.number), o.text);
    return swapped ? -c : c;
}

bool holds(Op op, int c)
{
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    default: return false;
    }
}

// The operator to use once the operands change places: 5 < X becomes X > 5. Eq and Ne read the
// same both ways and come back unchanged.
Op flipped(Op op)
{
    switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Le: return Op::Ge;
    case Op::Gt: return Op::Lt;
    case Op::Ge: return Op::Le;
    default: return op;
    }
}

const char *sqlOp(Op op)
{
    switch (op) {
    case Op::Eq: return "=";
    case Op::Ne: return "<>";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    default: return "?";
    }
}

} // namespace

// One step of the parsed tree: literal counts for Op::Literal and name for Op::Name, already
// normalised. Children belong to their parent, and neither evaluating nor translating changes the
// tree, so one parse serves many rows.
struct Node {
    Op op = Op::Literal;
    Val literal;
    std::string name;
    std::unique_ptr<Node> a, b;
};

namespace {

// ---- parsing

struct Token {
    enum class Kind { End, Name, Text, Number, LParen, RParen, Comma, Compare, Minus };
    Kind kind = Kind::End;
    std::string text;   // name as written, literal text, or operator
    double number = 0;
    std::size_t pos = 0;  // 0-based byte offset
};

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    // Returns null exactly when error_ was set, since each path that gives up calls fail() first.
    // An empty text is an error too: the first token is End, and parsePrimary() refuses it.
    std::unique_ptr<Node> parse(std::string *error)
    {
        std::unique_ptr<Node> root;
        if (advance())
            root = parseOr();
        // A complete expression may be followed by something that is no operator, as in A = 1 B;
        // without this test the tail would be silently dropped.
        if (root && tok_.kind != Token::Kind::End)
            fail("sobra texto", tok_.pos);
        if (!error_.empty()) {
            if (error)
                *error = error_;
            return nullptr;
        }
        return root;
    }

private:
    // One budget shared by parentheses, function arguments, NOT and minus signs, to keep the
    // parser's recursion off the end of the stack. The outermost parseOr() takes one level,
    // leaving 199 for nesting.
    static constexpr int kMaxDepth = 200;

    // Keeps the first error, as later ones tend to follow from it. The position shown starts at 1:
    // an error at offset 0 measures an empty prefix and adds one. It returns false so that
    // advance() can pass the result straight on.
    bool fail(const std::string &what, std::size_t pos)
    {
        if (error_.empty())
            error_ = "Expresión incorrecta: " + what + " (posición " + std::to_string(text::length(s_.substr(0, pos)) + 1) + ")";
        return false;
    }

    // Reads the next token into tok_, replacing the previous one, and returns false only after
    // fail(). At the end of the text it yields End and returns true, and does so again if called
    // again.
    bool advance()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
        tok_ = Token{};
        tok_.pos = pos_;
        if (pos_ >= s_.size())
            return true;
        char c = s_[pos_];
        if (isNameStart(c)) {
            std::size_t start = pos_;
            while (pos_ < s_.size() && isNameChar(s_[pos_]))
                ++pos_;
            // prefix:field or prefix.field, as often as written
            while (pos_ + 1 < s_.size() && (s_[pos_] == ':' || s_[pos_] == '.') && isNameChar(s_[pos_ + 1])) {
                ++pos_;
                while (pos_ < s_.size() && isNameChar(s_[pos_]))
                    ++pos_;
            }
            tok_.kind = Token::Kind::Name;
            tok_.text = std::string(s_.substr(start, pos_ - start));
            return true;
        }
        // The sign is not part of the number: -5 is read as Minus and 5, and parseUnary() joins
        // them. A letter directly after the digits, as in 12abc, is an error rather than two
        // tokens.
        if (isDigit(c) || (c == '.' && pos_ + 1 < s_.size() && isDigit(s_[pos_ + 1]))) {
            std::size_t start = pos_;
            while (pos_ < s_.size() && isDigit(s_[pos_]))
                ++pos_;
            if (pos_ < s_.size() && s_[pos_] == '.') {
                ++pos_;
                while (pos_ < s_.size() && isDigit(s_[pos_]))
                    ++pos_;
            }
            if (pos_ < s_.size() && isNameStart(s_[pos_]))
                return fail("número mal escrito", start);
            tok_.kind = Token::Kind::Number;
            tok_.number = text::parseNumber(s_.substr(start, pos_ - start)).value_or(0);
            return true;
        }
        if (c == '\'') {
            std::size_t start = pos_++;
            std::string lit;
            for (;;) {
                if (pos_ >= s_.size())
                    return fail("falta la comilla que cierra el texto", start);
                if (s_[pos_] == '\'') {
                    // Two quotes in a row stand for one quote within the text, so 'it''s' gives
                    // it's. This is the form that quote() writes.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                        lit += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                lit += s_[pos_++];
            }
            tok_.kind = Token::Kind::Text;
            tok_.text = std::move(lit);
            return true;
        }
        ++pos_;
        switch (c) {
        case '(': tok_.kind = Token::Kind::LParen; return true;
        case ')': tok_.kind = Token::Kind::RParen; return true;
        case ',': tok_.kind = Token::Kind::Comma; return true;
        case '-': tok_.kind = Token::Kind::Minus; return true;
        case '=': tok_.kind = Token::Kind::Compare; tok_.text = "="; return true;
        case '<':
        case '>':
            tok_.kind = Token::Kind::Compare;
            tok_.text = std::string(1, c);
            // The second character is taken only for <=, >= and <>. "><" stays two comparison
            // tokens, which the parser refuses.
            if (pos_ < s_.size() && (s_[pos_] == '=' || (c == '<' && s_[pos_] == '>')))
                tok_.text += s_[pos_++];
            return true;
        default:
            return fail(std::string("carácter inesperado '") + c + "'", pos_ - 1);
        }
    }

    // Keywords match in any case, so kw must be given in capitals. A prefixed name such as X:AND
    // is a single token and does not count as a keyword.
    bool isKeyword(const char *kw) const
    {
        return tok_.kind == Token::Kind::Name && text::upper(tok_.text) == kw;
    }

    static std::unique_ptr<Node> make(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b = nullptr)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // Loosest level of the grammar; below it come AND, NOT, comparisons, the minus sign and single
    // values. So A=1 OR B=2 AND C=3 groups the last two. Runs of OR are grouped from the left.
    std::unique_ptr<Node> parseOr()
    {
        if (++depth_ > kMaxDepth) {
            fail("demasiados niveles de paréntesis", tok_.pos);
            return nullptr;
        }
        auto a = parseAnd();
        while (a && isKeyword("OR")) {
            if (!advance())
                return nullptr;
            auto b = parseAnd();
            if (!b)
                return nullptr;
            a = make(Op::Or, std::move(a), std::move(b));
        }
        // Only success gives the level back; a failure ends the whole parse, so depth_ no longer
        // matters then.
        --depth_;
        return a;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto a = parseNot();
        while (a && isKeyword("AND")) {
            if (!advance())
                return nullptr;
            auto b = parseNot();
            if (!b)
                return nullptr;
            a = make(Op::And, std::move(a), std::move(b));
        }
        return a;
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword("NOT")) {
            if (++depth_ > kMaxDepth) {
                fail("demasiados niveles de NOT", tok_.pos);
                return nullptr;
            }
            if (!advance())
                return nullptr;
            // NOT takes a whole comparison, so NOT A = B means NOT (A = B). Calling itself here
            // also allows NOT NOT A.
            auto a = parseNot();
            --depth_;
            return a ? make(Op::Not, std::move(a)) : nullptr;
        }
        return parseComparison();
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto a = parseUnary();
        if (!a || tok_.kind != Token::Kind::Compare)
            return a;
        const std::string &t = tok_.text;
        // The operator has to be worked out before advance(), because t refers to tok_.text, which
        // advance() overwrites.
        Op op = t == "=" ? Op::Eq : t == "<>" ? Op::Ne : t == "<" ? Op::Lt : t == "<=" ? Op::Le
              : t == ">" ? Op::Gt : Op::Ge;
        if (!advance())
            return nullptr;
        auto b = parseUnary();
        if (!b)
            return nullptr;
        // A < B < C is refused instead of comparing the truth of A < B with C. Parentheses make
        // that meaning explicit and do parse.
        if (tok_.kind == Token::Kind::Compare) {
            fail("dos comparaciones seguidas", tok_.pos);
            return nullptr;
        }
        return make(op, std::move(a), std::move(b));
    }

    std::unique_ptr<Node> parseUnary()
    {
        if (tok_.kind == Token::Kind::Minus) {
            if (++depth_ > kMaxDepth) {
                fail("demasiados signos", tok_.pos);
                return nullptr;
            }
            if (!advance())
                return nullptr;
            auto a = parseUnary();
            --depth_;
            return a ? make(Op::Neg, std::move(a)) : nullptr;
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> parsePrimary()
    {
        // A copy, because advance() replaces tok_ while the name, text and position of this token
        // are still needed.
        Token t = tok_;
        switch (t.kind) {
        case Token::Kind::LParen: {
            if (!advance())
                return nullptr;
            auto e = parseOr();
            if (!e)
                return nullptr;
            if (tok_.kind != Token::Kind::RParen) {
                fail("se esperaba ')'", tok_.pos);
                return nullptr;
            }
            return advance() ? std::move(e) : nullptr;
        }
        case Token::Kind::Text:
        case Token::Kind::Number: {
            auto n = std::make_unique<Node>();
            n->literal = t.kind == Token::Kind::Text ? Val::ofText(t.text) : Val::ofNumber(t.number);
            return advance() ? std::move(n) : nullptr;
        }
        case Token::Kind::Name: {
            std::string up = text::upper(t.text);
            // A keyword here means that an operand is missing, as in A = AND B. Without this test
            // the keyword would be taken for a column name.
            if (up == "AND" || up == "OR" || up == "NOT") {
                fail("falta un valor antes de " + up, t.pos);
                return nullptr;
            }
            if (!advance())
                return nullptr;
            // Only a following '(' makes a function, so UPPER on its own is an ordinary name.
            if (tok_.kind != Token::Kind::LParen) {
                auto n = std::make_unique<Node>();
                n->op = Op::Name;
                n->name = normaliseName(t.text);
                return n;
            }
            Op op;
            if (up == "UPPER")
                op = Op::Upper;
            else if (up == "CLIP")
                op = Op::Clip;
            else {
                fail("función desconocida " + t.text, t.pos);
                return nullptr;
            }
            if (!advance())
                return nullptr;
            auto arg = parseOr();
            if (!arg)
                return nullptr;
            if (tok_.kind != Token::Kind::RParen) {
                fail("se esperaba ')' tras el argumento de " + t.text, tok_.pos);
                return nullptr;
            }
            return advance() ? make(op, std::move(arg)) : nullptr;
        }
        case Token::Kind::End:
            fail("la expresión termina antes de tiempo", t.pos);
            return nullptr;
        default:
            fail("se esperaba un valor", t.pos);
            return nullptr;
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    Token tok_;
    std::string error_;
    int depth_ = 0;
};

// ---- evaluation

Val applyFunction(Op op, Val v)
{
    if (v.kind == Val::Kind::Bool)
        v = Val::ofText(textOf(v));
    if (v.kind != Val::Kind::Text)
        return v;
    return Val::ofText(op == Op::Upper ? text::upper(v.text) : text::clip(v.text));
}

// The result is a Number for each kind: a date gives its negated day number, and a text that is no
// number counts as 0.
Val negate(const Val &v)
{
    switch (v.kind) {
    case Val::Kind::Number: return Val::ofNumber(-v.number);
    case Val::Kind::Date: return Val::ofNumber(-double(v.day));
    case Val::Kind::Bool: return Val::ofNumber(v.truth ? -1 : 0);
    case Val::Kind::Text: return Val::ofNumber(-numberOfText(v.text).value_or(0));
    }
    return v;
}

// Holds a reference to the resolver, so it must not outlive the call that made it. An unknown name
// does not stop the walk: it yields an empty text and sets error, and evaluate() then throws the
// result away.
struct Evaluator {
    const Resolver &resolve;
    std::string error;

    Val eval(const Node &n)
    {
        switch (n.op) {
        case Op::Literal: return n.literal;
        case Op::Name: {
            // An empty resolver makes each name unknown instead of throwing on the call.
            std::optional<db::Value> v = resolve ? resolve(n.name) : std::nullopt;
            if (!v) {
                if (error.empty())
                    error = "Nombre desconocido en la expresión: " + n.name;
                return Val{};
            }
            return fromDb(*v);
        }
        case Op::Upper:
        case Op::Clip: return applyFunction(n.op, eval(*n.a));
        case Op::Neg: return negate(eval(*n.a));
        case Op::Not: return Val::ofBool(!truthOf(eval(*n.a)));
        case Op::And: {
            // Both sides always, so an unknown name is reported whatever the row.
            bool a = truthOf(eval(*n.a));
            bool b = truthOf(eval(*n.b));
            return Val::ofBool(a && b);
        }
        case Op::Or: {
            bool a = truthOf(eval(*n.a));
            bool b = truthOf(eval(*n.b));
            return Val::ofBool(a || b);
        }
        default: {
            Val a = eval(*n.a);
            Val b = eval(*n.b);
            return Val::ofBool(holds(n.op, compare(a, b)));
        }
        }
    }
};

// ---- SQL

struct SqlPart {
    bool constant = false;
    Val value;                       // when constant
    std::string sql;                 // otherwise
    bool condition = false;          // sql is a condition, not a column value
    ColumnKind kind = ColumnKind::Text;
    std::vector<db::Value> params;
};

SqlPart constantPart(Val v)
{
    SqlPart p;
    p.constant = true;
    p.value = std::move(v);
    return p;
}

SqlPart conditionPart(std::string sql, std::vector<db::Value> params = {})
{
    SqlPart p;
    p.sql = std::move(sql);
    p.condition = true;
    p.params = std::move(params);
    return p;
}

struct Translator {
    const ColumnMapper &map;
    std::string error;

    std::optional<SqlPart> refuse(const std::string &why)
    {
        if (error.empty())
            error = why;
        return std::nullopt;
    }

    // Returns an empty optional once something was refused, with the first reason in error;
    // callers only pass it upwards.
    std::optional<SqlPart> tr(const Node &n)
    {
        switch (n.op) {
        case Op::Literal: return constantPart(n.literal);
        case Op::Name: return name(n.name);
        case Op::Upper:
        case Op::Clip: {
            auto a = tr(*n.a);
            if (!a)
                return a;
            if (a->constant)
                return constantPart(applyFunction(n.op, a->value));
            if (a->condition)
                return refuse("Condición usada como texto en la expresión");
            // CLIP adds no SQL, since name() already trims text columns or was told that they are
            // trimmed. Number and date columns stay as they are under both functions.
            if (n.op == Op::Upper && a->kind == ColumnKind::Text)
                a->sql = "UPPER(" + a->sql + ")";
            return a;
        }
        case Op::Neg: {
            auto a = tr(*n.a);
            if (!a)
                return a;
            if (a->constant)
                return constantPart(negate(a->value));
            if (a->condition || a->kind != ColumnKind::Number)
                return refuse("Signo sobre una columna que no es numérica");
            a->sql = "(-" + a->sql + ")";
            return a;
        }
        case Op::Not: {
            auto a = condition(*n.a);
            if (!a)
                return a;
            if (a->constant)
                return constantPart(Val::ofBool(!truthOf(a->value)));
            a->sql = "NOT (" + a->sql + ")";
            return a;
        }
        case Op::And:
        case Op::Or: {
            auto a = condition(*n.a);
            // Both sides have to translate even if the first already decides the result, so a
            // column that is not allowed is refused in 1=0 AND X=1 too. Evaluator likewise looks
            // at both sides.
            auto b = a ? condition(*n.b) : std::nullopt;
            if (!a || !b)
                return std::nullopt;
            bool isAnd = n.op == Op::And;
            // A known side decides the result or drops out.
            for (SqlPart *known : {&*a, &*b}) {
                if (!known->constant)
                    continue;
                bool t = truthOf(known->value);
                // False decides an AND and true decides an OR; the opposite value leaves the other
                // side as the whole result. So 1=1 AND X=2 becomes just the test on X, and 1=1 OR
                // X=2 becomes true with no parameters left over.
                if (t != isAnd)
                    return constantPart(Val::ofBool(t));
                return known == &*a ? std::move(*b) : std::move(*a);
            }
            SqlPart r = conditionPart("(" + a->sql + (isAnd ? " AND " : " OR ") + b->sql + ")", std::move(a->params));
            r.params.insert(r.params.end(), b->params.begin(), b->params.end());
            return r;
        }
        default: return comparison(n);
        }
    }

    // A constant passes here and is judged by truthOf(). A bare column is refused, although
    // evaluate() accepts one and tests its truth.
    std::optional<SqlPart> condition(const Node &n)
    {
        auto p = tr(n);
        if (p && !p->constant && !p->condition)
            return refuse("Una columna sola no es una condición");
        return p;
    }

    // The column text goes into the SQL exactly as the mapper gave it, so the mapper decides what
    // may appear there. A name that has a value instead of a column becomes a constant and is
    // folded.
    std::optional<SqlPart> name(const std::string &nm)
    {
        std::optional<SqlName> s = map ? map(nm) : std::nullopt;
        if (!s)
            return refuse("Columna no permitida en la expresión: " + nm);
        if (s->value)
            return constantPart(fromDb(*s->value));
        if (s->column.empty())
            return refuse("Columna no permitida en la expresión: " + nm);
        SqlPart p;
        p.kind = s->kind;
        p.sql = s->column;
        // In SQL a comparison with NULL is neither true nor false, and NOT does not change that,
        // so such a row would fail both ways. A nullable text column C that is not trimmed becomes
        // RTRIM(COALESCE(C,'')). Date columns keep their NULL, which dateComparison() deals with.
        if (s->kind == ColumnKind::Text) {
            if (s->nullable)
                p.sql = "COALESCE(" + p.sql + ",'')";
            if (!s->trimmed)
                p.sql = "RTRIM(" + p.sql + ")";
        } else if (s->kind == ColumnKind::Number && s->nullable) {
            p.sql = "COALESCE(" + p.sql + ",0)";
        }
        return p;
    }

    std::optional<SqlPart> comparison(const Node &n)
    {
        auto a = tr(*n.a);
        auto b = a ? tr(*n.b) : std::nullopt;
        if (!a || !b)
            return std::nullopt;
        if (a->condition || b->condition)
            return refuse("Comparación de condiciones sin forma SQL");
        Op op = n.op;
        if (a->constant && b->constant)
            return constantPart(Val::ofBool(holds(op, compare(a->value, b->value))));
        if (!a->constant && !b->constant) {
            // Two date columns are refused because a NULL on either side would leave the
            // comparison unknown instead of counting as day 0.
            if (a->kind != b->kind || a->kind == ColumnKind::Date)
                return refuse("Comparación entre columnas sin forma SQL");
            // No parameters are lost here: column parts carry none, as name() adds none and UPPER
            // and the minus sign only wrap the text.
            SqlPart r = conditionPart(a->sql + " " + sqlOp(op) + " " + b->sql);
            return r;
        }
        // From here on the column is in a and the constant in b. 5 < X therefore becomes X > ?
        // with 5 as its parameter.
        if (a->constant) {
            std::swap(a, b);
            op = flipped(op);
        }
        const SqlPart &col = *a;
        const Val &v = b->value;
        switch (col.kind) {
        case ColumnKind::Text:
            if (v.kind != Val::Kind::Text)
                return refuse("Comparación de una columna de texto con un número o una fecha");
            return conditionPart(col.sql + " " + sqlOp(op) + " ?", {std::string(text::clipView(v.text))});
        case ColumnKind::Number: {
            std::optional<double> num;
            if (v.kind == Val::Kind::Number)
                num = v.number;
            else if (v.kind == Val::Kind::Bool)
                num = v.truth ? 1 : 0;
            else if (v.kind == Val::Kind::Date)
                num = v.day;
            else
                num = numberOfText(v.text);
            // compare() falls back to comparing as text in this case. A number column has no such
            // form here, so the expression is refused rather than given another meaning.
            if (!num)
                return refuse("Comparación de una columna numérica con un texto que no es un número");
            return conditionPart(col.sql + " " + sqlOp(op) + " ?", {numberParam(*num)});
        }
        case ColumnKind::Date: {
            std::optional<int32_t> day;
            if (v.kind == Val::Kind::Date)
                day = v.day;
            else if (v.kind == Val::Kind::Number && std::nearbyint(v.number) == v.number && std::fabs(v.number) < 1e9)
                day = int32_t(v.number);
            else if (v.kind == Val::Kind::Text)
                day = dayOfText(v.text);
            if (!day)
                return refuse("Comparación de una columna de fecha con un valor que no es una fecha");
            return dateComparison(col.sql, op, *day);
        }
        }
        return refuse("Comparación sin forma SQL");
    }

    // A date column holds NULL for no date, which compares as day 0.
    std::optional<SqlPart> dateComparison(const std::string &col, Op op, int32_t day)
    {
        // A column counts as day 0 or later, so it is greater than a negative day. holds(op, 1)
        // answers for all rows: true for >, >= and <>, false for the others.
        if (day < 0)
            return constantPart(Val::ofBool(holds(op, 1)));
        // With day 0 standing for NULL, "not after 0" means no date and "after 0" means some date.
        // Each date is at least 0 and none is below it, so >= and < are constants.
        if (day == 0) {
            switch (op) {
            case Op::Eq:
            case Op::Le: return conditionPart(col + " IS NULL");
            case Op::Ne:
            case Op::Gt: return conditionPart(col + " IS NOT NULL");
            case Op::Ge: return constantPart(Val::ofBool(true));
            default: return constantPart(Val::ofBool(false));
            }
        }
        std::string cmp = col + " " + sqlOp(op) + " ?";
        // No date lies before each positive day, so <, <= and <> must let NULL through: F < day 10
        // gives (F IS NULL OR F < ?). For =, > and >= a NULL row fails anyway. The parentheses
        // keep the OR together inside a larger condition.
        if (op == Op::Lt || op == Op::Le || op == Op::Ne)
            cmp = "(" + col + " IS NULL OR " + cmp + ")";
        return conditionPart(cmp, {db::DayNumber{day}});
    }
};

// Lists each name once, in the order of first appearance from left to right, in its normalised
// form.
void collectNames(const Node &n, std::vector<std::string> &out)
{
    if (n.op == Op::Name) {
        for (const auto &s : out)
            if (s == n.name)
                return;
        out.push_back(n.name);
    }
    if (n.a)
        collectNames(*n.a, out);
    if (n.b)
        collectNames(*n.b, out);
}

} // namespace

// The tree copies its names and literals, so textIn need not outlive the call.
std::optional<Expression> Expression::parse(std::string_view textIn, std::string *error)
{
    Parser p(textIn);
    std::unique_ptr<Node> root = p.parse(error);
    if (!root)
        return std::nullopt;
    return Expression(std::shared_ptr<const Node>(std::move(root)));
}

// False means either that the condition does not hold or that a name was unknown. Only error tells
// them apart, and it is not touched on success, so pass it in empty.
bool Expression::evaluate(const Resolver &resolve, std::string *error) const
{
    Evaluator ev{resolve, {}};
    bool r = truthOf(ev.eval(*root_));
    if (!ev.error.empty()) {
        if (error)
            *error = ev.error;
        return false;
    }
    return r;
}

std::optional<std::string> Expression::toSql(const ColumnMapper &map, std::vector<db::Value> *params,
                                             std::string *error) const
{
    Translator t{map, {}};
    std::optional<SqlPart> p = t.condition(*root_);
    if (!p) {
        if (error)
            *error = t.error;
        return std::nullopt;
    }
    // The text can stand in a WHERE clause even when nothing depends on a column; a condition
    // known in advance adds no parameters.
    if (p->constant)
        return std::string(truthOf(p->value) ? "1=1" : "1=0");
    // Values are appended after those already in params, and only on success. The condition must
    // therefore be placed after the SQL whose '?' marks those earlier values fill.
    if (params)
        params->insert(params->end(), p->params.begin(), p->params.end());
    return p->sql;
}

std::vector<std::string> Expression::names() const
{
    std::vector<std::string> out;
    collectNames(*root_, out);
    return out;
}

// Writes a text as a literal that the parser reads back unchanged: it's becomes 'it''s', and an
// empty text becomes two quotes.
std::string quote(std::string_view s)
{
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
    return out;
}

// Makes cli.code and CLI:Code the same name, CLI:CODE. Resolvers and column mappers are asked for
// names in this form, so their keys must be in it too.
std::string normaliseName(std::string_view name)
{
    std::string out = text::upper(name);
    for (char &c : out)
        if (c == '.')
            c = ':';
    return out;
}

} // namespace expr
