#pragma once
// The host's output operations for reports: the device dialog (O_GETDEV),
// page accounting (CONTEOPAGINAS), mail of a report's pages (O_ENVIARMAIL)
// and export of a report's data to a file (WINEXPEXCEL).
//
// They work on a session's security globals (ZUL.DESTINO, ZUL.TMPFILE, ...),
// ask the user through the seams and read the host's settings from its INI
// file (section [Correo] for mail, see MailSettings.h).

#include "host/session/Session.h"
#include "platform/ui/Ini.h"
#include "platform/ui/Seams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host::output {

// Row of the export header queue QHL: one export column. A text picture
// ("@s20") in PICT keeps the column's cells text (codes); a number picture
// or none lets a cell that reads as a number be one.
struct QHLRow {
    int16_t ID = 0;
    FString<100> NOMBRE;
    int16_t LONGITUD = 0;
    FString<50> PICT;
};

// Row of the export data queue QDAT: C1..C140.
struct QDATRow {
    static constexpr int columns = 140;
    std::vector<CString<256>> C = std::vector<CString<256>>(columns);
};

// A page counted by CONTEOPAGINAS.
struct CountedPage {
    std::string file;
    int32_t pages = 0;
    int32_t position = 0;
};

// What the last mail operation did.
struct MailOutcome {
    bool sent = false;           // accepted by the server
    std::string outboxFile;      // the .eml kept in the outbox (empty when sent and not kept)
    std::string message;         // what the user was told
};

// Destinations of the device dialog.
inline const char *const Destinations[] = {"Pantalla", "Impresora", "Disco", "Archivo", "MetaFile", "Email"};

class OutputServices {
public:
    // settings: the host's INI (may be null: no mail server, defaults, nothing kept).
    OutputServices(Session &session, ui::Seams &seams, ui::Ini *settings);

    // Shows the device dialog. Sets ZUL.DESTINO, ZUL.TMPFILE, ZUL.GENPRINT,
    // ZUL.NCOPIAS from the choice; a cancel empties ZUL.PROCESO and sets
    // GlobalRequest to 2. The dialog starts from the session's last
    // destination, printer and copies, or those kept in the settings
    // (section [Salida]) from an earlier run; the base path is the report's
    // own (ZUL.PROCESO): the one it used last, else its name in the user's
    // documents folder. A choice whose output files exist is taken only when
    // the user agrees to replace them (or choice.replace says so); else the
    // dialog opens again for another name.
    void O_GETDEV();
    // The files the output of a choice is written to: the PDF ("Disco"), the
    // text export ("Archivo"), the page list and the first page copy
    // ("MetaFile", "Email"); none for the others.
    static std::vector<std::string> outputFiles(const ui::DeviceChoice &choice);

    // Counts one rendered page (position 1..pages of `file`).
    void CONTEOPAGINAS(const std::string &file, int32_t pages, int32_t position);
    const std::vector<CountedPage> &countedPages() const { return counted_; }

    // Mails the pages listed in the page list file (.wsy) as one PDF. The
    // message is always written to the outbox first; it leaves the outbox
    // only when the server accepted it. The user is told the outcome.
    void O_ENVIARMAIL(const std::string &company, const std::string &pageList, const std::string &procedure,
                      const std::string &to = {}, const std::string &subject = {}, const std::string &body = {},
                      uint8_t flag = 0);
    const MailOutcome &lastMail() const { return mail_; }

    // Exports the header and data queues to a file of the target the user
    // chooses among those of params[7] ("HTML|EXCEL|WORD|ASCII|XML|").
    // params[1] is the ASCII field separator, params[8] the XML root name.
    // `target` is the file's name without extension (the default offered).
    void WINEXPEXCEL(const std::vector<QHLRow> &headers, const std::vector<QDATRow> &rows,
                     const std::vector<std::string> &params, int16_t option, const std::string &title,
                     const std::string &target, uint8_t flag1, uint8_t flag2);
    // The file the last export wrote (empty when cancelled or failed).
    const std::string &lastExport() const { return exported_; }

private:
    Session &session_;
    ui::Seams &seams_;
    ui::Ini *settings_;
    std::vector<CountedPage> counted_;
    MailOutcome mail_;
    std::string exported_;
};

} // namespace host::output
