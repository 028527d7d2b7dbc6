#pragma once
// The host's catalogue lookups, as the module calls them: GlobalRequest
// holds the request (4 select, 6 view only), the caller leaves the current
// code in the table's record buffer, and on GlobalResponse 1 (Completed)
// the chosen row is in that buffer. Lists are of the signed-on company
// (and warehouse) where the table has one.

#include "host/lookups/LookupList.h"
#include "platform/ui/Seams.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host {

class Session;

ui::LookupResult BRWVIA(Session &session, const std::string &argument = {});      // transport vias
ui::LookupResult SLCFUNCATG(Session &session, const std::string &argument = {});  // employees of the category in GLO.STRING
ui::LookupResult SLCPROCATG(Session &session, const std::string &argument = {});  // suppliers
ui::LookupResult BRWUNI(Session &session, const std::string &argument = {});      // units
ui::LookupResult BRWMND(Session &session, const std::string &argument = {});      // currencies
ui::LookupResult SLCFPF(Session &session, const std::string &argument = {});      // payment forms of type `argument` ("P")
ui::LookupResult SLCIPFCT(Session &session, const std::string &argument = {});    // cost imputations
ui::LookupResult BRWPLT(Session &session, const std::string &argument = {});      // templates of type GLO.TIPOPLT

// The list each lookup shows in this session (filters filled in).
LookupSpec lookupSpec(const std::string &name, Session &session, const std::string &argument = {});

using HostLookupFn = std::function<ui::LookupResult(Session &, const std::string &)>;
// Every lookup by its name, for registering with the module.
const std::vector<std::pair<std::string, HostLookupFn>> &hostLookups();

} // namespace host
