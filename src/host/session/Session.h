#pragma once
// A session: what each procedure started from the host menu works in. One
// database connection, one record buffer and file manager per table, the
// host globals (GLO), the security globals (ZUL) and the request/response
// bytes. Procedures called from inside run in their caller's session, so
// record buffers pass rows between them.

#include "host/dictionary/Records.h"
#include "platform/db/Connection.h"
#include "platform/file/FileManager.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

namespace ui { class Ini; }

namespace host {

using text::CString;
using text::FString;

// Row of the classification-criteria queue GLO:QCL.
struct QCLRow {
    int32_t CNS = 0;
    CString<61> CLASIFICA;
    CString<21> DESDE;
    CString<21> HASTA;
    CString<41> CAMPO;
    int32_t CNSORDEN = 0;
    FString<20> CLASIFORDEN;
    uint8_t MARCA = 0;
};

// Row of GLO:QTX, quotations printed for the first time.
struct QTXRow {
    CString<41> CNSCTZ;
};

struct Globals {
    CString<21> CIAUSR;        // company of the sign-on
    CString<21> BODEGA;        // warehouse of the sign-on
    CString<21> IDSEDE;        // site
    CString<41> PREFIJOCNS;
    CString<31> USUARIO;
    CString<101> EMPRESA;
    int32_t FECHA = 0;         // day number
    int32_t HORA = 0;          // time value
    double TREG = 0;
    std::vector<QCLRow> QCL;
    std::vector<QTXRow> QTX;
    CString<10040> FILTRADO;
    CString<10040> ORDEN;
    CString<256> PRCIMP;
    uint8_t SALTORPMTO = 0;
    CString<21> TIPOPLT;
    CString<256> PATHDLL;
    CString<256> STRING;
    CString<256> VARIABLEALFA;
};

struct SecurityGlobals {
    CString<31> USUARIO;
    FString<12> APLICACION;
    FString<25> PROCESO;
    FString<4> GRUPO;
    FString<60> CNFOPCION;
    uint8_t A_ADI = 0;
    uint8_t A_MOD = 0;
    uint8_t A_BOR = 0;
    uint8_t A_VERONLY = 0;
    // Report output settings of the user (device dialog, report opening).
    FString<9> DESTINO;
    FString<60> TMPFILE;
    CString<31> GENPRINT;
    FString<30> SAVPRINTER;
    int16_t NCOPIAS = 1;
    CString<256> LOGO;
    uint8_t SLCFONT = 0;
    FString<20> TYPEFACE;
    int32_t FONTSIZE = 0;
    int32_t FONTCOLOR = 0;
    int32_t FONTSTYLE = 0;
    uint8_t LANDSCAPE = 0;
    CString<101> COMPANIA;
};

// The sign-on a session is opened with.
struct SignOn {
    std::string url;           // sqlite:PATH or a libpq connection string
    std::string user = "ADMIN";
    std::string company;
    std::string warehouse;
    std::string site;
    bool create = false;       // a missing SQLite file may be made (init only)
};

class Session {
    // First: the file managers below are built over the connection and are
    // destroyed before it.
    std::unique_ptr<db::Connection> db_;

public:
    // Opens the database (Connection::open's rules; a missing SQLite file
    // only with signOn.create); null with a message when it cannot be
    // opened. The sign-on itself is checked by host::SignOnCheck.
    static std::unique_ptr<Session> open(const SignOn &signOn, std::string *errorMessage = nullptr,
                                         file::ErrorSink *errors = nullptr);
    // A session for a query on the read-only server at url (a standby): the
    // globals of the session signed on at the primary, whose rights it
    // reads (rightsSession(); primary must outlive it). Null with a message
    // when the server cannot be opened or has no usable layout.
    static std::unique_ptr<Session> openReading(const std::string &url, Session &primary,
                                                std::string *errorMessage = nullptr,
                                                file::ErrorSink *errors = nullptr);
    Session(std::unique_ptr<db::Connection> db, file::ErrorSink *errors = nullptr);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    db::Connection &db() { return *db_; }
    // Sets the error sink of every file manager.
    void setErrorSink(file::ErrorSink *errors);
    // File manager of a table by code ("CTZ"); null when unknown.
    file::FileManager *access(std::string_view table);

    // Record buffers, one per table.
    Records rec;
    // File managers over those buffers: Access.CTZ works on rec.CTZ.
    FileManagers Access;

    Globals GLO;
    SecurityGlobals ZUL;
    uint8_t GlobalRequest = 0;
    uint8_t GlobalResponse = 0;

    // The signed-on user's own settings (where each window was left, the
    // last and the saved criteria: userSettingsPath); not owned. Null:
    // nothing of the user is kept (tests, the screenshots).
    ui::Ini *userSettings = nullptr;

    // A session that reads its data from a read-only server (--read-db)
    // reads the sign-on and the rights from the session on the primary
    // database set here (not owned); null: from itself.
    Session *primary = nullptr;
    Session &rightsSession() { return primary ? *primary : *this; }
};

// The read-only server the queries read from: the --read-db value when
// given, else the TRAVO_READ_DB setting (the environment); empty: none.
std::string readDatabaseUrl(const std::string &given);

// The host's settings file, COMPRAS.INI in the program's configuration
// folder ($XDG_CONFIG_HOME, else ~/.config, then travo/travo): the mail
// settings ([Correo]) and the output choices ([Salida]).
std::string hostSettingsPath();

// The file of a user's own settings: travo/usuarios/<USER>.ini in the
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), the user code
// upper-cased (codes compare without case); a character a file name
// should not carry becomes "_".
std::string userSettingsPath(std::string_view user);

} // namespace host
