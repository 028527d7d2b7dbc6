#pragma once
// Currencies (MND) and exchange rates (TRAVO_TASA) written straight through
// a session's records, and the rates table read back as one line:
//
//   testsupport::insertCurrency(session(), "USD", "Dólar");
//   testsupport::insertRate(session(), "USD", date::fromYmd(2027, 1, 1), 4000);
//   testsupport::rateList(session().db());   // "USD 2027-01-01 4000.0;"

#include "host/dictionary/Records.h"
#include "host/session/Session.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace testsupport {

inline void insertCurrency(host::Session &s, const std::string &code, const std::string &name = {})
{
    host::MNDRecord &m = s.rec.MND;
    m.clear();
    m.MONEDA = code;
    if (!name.empty())
        m.DESCRIPCION = name;
    ASSERT_TRUE(s.Access.MND.insert()) << s.Access.MND.error().message;
}

inline void insertRate(host::Session &s, const std::string &currency, int32_t from, double rate)
{
    host::TRAVO_TASARecord &r = s.rec.TRAVO_TASA;
    r.clear();
    r.MONEDA = currency;
    r.DESDE = from;
    r.TASA = rate;
    ASSERT_TRUE(s.Access.TRAVO_TASA.insert()) << s.Access.TRAVO_TASA.error().message;
}

// Every rate as "MONEDA DESDE TASA;" in currency and date order (DESDE's
// date part only).
inline std::string rateList(db::Connection &db)
{
    std::string out;
    auto c = db.query("SELECT MONEDA, DESDE, TASA FROM TRAVO_TASA ORDER BY MONEDA, DESDE");
    while (c && c->next())
        out += c->text(0) + " " + c->text(1).substr(0, 10) + " " + c->text(2) + ";";
    return out;
}

} // namespace testsupport
