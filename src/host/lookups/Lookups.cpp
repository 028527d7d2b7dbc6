#include "host/lookups/Lookups.h"

#include "host/lookups/LookupDialog.h"
#include "host/session/Session.h"
#include "platform/text/Text.h"

namespace host {

namespace {

void addFilter(LookupSpec &spec, std::string column, std::string_view value)
{
    spec.filters.push_back({std::move(column), text::clip(value)});
}

} // namespace

LookupSpec lookupSpec(const std::string &name, Session &session, const std::string &argument)
{
    const std::string n = text::upper(name);
    LookupSpec s;
    s.name = n;
    if (n == "BRWVIA") {
        s.title = "Vías de Transporte";
        s.table = "VIA";
        s.key = "VIALLAVE";
        s.columns = {{"VIA", "Vía"}, {"DESCRIPCION", "Descripción"}};
    } else if (n == "SLCFUNCATG") {
        const std::string category = text::clip(session.GLO.STRING.str());
        s.title = category.empty() ? "Funcionarios" : "Funcionarios - " + category;
        s.table = "FUN";
        s.key = "FUNLLAVE";
        s.columns = {{"IDFUNCIONARIO", "Código"}, {"NOMBRE", "Nombre"}, {"CATEGORIA", "Categoría"}};
        addFilter(s, "COMPANIA", session.GLO.CIAUSR.str());
        if (!category.empty())
            addFilter(s, "CATEGORIA", category);
    } else if (n == "SLCPROCATG") {
        s.title = "Proveedores";
        s.table = "PRO";
        s.key = "PROLLAVE";
        s.columns = {{"IDTERCERO", "Código"}, {"RAZONSOCIAL", "Razón Social"}, {"NIT", "NIT"}, {"CIUDAD", "Ciudad"}};
    } else if (n == "BRWUNI") {
        s.title = "Unidades";
        s.table = "UNI";
        s.key = "UNILLAVE";
        s.columns = {{"UNIDAD", "Unidad"}, {"DESCRIPCION", "Descripción"}};
        addFilter(s, "COMPANIA", session.GLO.CIAUSR.str());
        addFilter(s, "BODEGA", session.GLO.BODEGA.str());
    } else if (n == "BRWMND") {
        s.title = "Monedas";
        s.table = "MND";
        s.key = "MNDLLAVE";
        s.columns = {{"MONEDA", "Moneda"}, {"DESCRIPCION", "Descripción"}, {"SIMBOLO", "Símbolo"}};
    } else if (n == "SLCFPF") {
        s.title = "Formas de Pago";
        s.table = "FPF";
        s.key = "FPFLLAVE";
        s.columns = {{"FORMAPAGO", "Forma de Pago"}, {"DESCRIPCION", "Descripción"}, {"DIAS", "Días"}};
        if (!text::clip(argument).empty())
            addFilter(s, "TIPO", argument);
    } else if (n == "SLCIPFCT") {
        s.title = "Imputaciones de Costo";
        s.table = "IPF";
        s.key = "IPFLLAVE";
        s.columns = {{"IMPUTACION", "Imputación"}, {"DESCRIPCION", "Descripción"}, {"DBCR", "Naturaleza"}};
        addFilter(s, "COMPANIA", session.GLO.CIAUSR.str());
    } else if (n == "BRWPLT") {
        const std::string type = text::clip(session.GLO.TIPOPLT.str());
        s.title = "Plantillas";
        s.table = "PLT";
        s.key = "PLTLLAVE";
        s.columns = {{"PLANTILLA", "Plantilla"}, {"DESCRIPCION", "Descripción"}, {"TIPO", "Tipo"}};
        if (!type.empty())
            addFilter(s, "TIPO", type);
    }
    return s;
}

namespace {
ui::LookupResult run(const char *name, Session &session, const std::string &argument)
{
    return runLookup(session, lookupSpec(name, session, argument));
}
} // namespace

ui::LookupResult BRWVIA(Session &s, const std::string &a) { return run("BRWVIA", s, a); }
ui::LookupResult SLCFUNCATG(Session &s, const std::string &a) { return run("SLCFUNCATG", s, a); }
ui::LookupResult SLCPROCATG(Session &s, const std::string &a) { return run("SLCPROCATG", s, a); }
ui::LookupResult BRWUNI(Session &s, const std::string &a) { return run("BRWUNI", s, a); }
ui::LookupResult BRWMND(Session &s, const std::string &a) { return run("BRWMND", s, a); }
ui::LookupResult SLCFPF(Session &s, const std::string &a) { return run("SLCFPF", s, a); }
ui::LookupResult SLCIPFCT(Session &s, const std::string &a) { return run("SLCIPFCT", s, a); }
ui::LookupResult BRWPLT(Session &s, const std::string &a) { return run("BRWPLT", s, a); }

const std::vector<std::pair<std::string, HostLookupFn>> &hostLookups()
{
    static const std::vector<std::pair<std::string, HostLookupFn>> all = {
        {"BRWVIA", BRWVIA}, {"SLCFUNCATG", SLCFUNCATG}, {"SLCPROCATG", SLCPROCATG}, {"BRWUNI", BRWUNI},
        {"BRWMND", BRWMND}, {"SLCFPF", SLCFPF},         {"SLCIPFCT", SLCIPFCT},     {"BRWPLT", BRWPLT},
    };
    return all;
}

} // namespace host
