/*
 * Compiles a filter text once and then applies it either to a record in memory or as an SQL
 * condition. compile() rejects unknown names up front; passes() and toSql() each hand the parsed
 * expression a function that resolves names, trying the three variables first and the CTZ columns
 * next. The two resolvers must treat names and types alike, or the same filter would select
 * different rows depending on the way taken.
 */
#include "travo/criteria/CriteriaFilter.h"

#include "platform/text/Text.h"

namespace travo {

namespace {

// "CTZ:F_EMISION" -> its column number in CTZ; -1 for anything else.
int ctzColumn(const std::string &name)
{
    // rfind from position 0 tests the prefix only, and the comparison is case-sensitive; substr(4)
    // below drops these four characters.
    if (name.rfind("CTZ:", 0) != 0)
        return -1;
    return host::CTZRecord::table().column(std::string_view(name).substr(4));
}

std::optional<std::string> variable(const std::string &name, const FilterVariables &v)
{
    if (name == "GLO:CIAUSR")
        return v.CIAUSR;
    if (name == "GLO:BODEGA")
        return v.BODEGA;
    if (name == "GLO:STATUS")
        return v.STATUS;
    return std::nullopt;
}

} // namespace

std::optional<CriteriaFilter> CriteriaFilter::compile(std::string_view filter, std::string *error)
{
    std::optional<expr::Expression> e = expr::Expression::parse(filter, error);
    if (!e)
        return std::nullopt;
    // Only whether a name is known matters here, so empty values will do: variable() answers
    // nullopt for an unknown name and an empty string for a known one.
    const FilterVariables none;
    for (const std::string &n : e->names()) {
        if (ctzColumn(n) < 0 && !variable(n, none)) {
            if (error)
                *error = "Campo no valido en el filtro : " + n;
            return std::nullopt;
        }
    }
    return CriteriaFilter(std::move(*e));
}

bool CriteriaFilter::passes(const host::CTZRecord &ctz, const FilterVariables &vars) const
{
    const file::TableDef &def = host::CTZRecord::table();
    auto resolve = [&](const std::string &name) -> std::optional<db::Value> {
        if (auto v = variable(name, vars))
            return db::Value(*v);
        const int col = ctzColumn(name);
        if (col < 0)
            return std::nullopt;
        if (def.columns[std::size_t(col)].type == file::Type::Date) {
            // No date is day 0, below every date, as the SQL form has it.
            db::Value v = ctz.get(col);
            // With this, a missing date satisfies "before some date" instead of dropping out of
            // the comparison as Null.
            return std::holds_alternative<db::Null>(v) ? db::Value(db::DayNumber{0}) : v;
        }
        return ctz.get(col);
    };
    return e_.evaluate(resolve);
}

std::optional<std::string> CriteriaFilter::toSql(const FilterVariables &vars, std::vector<db::Value> *params,
                                                 std::string *error) const
{
    const file::TableDef &def = host::CTZRecord::table();
    auto map = [&](const std::string &name) -> std::optional<expr::SqlName> {
        if (auto v = variable(name, vars))
            return expr::SqlName::bound(*v);
        const int col = ctzColumn(name);
        if (col < 0)
            return std::nullopt;
        const file::ColumnDef &c = def.columns[std::size_t(col)];
        // Text is the starting kind, kept by the two string types; dates get their own kind, and
        // every remaining type is compared as a number.
        expr::ColumnKind kind = expr::ColumnKind::Text;
        if (c.type == file::Type::Date)
            kind = expr::ColumnKind::Date;
        else if (c.type != file::Type::CString && c.type != file::Type::String)
            kind = expr::ColumnKind::Number;
        expr::SqlName n = expr::SqlName::col("CTZ." + c.name, kind);
        n.nullable = true;
        return n;
    };
    return e_.toSql(map, params, error);
}

} // namespace travo
