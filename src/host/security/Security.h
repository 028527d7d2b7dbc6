#pragma once
// The host security library: procedure rights, control rights, field-level
// rights and help documents, kept in the database (SecurityTables.h). The
// module only asks; the ZUL045 window (Zul045.h) administers what is asked.
//
// Security is the interface the module's frame calls; DbSecurity answers
// from the tables of the session's database. Tests of the frame may give
// their own answers through a derived class.

#include "host/session/Session.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui { class Seams; }

namespace host {

// The security library's refusal, captioned with the procedure's name.
inline constexpr const char *kNoRightsText = "No tiene derechos para ejecutar este procedimiento";
// A rights read the database failed, followed by the procedure and the reason.
inline constexpr const char *kRightsUnreadText = "No se pudieron leer los derechos de";

// Row of the controls queue handed to ZUL045 (ZULQUEUECTL:NOMBRECONTROL).
struct ControlQueueRow {
    CString<41> NOMBRECONTROL;
};
// Row of the fields queue (ZULQUEUECMP:NOMBRECAMPO, ZULQUEUECMP:ARCHIVO).
struct FieldQueueRow {
    CString<41> NOMBRECAMPO;
    CString<41> ARCHIVO;
};
using ControlQueue = std::vector<ControlQueueRow>;
using FieldQueue = std::vector<FieldQueueRow>;

class Security {
public:
    virtual ~Security() = default;

    // May the user run the procedure (or, with "ZUL045", define security)?
    // On true it also sets ZUL.A_ADI, A_MOD, A_BOR and A_VERONLY of the
    // session from the user's rights on that procedure.
    virtual bool O_VERIFI(std::string_view user, std::string_view application, std::string_view procedure) = 0;
    // One character: "1" when control rights are applied to the procedure.
    virtual std::string LEERSPR(std::string_view application, std::string_view procedure) = 0;
    // Two characters for a control: level ("1" hide/disable, "2" disable on
    // change) and mode letter; "  " when no right is stored.
    virtual std::string LEERSCC(std::string_view application, std::string_view procedure, std::string_view control,
                                std::string_view group, uint8_t mode) = 0;
    // At least 21 characters; 19 to 21 are the flags of a table's field
    // rights (apply; use the group; close the form).
    virtual std::string LEERSFL(std::string_view table) = 0;
    // At least 25 characters: prompt text (1 to 20) and five flags (21 to 25:
    // disable, not required, required, hide, disable on change).
    virtual std::string LEERSFC(std::string_view group, std::string_view field, std::string_view table) = 0;
    // Shows the help document.
    virtual void O_TRAERTF(std::string_view document, std::string_view application, std::string_view module,
                           std::string_view procedure) = 0;
    // The rights editor for the procedure in ZUL.PROCESO over these controls
    // and fields; runs modally.
    virtual void ZUL045(const ControlQueue &controls, const FieldQueue &fields) = 0;
};

// Security answered from the security tables of the session's database
// (ZUSR, ZPRC, ZSPR, ZCTL, ZSFL, ZSFC, ZHLP of the dictionary).
//
// O_VERIFI: the user must be in ZUSR and active; ADMIN = 1 may run and
// define everything with every right; anyone else needs the ZPRC row of
// (application, procedure, the user's group) with EJECUTAR = 1, whose A_*
// become the ZUL rights. A database without users lets no one in. A
// refusal clears the ZUL rights and shows "No tiene derechos para ejecutar
// este procedimiento" captioned with the procedure. A failing read refuses
// too, told as a failed read ("No se pudieron leer los derechos de ...",
// or a lost connection by the window: ui::toldByWindow).
// LEERSCC and LEERSFC take the row of the group, else the row with a blank
// group (rights for every group). Missing rows answer blanks.
// O_TRAERTF shows the ZHLP document's text (caption its title) in the help
// viewer; without one, the help file shipped for the procedure
// (readHelpFile over helpDirectory()); without either, says there is none.
// The help files shipped with the program: TRAVO_HELP_DIR when set, else
// the folder "help" beside the program.
std::string helpDirectory();
struct HelpFile {
    std::string title;   // the first line's "# " heading, else the procedure
    std::string text;    // Markdown
};
// <directory>/<procedure>.md for a security name ("module:Name" ->
// Name.md); nullopt when there is none or the name is not a plain one.
std::optional<HelpFile> readHelpFile(const std::string &directory, std::string_view procedure);

class DbSecurity : public Security {
public:
    DbSecurity(Session &session, ui::Seams &seams);

    bool O_VERIFI(std::string_view user, std::string_view application, std::string_view procedure) override;
    // O_VERIFI's answer without its message and leaving the ZUL rights as
    // they were: for a menu that greys what the user may not run.
    bool allows(std::string_view user, std::string_view application, std::string_view procedure);
    std::string LEERSPR(std::string_view application, std::string_view procedure) override;
    std::string LEERSCC(std::string_view application, std::string_view procedure, std::string_view control,
                        std::string_view group, uint8_t mode) override;
    std::string LEERSFL(std::string_view table) override;
    std::string LEERSFC(std::string_view group, std::string_view field, std::string_view table) override;
    void O_TRAERTF(std::string_view document, std::string_view application, std::string_view module,
                   std::string_view procedure) override;
    void ZUL045(const ControlQueue &controls, const FieldQueue &fields) override;

private:
    // The check itself: sets the ZUL rights, shows nothing; a read that
    // failed (not a missing row) leaves its error in *failure.
    bool verify(std::string_view user, std::string_view application, std::string_view procedure,
                db::Error *failure = nullptr);

    Session &session_;   // its ZUL rights are set
    Session &store_;     // the rights are read here (Session::rightsSession)
    ui::Seams &seams_;
};

} // namespace host
