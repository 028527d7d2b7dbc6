/*
 * Checks the criteria rows' column references and turns the used rows into conditions, either a
 * report filter with its order text or SQL. A column name goes into these texts bare, while bounds
 * become literals, so checkCriteriaColumns has to pass before a builder runs. The SQL builders get
 * their literals from criterionLiteral, which needs the table definitions to tell date columns
 * from the rest. The view filter instead quotes each bound as text through filterLiteral.
 */
#include "travo/criteria/CriteriaText.h"

#include "host/sql/SqlLibrary.h"
#include "platform/file/TableDef.h"
#include "platform/text/Text.h"

namespace travo {

namespace {

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isName(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!isNameChar(c))
            return false;
    return true;
}

// Splits at the first separator and lets only name characters stand on either side. "CTZ.VIA.X"
// gives the column "VIA.X", whose dot fails isName, so blanks, quotes and operators are refused
// the same way. The first table with a matching name decides; null entries are skipped.
bool knownColumn(std::string_view ref, const std::vector<const file::TableDef *> &tables, bool colonAllowed)
{
    std::size_t sep = ref.find_first_of(colonAllowed ? ".:" : ".");
    if (sep == std::string_view::npos)
        return false;
    std::string_view table = ref.substr(0, sep), column = ref.substr(sep + 1);
    if (!isName(table) || !isName(column))
        return false;
    for (const file::TableDef *t : tables)
        if (t && text::sameCode(t->name, table))
            return t->column(column) >= 0;
    return false;
}

// Splits at a dot only, so a reference in the colon form counts as no date column and its bounds
// stay text.
bool isDateColumn(std::string_view ref, const std::vector<const file::TableDef *> &tables)
{
    std::size_t sep = ref.find('.');
    if (sep == std::string_view::npos)
        return false;
    std::string_view table = ref.substr(0, sep), column = ref.substr(sep + 1);
    for (const file::TableDef *t : tables) {
        if (!t || !text::sameCode(t->name, table))
            continue;
        for (const file::ColumnDef &c : t->columns)
            if (text::sameCode(c.name, column))
                return c.type == file::Type::Date;
    }
    return false;
}

// Appending to a CSTRING(10040) text: clip, add, cut.
void appendClipped(CriteriaText &t, std::string_view tail)
{
    std::string s = text::clip(t.str());
    s += tail;
    t = s;
}

} // namespace

std::string unknownColumnMessage(std::string_view column)
{
    return "Campo de Clasificacion no Valido : " + text::clip(column);
}

// Stops at the first used row that fails. Rows without priority are not checked, since the
// builders skip them too.
std::optional<std::string> checkCriteriaColumns(const CriteriaQueue &queue,
                                                const std::vector<const file::TableDef *> &tables,
                                                bool colonAllowed)
{
    for (const host::QCLRow &row : queue) {
        if (!isUsed(row))
            continue;
        if (!knownColumn(row.CAMPO.clipped(), tables, colonAllowed))
            return unknownColumnMessage(row.CAMPO.str());
    }
    return std::nullopt;
}

std::string filterLiteral(std::string_view value)
{
    std::string out = "'";
    // Doubling keeps a quote inside the value from ending the literal: D'A becomes 'D''A'.
    for (char c : value) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

// Every piece begins with a comma or " And ", so the caller's starts must already hold an order
// column and, in the filter, an open parenthesis with a first condition. The parenthesis is closed
// even when no row is used.
void appendViewFilter(const CriteriaQueue &queue, CriteriaText &filter, CriteriaText &order)
{
    for (const host::QCLRow &row : queue) {
        if (!isUsed(row))
            continue;
        std::string campo = row.CAMPO.clipped();
        appendClipped(order, "," + campo);
        appendClipped(filter, " And " + campo + " >= " + filterLiteral(row.DESDE.clipped()) + " AND " + campo +
                                  " <= " + filterLiteral(row.HASTA.clipped()));
    }
    appendClipped(filter, ")");
    host::ODRIVERPEGAR("");
}

std::string criterionLiteral(db::Engine engine, std::string_view campo, std::string_view value,
                             const std::vector<const file::TableDef *> &tables)
{
    if (isDateColumn(campo, tables))
        if (int32_t day = host::sqlDateDayNumber(value))
            return host::FNSQLFMT(engine, db::DayNumber{day});
    return host::FNSQLFMT(engine, value);
}

std::string appendSqlConditions(db::Engine engine, std::string_view sql, const CriteriaQueue &queue,
                                const std::vector<const file::TableDef *> &tables)
{
    std::string out(sql);
    for (const host::QCLRow &row : queue) {
        if (!isUsed(row))
            continue;
        // The column name itself is upper-cased here; no SQL UPPER call is written, so the stored
        // values are compared as they are.
        std::string campo = text::upper(row.CAMPO.clipped());
        out = text::clip(out);
        out += " AND " + campo + " >= " + criterionLiteral(engine, campo, row.DESDE.clipped(), tables) + " AND " +
               campo + "<= " + criterionLiteral(engine, campo, row.HASTA.clipped(), tables);
    }
    return out;
}

std::string appendSqlConditionsUpperFirst(db::Engine engine, std::string_view where, const CriteriaQueue &queue,
                                          const std::vector<const file::TableDef *> &tables)
{
    // With no used row the text comes back unchanged, trailing blanks included, because clipping
    // happens only before a condition is added.
    std::string out(where);
    for (const host::QCLRow &row : queue) {
        if (!isUsed(row))
            continue;
        std::string campo = row.CAMPO.clipped();
        out = text::clip(out);
        out += " AND " + campo + " <= " + criterionLiteral(engine, campo, row.HASTA.clipped(), tables) + " AND " +
               campo + " >= " + criterionLiteral(engine, campo, row.DESDE.clipped(), tables);
    }
    return out;
}

} // namespace travo
