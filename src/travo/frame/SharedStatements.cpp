#include "travo/frame/SharedStatements.h"

#include "host/sql/SqlLibrary.h"
#include "platform/text/Text.h"

namespace travo::statements {

std::string quotationItems(host::Session &session, std::string_view cnsctz)
{
    // Sent without its trailing blank, as every built statement.
    return "SELECT * FROM CTZI  WHERE  CTZI.CNSCTZ =  " + host::FNSQLFMT(session, text::clip(cnsctz))
           + " ORDER BY CTZI.CNSCTZ";
}

} // namespace travo::statements
