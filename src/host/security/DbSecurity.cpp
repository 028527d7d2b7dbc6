/*
 * Answers a session's questions about rights from the security tables and finds help texts. Each
 * table lookup clears a record buffer of store_, fills its key fields and fetches by primary key,
 * so the values found stay in that shared buffer until the next lookup of the same table. store_
 * may be another session than session_: the tables are read through the first, while the ZUL
 * rights are set in the second. O_VERIFI() and allows() both rest on verify() and differ in
 * telling a refusal and in keeping the former ZUL rights.
 */
#include "host/security/Security.h"

#include "host/security/Zul045.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/LostConnection.h"
#include "platform/ui/Seams.h"

#include <QDir>
#include <QFile>

#include <cctype>

namespace host {

namespace {

// The answers with fixed positions are built from this, so an empty column must still give one
// blank; otherwise the flags after it would shift one place to the left.
std::string oneChar(const text::TextValue &v)
{
    std::string s = text::left(v.str(), 1);
    return s.empty() ? std::string(" ") : s;
}

} // namespace

DbSecurity::DbSecurity(Session &session, ui::Seams &seams)
    : session_(session), store_(session.rightsSession()), seams_(seams)
{
}

bool DbSecurity::O_VERIFI(std::string_view user, std::string_view application, std::string_view procedure)
{
    // Stays empty when a row is missing or the right is denied; verify() fills it for a failed
    // read, which is how the two kinds of refusal are told apart below.
    db::Error failure;
    if (verify(user, application, procedure, &failure))
        return true;
    // A rights read that failed refuses too, told as the failed read it is
    // (a lost connection by the window, after the action).
    if (!failure)
        seams_.message(kNoRightsText, std::string(procedure), ui::Icon::Exclamation, ui::Ok);
    else if (!ui::toldByWindow(seams_, failure))
        seams_.message(std::string(kRightsUnreadText) + " " + std::string(procedure) + ": " + failure.message,
                       std::string(procedure), ui::Icon::Exclamation, ui::Ok);
    return false;
}

bool DbSecurity::allows(std::string_view user, std::string_view application, std::string_view procedure)
{
    SecurityGlobals &zul = session_.ZUL;
    // verify() zeroes the four rights before it looks anything up, so they are saved first and put
    // back whatever it answers.
    const uint8_t kept[] = {zul.A_ADI, zul.A_MOD, zul.A_BOR, zul.A_VERONLY};
    const bool may = verify(user, application, procedure);
    zul.A_ADI = kept[0];
    zul.A_MOD = kept[1];
    zul.A_BOR = kept[2];
    zul.A_VERONLY = kept[3];
    return may;
}

bool DbSecurity::verify(std::string_view user, std::string_view application, std::string_view procedure,
                        db::Error *failure)
{
    SecurityGlobals &zul = session_.ZUL;
    auto grant = [&](uint8_t adi, uint8_t mod, uint8_t bor, uint8_t ver) {
        zul.A_ADI = adi;
        zul.A_MOD = mod;
        zul.A_BOR = bor;
        zul.A_VERONLY = ver;
    };
    // Done before the first read, so that each early return below leaves no rights over from the
    // procedure checked before.
    grant(0, 0, 0, 0);
    ZUSRRecord &u = store_.rec.ZUSR;
    u.clear();
    u.USUARIO = text::clip(user);
    // tryFetch() answers false both for a missing row and for a failed read. The table's error()
    // separates them, and *failure is written in the second case alone.
    auto readFailed = [&](const file::FileManager &table) {
        if (failure && table.error())
            *failure = table.error();
        return false;
    };
    if (!store_.Access.ZUSR.tryFetch(*ZUSRRecord::table().primaryKey()))
        return readFailed(store_.Access.ZUSR);
    if (u.ACTIVO != 1)
        return false;
    // An administrator is done before ZPRC is read, so needs no procedure row; the ACTIVO test
    // above still applies.
    if (u.ADMIN) {
        grant(1, 1, 1, 1);
        return true;
    }
    ZPRCRecord &p = store_.rec.ZPRC;
    p.clear();
    p.APLICACION = text::clip(application);
    p.PROCESO = text::clip(procedure);
    // The group comes from the ZUSR row just fetched, so this has to follow that read.
    p.GRUPO = u.GRUPO.clipped();
    if (!store_.Access.ZPRC.tryFetch(*ZPRCRecord::table().primaryKey()))
        return readFailed(store_.Access.ZPRC);
    if (p.EJECUTAR != 1)
        return false;
    grant(p.A_ADI, p.A_MOD, p.A_BOR, p.A_VERONLY);
    return true;
}

std::string DbSecurity::LEERSPR(std::string_view application, std::string_view procedure)
{
    ZSPRRecord &r = store_.rec.ZSPR;
    r.clear();
    r.APLICACION = text::clip(application);
    r.PROCESO = text::clip(procedure);
    if (!store_.Access.ZSPR.tryFetch(*ZSPRRecord::table().primaryKey()))
        return " ";
    return oneChar(r.CTLSEG);
}

std::string DbSecurity::LEERSCC(std::string_view application, std::string_view procedure, std::string_view control,
                                std::string_view group, uint8_t)
{
    ZCTLRecord &r = store_.rec.ZCTL;
    // For a group "VENTAS" the first round reads its own row and the second the blank group's.
    // With a blank group the first round is already the general one, and the break keeps it from
    // being read twice.
    for (std::string g : {text::clip(group), std::string()}) {
        r.clear();
        r.APLICACION = text::clip(application);
        r.PROCESO = text::clip(procedure);
        r.CONTROL = text::clip(control);
        r.GRUPO = g;
        if (store_.Access.ZCTL.tryFetch(*ZCTLRecord::table().primaryKey()))
            return oneChar(r.NIVEL) + oneChar(r.MODO);
        if (g.empty())
            break;
    }
    return "  ";
}

std::string DbSecurity::LEERSFL(std::string_view table)
{
    ZSFLRecord &r = store_.rec.ZSFL;
    r.clear();
    r.TABLA = text::clip(table);
    // Callers read the flags by position: 18 blanks put APLICAR at 19, USAGRUPO at 20 and CERRAR
    // at 21. A missing row gives 21 blanks, the same length.
    std::string answer(18, ' ');
    if (!store_.Access.ZSFL.tryFetch(*ZSFLRecord::table().primaryKey()))
        return answer + "   ";
    return answer + oneChar(r.APLICAR) + oneChar(r.USAGRUPO) + oneChar(r.CERRAR);
}

std::string DbSecurity::LEERSFC(std::string_view group, std::string_view field, std::string_view table)
{
    ZSFCRecord &r = store_.rec.ZSFC;
    for (std::string g : {text::clip(group), std::string()}) {
        r.clear();
        r.TABLA = text::clip(table);
        r.CONTROL = text::clip(field);
        r.GRUPO = g;
        // The prompt is fitted to 20 characters so that the five flags land at 21 to 25, whatever
        // its own length.
        if (store_.Access.ZSFC.tryFetch(*ZSFCRecord::table().primaryKey()))
            return text::fit(r.PROMPT.str(), 20) + oneChar(r.DESHABILITAR) + oneChar(r.NOREQUERIDO)
                   + oneChar(r.REQUERIDO) + oneChar(r.OCULTAR) + oneChar(r.DESHABCAMBIO);
        if (g.empty())
            break;
    }
    return std::string(25, ' ');
}

std::string helpDirectory()
{
    const QByteArray set = qgetenv("TRAVO_HELP_DIR");
    if (!set.isEmpty())
        return set.toStdString();
    const std::string folder = ui::applicationFolder();
    // The empty answer makes readHelpFile() return nullopt, so the caller goes on as if there were
    // no file.
    if (folder.empty())
        return {};
    return QDir(QString::fromStdString(folder)).filePath("help").toStdString();
}

std::optional<HelpFile> readHelpFile(const std::string &directory, std::string_view procedure)
{
    // "module:Name" -> Name.md; a name of letters, digits and '_' only.
    std::string name(procedure.substr(procedure.rfind(':') == std::string_view::npos ? 0 : procedure.rfind(':') + 1));
    name = text::clip(name);
    if (name.empty() || directory.empty())
        return std::nullopt;
    // Path separators and dots are refused, so the name cannot lead out of the directory. The cast
    // is needed because std::isalnum is undefined for negative char values, such as the bytes of
    // an accented letter where char is signed.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return std::nullopt;
    QFile f(QDir(QString::fromStdString(directory)).filePath(QString::fromStdString(name) + ".md"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    HelpFile h;
    h.text = QString::fromUtf8(f.readAll()).toStdString();
    // A text of one line gives npos, and substr then takes all of it. "# Clientes" yields the
    // title "Clientes"; "## Clientes" does not begin with "# ", so the file's name is the title.
    const std::size_t end = h.text.find('\n');
    const std::string first = h.text.substr(0, end);
    h.title = first.rfind("# ", 0) == 0 ? text::clip(first.substr(2)) : name;
    return h;
}

void DbSecurity::O_TRAERTF(std::string_view document, std::string_view, std::string_view module,
                           std::string_view procedure)
{
    // A document kept in the database comes first; then the one shipped
    // with the program.
    ZHLPRecord &r = store_.rec.ZHLP;
    r.clear();
    r.DOCUMENTO = text::clip(document);
    // A row whose TEXTO is empty counts as no document and falls through to the help file.
    if (store_.Access.ZHLP.tryFetch(*ZHLPRecord::table().primaryKey()) && !r.TEXTO.empty()) {
        std::string caption = r.TITULO.empty() ? std::string(procedure) : r.TITULO.clipped();
        seams_.showHelp(caption, r.TEXTO.clipped());
        return;
    }
    if (std::optional<HelpFile> h = readHelpFile(helpDirectory(), procedure)) {
        seams_.showHelp(h->title, h->text);
        return;
    }
    seams_.message("No hay documento de ayuda para " + std::string(procedure), std::string(module),
                   ui::Icon::Information, ui::Ok);
}

void DbSecurity::ZUL045(const ControlQueue &controls, const FieldQueue &fields)
{
    // The editor stores the rights: on the primary, with this session's globals.
    if (&store_ != &session_)
        store_.ZUL = session_.ZUL;
    Zul045Window window(store_, seams_, controls, fields);
    window.Run();
}

} // namespace host
