#pragma once
// RequestMail: each printed request for quotation mailed to its own
// supplier. It takes the bands of the request report as they are printed
// (RequestPrint, the reminders) and draws each quotation again on a report
// of its own, whose PDF is the message's attachment, beside the response
// sheet when one is made. A message goes to the supplier's address
// (PRO:E_MAIL), with the subject "Solicitud de Cotización NRO – RAZON
// SOCIAL" and a short body naming the answer-by date (CTZ:F_CIERRE), through
// the outbox (host::output::Outbox): before the new messages, those still
// waiting there are handed to the server again.
//
// A supplier without an address gets no message: the result names it, and
// its quotation is neither sent nor kept. A message the server did not take
// stays in the outbox and counts as handed over (it goes with the next
// mailing).

#include "host/output/MailMessage.h"
#include "host/output/MailSettings.h"
#include "host/output/Outbox.h"
#include "host/session/Session.h"
#include "platform/report/Layout.h"
#include "platform/report/Report.h"
#include "platform/report/Values.h"
#include "platform/ui/Seams.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace travo {

// A request drawn for the mail.
struct MailedRequest {
    std::string key;        // CTZ:CNSCTZ
    std::string number;     // CTZ:NRO_CTZ
    std::string supplier;   // CTZ:IDTERCERO
    std::string name;       // PRO:RAZONSOCIAL
    std::string address;    // PRO:E_MAIL
    int32_t answerBy = 0;   // CTZ:F_CIERRE
    std::string pdf;        // its own PDF, in a temporary folder
};

struct RequestMailResult {
    struct Line {
        std::string key, number, to;   // `to`: the address, or the supplier for "sin correo"
    };
    std::vector<Line> sent;         // taken by the server
    std::vector<Line> kept;         // in the outbox, not yet taken (keptReason)
    std::vector<Line> noAddress;    // the supplier has no address: no message
    std::vector<Line> notWritten;   // not even in the outbox (notWrittenReason)
    std::string keptReason, notWrittenReason;
    host::output::WaitingMail waiting;   // the outbox's earlier messages, sent again first
    bool reminders = false;              // the messages are reminders

    // The keys whose message was sent or kept in the outbox.
    std::set<std::string> handed() const;
    bool allSent() const { return kept.empty() && noAddress.empty() && notWritten.empty(); }
    // "3 solicitudes enviadas: 00000001 a ventas@..., ...; sin correo:
    // 00000004 Proveedor X"; lines joined by `separator`. The message's
    // lines end in ";", so that one line on a terminal reads as the result.
    std::string summary(const std::string &separator = ";|") const;
};

class RequestMail {
public:
    RequestMail(host::Session &session, ui::Seams &seams, host::output::MailSettings settings);
    ~RequestMail();

    // Every request's own report takes the report's layout and globals
    // (page header values) as the report opened them.
    void start(const report::Layout &layout, const report::Values &globals);
    // Only the quotations whose key passes (all when not set).
    void only(std::function<bool(const std::string &key)> wanted) { wanted_ = std::move(wanted); }
    // A band of the request report, as printed ("item", "total", "cost").
    void band(const std::string &band, const report::Values &values);
    // The sheet attached beside the PDF: false (nothing attached, `error`
    // set) when it cannot be made. By default the response sheet
    // (writeResponseSheet); set empty: the PDF alone.
    using SheetWriter = std::function<bool(const MailedRequest &request, const std::string &path, std::string *error)>;
    void setSheetWriter(SheetWriter writer) { sheet_ = std::move(writer); }
    // Reminders of requests past their answer-by date: "Recordatorio: "
    // before the subject, a body that says so, "recordatorios" in the result.
    void setReminder(bool reminder) { reminder_ = reminder; }

    // The requests drawn so far (after finish(): all of them).
    const std::vector<MailedRequest> &requests() const { return requests_; }
    // The last request's PDF. False (`error` set) when a PDF could not be written.
    bool finish(std::string *error);
    // The outbox's waiting messages, then one message per request. Tells
    // the result through the seams (caption "Correo") unless `quiet`.
    RequestMailResult send(bool quiet = false);

    // The message of one request (its attachments read from disk).
    host::output::MailMessage message(const MailedRequest &request, std::string *error) const;
    std::string subject(const MailedRequest &request) const;
    std::string body(const MailedRequest &request, bool withSheet) const;

private:
    bool closeCurrent();

    host::Session &s_;
    ui::Seams &seams_;
    host::output::MailSettings settings_;
    report::Layout layout_;
    report::Values globals_;
    std::function<bool(const std::string &)> wanted_;
    SheetWriter sheet_;
    bool reminder_ = false;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<report::Report> current_;
    std::string currentKey_;
    bool skipping_ = false;
    std::set<std::string> seen_;
    std::vector<MailedRequest> requests_;
    std::string error_;
};

} // namespace travo
