/*
 * Sends statements through a table and turns a rejection into a stop message or a trace line. The
 * sendOr functions share one path: sendSql tries the statement, and only on failure is the table's
 * error read and passed to the matching handler. Their result says whether the statement was
 * taken; whether the user ended the application comes back separately.
 */
#include "travo/data/SqlExec.h"

#include "platform/file/FileManager.h"
#include "platform/text/Text.h"
#include "platform/ui/LostConnection.h"
#include "platform/ui/Seams.h"
#include "travo/data/TraceFile.h"

namespace travo {

bool sendSql(file::FileManager &table, std::string_view statement)
{
    return table.sql(text::clip(statement));
}

std::string errorCodeText(const db::Error &error)
{
    if (!error)
        return {};
    return error.sqlState.empty() ? std::to_string(error.code) : error.sqlState;
}

std::string errorText(const db::Error &error)
{
    if (!error)
        return {};
    return "Error de base de datos (" + errorCodeText(error) + ")";
}

bool stopWithClipboard(ui::Seams &seams, std::string_view statement, const db::Error &error)
{
    const std::string err = errorText(error);
    // Both early exits come before the clipboard is touched, so its content is replaced only when
    // the stop message is shown.
    if (err.empty() || ui::toldByWindow(seams, error))
        return false;
    const std::string sql = text::clip(statement);
    seams.setClipboard(sql);
    return seams.stop(err + " " + sql + " " + error.message);
}

bool stopWithCode(ui::Seams &seams, const db::Error &error)
{
    if (!error || ui::toldByWindow(seams, error))
        return false;
    return seams.stop(errorCodeText(error) + " " + error.message);
}

// Nothing is put between label and message, so the label must bring its own trailing blank.
std::string sqlErrorLine(std::string_view label, const db::Error &error, std::string_view statement)
{
    return std::string(label) + text::clip(error.message) + " " + text::clip(statement);
}

// On success *ended isn't written, so the caller must set it to false beforehand.
bool sendOrStopWithClipboard(ui::Seams &seams, file::FileManager &table, std::string_view statement, bool *ended)
{
    if (sendSql(table, statement))
        return true;
    const bool end = stopWithClipboard(seams, statement, table.error());
    if (ended)
        *ended = end;
    return false;
}

bool sendOrStopWithCode(ui::Seams &seams, file::FileManager &table, std::string_view statement, bool *ended)
{
    if (sendSql(table, statement))
        return true;
    const bool end = stopWithCode(seams, table.error());
    if (ended)
        *ended = end;
    return false;
}

bool sendOrTrace(TraceFile &trace, std::string_view label, file::FileManager &table, std::string_view statement,
                 bool &errorFlag)
{
    if (sendSql(table, statement))
        return true;
    // The flag is only raised here, never lowered, so one flag can gather the failures of several
    // statements.
    errorFlag = true;
    trace.add(sqlErrorLine(label, table.error(), statement));
    return false;
}

const std::vector<std::string> &orderWriteTables()
{
    static const std::vector<std::string> t = {"OCP", "OCPI", "OCPC", "CTZ", "CTZI"};
    return t;
}

} // namespace travo
