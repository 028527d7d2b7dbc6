/*
 * Reads system variables from the VSV table and creates the ones that are missing. LEERVSV looks a
 * variable up by name, relation and argument, and on a miss inserts it with the default and
 * answers that default. ensureSystemVariables runs the same path over a list and reads each
 * variable back to learn whether it was really stored. The overloads taking a Session only pass on
 * its connection.
 */
#include "host/sql/SqlLibrary.h"

#include "host/dictionary/Records.h"
#include "host/session/Session.h"

namespace host {

namespace {

// Changes only the letters a to z; other bytes, such as those of accented UTF-8 letters, stay as
// they are. The result is compared with UPPER(IDVARIABLE) in the query.
std::string asciiUpper(std::string_view s)
{
    std::string u(s);
    for (char &c : u)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return u;
}

// The stored value, or the stored default when the value is blank; nullopt
// when there is no such variable or the read failed.
std::optional<std::string> readVariable(db::Connection &db, const VSVRecord &v, bool *failed)
{
    // When several rows match, the one with the lowest PRIORIDAD wins, then the lowest CNSVSV.
    std::unique_ptr<db::Cursor> c =
        db.query("SELECT DATO, DATO_DF FROM VSV WHERE UPPER(IDVARIABLE) = ? AND RELACION = ? AND ARGUMENTO = ?"
                 " ORDER BY PRIORIDAD, CNSVSV",
                 {asciiUpper(v.IDVARIABLE.clipped()), v.RELACION.clipped(), v.ARGUMENTO.clipped()});
    if (!c) {
        *failed = true;
        return std::nullopt;
    }
    // No row and no cursor error means the variable is missing, which callers may answer by
    // creating it; with an error, failed is set and they must not.
    if (!c->next()) {
        *failed = bool(c->error());
        return std::nullopt;
    }
    // When both columns are blank the answer is an empty string, not nullopt, so the variable
    // still counts as existing.
    std::string value(text::clipView(c->text(0)));
    if (value.empty())
        value = std::string(text::clipView(c->text(1)));
    return value;
}

} // namespace

std::string LEERVSV(db::Connection &db, std::string_view name, uint8_t flag, std::string_view description,
                    std::string_view type, std::string_view defaultValue, std::string_view relation,
                    std::string_view argument)
{
    // The record cuts every text to its column's width.
    VSVRecord v;
    v.CHG = flag;
    v.IDVARIABLE = text::clipView(name);
    v.RELACION = text::clipView(relation);
    v.ARGUMENTO = text::clipView(argument);
    v.DESCRIPCION = text::clipView(description);
    v.TP_VARIABLE = text::clipView(type);
    v.DATO = text::clipView(defaultValue);
    v.DATO_DF = text::clipView(defaultValue);
    // Taken from the record after the cut to column width, so the call that creates the variable
    // answers the same text that later calls will read.
    const std::string dflt = v.DATO.clipped();

    bool failed = false;
    if (std::optional<std::string> value = readVariable(db, v, &failed))
        return *value;
    // After a failed read it is unknown whether the row exists, so nothing is inserted.
    if (failed)
        return dflt;

    // Missing: create it with its default. Two sessions creating it at once
    // collide on the key; the loser reads the winner's row.
    bool savepoint = db.inTransaction() && db.exec("SAVEPOINT leervsv");
    // The insert numbers its own row: the highest CNSVSV plus one, or 1 in an empty table.
    bool inserted = db.exec(
        "INSERT INTO VSV (CHG, IDVARIABLE, RELACION, ARGUMENTO, DESCRIPCION, TP_VARIABLE, DATO, DATO_DF, PROCESO,"
        " PRIORIDAD, CNSVSV) SELECT ?, ?, ?, ?, ?, ?, ?, ?, '', 0, COALESCE(MAX(CNSVSV), 0) + 1 FROM VSV",
        {int64_t(v.CHG), v.IDVARIABLE.clipped(), v.RELACION.clipped(), v.ARGUMENTO.clipped(), v.DESCRIPCION.clipped(),
         v.TP_VARIABLE.clipped(), v.DATO.clipped(), v.DATO_DF.clipped()});
    // PostgreSQL refuses further statements in a transaction after one fails; going back to the
    // savepoint lets the read below and the caller's own work go on.
    if (savepoint)
        db.exec(inserted ? "RELEASE SAVEPOINT leervsv" : "ROLLBACK TO SAVEPOINT leervsv");
    if (!inserted) {
        if (std::optional<std::string> value = readVariable(db, v, &failed))
            return *value;
    }
    return dflt;
}

const std::vector<SystemVariable> &hostSystemVariables()
{
    static const std::vector<SystemVariable> variables{{"Rpt:Logo", 1, "Logo de los reportes", "Alfanumerica", ""}};
    return variables;
}

bool ensureSystemVariables(db::Connection &db, const std::vector<SystemVariable> &variables,
                           std::vector<std::string> *added, std::string *error)
{
    for (const SystemVariable &sv : variables) {
        VSVRecord v;
        v.IDVARIABLE = text::clipView(sv.name);
        bool failed = false;
        if (readVariable(db, v, &failed))
            continue;
        if (!failed) {
            LEERVSV(db, sv.name, sv.flag, sv.description, sv.type, sv.defaultValue);
            // LEERVSV answers the default whether or not the insert worked, so only this second
            // read proves that the row is there.
            if (readVariable(db, v, &failed)) {
                if (added)
                    added->push_back("variable " + std::string(sv.name));
                continue;
            }
        }
        // Reached when a read failed or when the row is still missing after the attempt to create
        // it; the variables later in the list are then not tried.
        if (error)
            *error = "no se pudo crear la variable " + std::string(sv.name) + ": " + db.error().message;
        return false;
    }
    return true;
}

void ensureSystemVariables(db::Connection &db)
{
    // Best effort: the outcome is dropped, since LEERVSV creates a missing variable anyway when it
    // is first read.
    ensureSystemVariables(db, hostSystemVariables(), nullptr);
}

std::string LEERVSV(Session &session, const SystemVariable &v)
{
    return LEERVSV(session.db(), v.name, v.flag, v.description, v.type, v.defaultValue);
}

std::string LEERVSV(Session &session, std::string_view name, uint8_t flag, std::string_view description,
                    std::string_view type, std::string_view defaultValue, std::string_view relation,
                    std::string_view argument)
{
    return LEERVSV(session.db(), name, flag, description, type, defaultValue, relation, argument);
}

} // namespace host
