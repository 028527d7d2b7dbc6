/*
 * Draws each wanted quotation of a running report again as a PDF of its own and mails it to the
 * supplier. start() supplies layout and globals, then band() splits the stream of bands by
 * quotation key: a new key closes the open report and begins the next. finish() closes the last
 * one, and send() passes a message for each request with an address to the outbox. requests_ links
 * the two halves, with the PDFs waiting in a temporary folder.
 */
#include "travo/printing/RequestMail.h"

#include "platform/date/Date.h"
#include "platform/report/PdfOutput.h"
#include "platform/text/Text.h"
#include "travo/sheet/ResponseSheet.h"

#include <QDir>
#include <QFile>

namespace travo {

namespace {

// Failure shows only in error, as an empty file gives an empty string too. error is not cleared on
// success, so callers pass it in empty.
std::string readFile(const std::string &path, std::string *error)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "no se pudo leer " + path + " (" + f.errorString().toStdString() + ")";
        return {};
    }
    return f.readAll().toStdString();
}

// A file name made of the quotation number: letters, digits, '-' and '_'.
std::string fileWord(const std::string &text)
{
    // Other characters become one '_' per byte, so "A/12 b" gives A_12_b, and different numbers
    // can end in the same word. The unsigned cast keeps isalnum() defined for bytes above 127.
    std::string out;
    for (char c : text)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return out.empty() ? "_" : out;
}

// The supplier's addresses, those that are one.
std::vector<std::string> addresses(const std::string &field)
{
    std::vector<std::string> out;
    for (const std::string &a : host::output::MailSettings::splitAddresses(field))
        if (host::output::MailSettings::isAddress(a))
            out.push_back(a);
    return out;
}

std::string joined(const std::vector<RequestMailResult::Line> &lines, const char *between)
{
    std::string out;
    for (const auto &l : lines)
        out += (out.empty() ? "" : ", ") + l.number + between + l.to;
    return out;
}

} // namespace

std::set<std::string> RequestMailResult::handed() const
{
    std::set<std::string> keys;
    for (const auto &l : sent)
        keys.insert(l.key);
    for (const auto &l : kept)
        keys.insert(l.key);
    return keys;
}

std::string RequestMailResult::summary(const std::string &separator) const
{
    std::vector<std::string> parts;
    if (!waiting.sent.empty())
        parts.push_back(std::to_string(waiting.sent.size()) +
                        (waiting.sent.size() == 1 ? " mensaje que esperaba en la bandeja de salida enviado"
                                                  : " mensajes que esperaban en la bandeja de salida enviados"));
    if (waiting.kept > 0)
        parts.push_back(std::to_string(waiting.kept) +
                        (waiting.kept == 1 ? " mensaje sigue esperando en la bandeja de salida ("
                                           : " mensajes siguen esperando en la bandeja de salida (") +
                        waiting.reason + ")");
    // This part is added even when nothing was sent, so the summary is never empty; the parts
    // after it appear only when their list has rows.
    if (sent.empty())
        parts.push_back(reminders ? "Ningún recordatorio enviado" : "Ninguna solicitud enviada");
    else if (reminders)
        parts.push_back(std::to_string(sent.size()) + (sent.size() == 1 ? " recordatorio enviado: " : " recordatorios enviados: ") +
                        joined(sent, " a "));
    else
        parts.push_back(std::to_string(sent.size()) + (sent.size() == 1 ? " solicitud enviada: " : " solicitudes enviadas: ") +
                        joined(sent, " a "));
    if (!kept.empty())
        parts.push_back(std::string(kept.size() == 1 ? "quedó en la bandeja de salida, sin enviar"
                                                     : "quedaron en la bandeja de salida, sin enviar") +
                        " (" + keptReason + "; se envían con el próximo envío): " + joined(kept, " a "));
    if (!noAddress.empty())
        parts.push_back("sin correo: " + joined(noAddress, " "));
    if (!notWritten.empty())
        parts.push_back("no se pudo preparar (" + notWrittenReason + "): " + joined(notWritten, " a "));
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : separator) + p;
    return out;
}

// The lambda holds this, which stays valid because the class can be neither copied nor moved. It
// runs when message() builds the mail, not while the report is drawn.
RequestMail::RequestMail(host::Session &session, ui::Seams &seams, host::output::MailSettings settings)
    : s_(session), seams_(seams), settings_(std::move(settings))
{
    // The supplier's response sheet, which answer --from-sheet reads back.
    sheet_ = [this](const MailedRequest &request, const std::string &path, std::string *error) {
        return writeResponseSheet(s_.db(), request.key, QString::fromStdString(path), error);
    };
}

RequestMail::~RequestMail() = default;

void RequestMail::start(const report::Layout &layout, const report::Values &globals)
{
    // Needed before the first band, as each new report is built from both. Seen keys are left as
    // they are, so a second start() for another pass mails nothing twice.
    layout_ = layout;
    globals_ = globals;
}

void RequestMail::band(const std::string &band, const report::Values &values)
{
    if (band == "item") {
        const std::string key = values.text("CTZ:CNSCTZ");
        // For items A, A, B the first A opens a report, the second joins it and B closes it. A
        // quotation's items must come together: another A after B is a seen key and is dropped.
        // The second condition covers a first key that is blank and so equals the initial
        // currentKey_.
        if (key != currentKey_ || (!current_ && !skipping_)) {
            closeCurrent();
            currentKey_ = key;
            // A second pass of the report draws the same requests again:
            // each is mailed once.
            skipping_ = seen_.count(key) > 0 || (wanted_ && !wanted_(key));
            if (!skipping_) {
                seen_.insert(key);
                // Created with the first request and removed with this object, so the paths in
                // requests_ hold only while it exists.
                if (!folder_)
                    folder_ = std::make_unique<QTemporaryDir>();
                current_ = std::make_unique<report::Report>(layout_);
                current_->globals() = globals_;
                if (!current_->begin()) {
                    error_ = current_->error();
                    current_.reset();
                    // Marks the quotation as dropped: its later bands find no open report and are
                    // ignored.
                    skipping_ = true;
                    return;
                }
                MailedRequest r;
                r.key = key;
                r.number = values.text("CTZ:NRO_CTZ");
                r.supplier = values.text("CTZ:IDTERCERO");
                r.name = values.text("PRO:RAZONSOCIAL");
                r.address = values.text("PRO:E_MAIL");
                if (const report::Values::Value *v = values.find("CTZ:F_CIERRE"); v && std::holds_alternative<double>(*v))
                    r.answerBy = int32_t(std::get<double>(*v));
                // From here on the newest request belongs to the open report; closeCurrent()
                // relies on that when it takes back().
                requests_.push_back(std::move(r));
            }
        }
        if (current_)
            current_->print(band, values);
    } else if (current_) {
        current_->printBand(band, values);
    }
}

bool RequestMail::closeCurrent()
{
    if (!current_)
        return true;
    // Moved out, so current_ is empty again whatever happens below, while the report lives until
    // its pages are in the PDF.
    std::unique_ptr<report::Report> r = std::move(current_);
    // requests_.size() is this request's own position, so the third one, with number A/7, is
    // written to 3-Solicitud-A_7.pdf.
    MailedRequest &request = requests_.back();
    std::string error;
    // A file of its own, however the numbers are (the attachment takes its name from the number).
    const std::string pdf = QDir(folder_->path())
                                .filePath(QString::fromStdString(std::to_string(requests_.size()) + "-Solicitud-" +
                                                                 fileWord(request.number) + ".pdf"))
                                .toStdString();
    // end() comes before the page files are read. On failure pdf stays empty, by which send()
    // knows that the request has nothing to attach.
    if (!r->end() ||
        !report::PdfOutput::write(r->pageFiles(), {r->layout().pageWidth(), r->layout().pageHeight()}, pdf, &error,
                                  nullptr, subject(request))) {
        if (error_.empty())
            error_ = error.empty() ? r->error() : error;
        return false;
    }
    request.pdf = pdf;
    return true;
}

bool RequestMail::finish(std::string *error)
{
    // With no report open closeCurrent() does nothing, which lets send() call this again. The
    // answer covers the whole run, so a PDF that failed earlier also gives false.
    closeCurrent();
    skipping_ = false;
    currentKey_.clear();
    if (error)
        *error = error_;
    return error_.empty();
}

std::string RequestMail::subject(const MailedRequest &request) const
{
    // The PDF is written with this text too, when its report closes, so setReminder() has to come
    // before the bands for PDF and mail to agree.
    return std::string(reminder_ ? "Recordatorio: " : "") + "Solicitud de Cotización " + request.number + " – " +
           (request.name.empty() ? request.supplier : request.name);
}

std::string RequestMail::body(const MailedRequest &request, bool withSheet) const
{
    const std::string company = s_.GLO.EMPRESA.clipped();
    std::string b = "Señores " + (request.name.empty() ? request.supplier : request.name) + ":\n\n";
    if (reminder_) {
        b += "Les recordamos nuestra solicitud de cotización " + request.number + ", adjunta de nuevo";
        b += request.answerBy != date::kNoDate ? ", cuya respuesta esperábamos a más tardar el " +
                                                     date::formatDmy(request.answerBy) + ".\n"
                                               : ".\n";
        b += "Si ya la enviaron, por favor no tengan en cuenta este mensaje.";
    } else {
        b += "Adjuntamos nuestra solicitud de cotización " + request.number + ".\n";
        b += request.answerBy != date::kNoDate ? "Les agradecemos enviar su respuesta a más tardar el " +
                                                     date::formatDmy(request.answerBy) + "."
                                               : "Les agradecemos enviar su respuesta a la mayor brevedad.";
    }
    b += withSheet ? "\nPor favor diligencien la hoja de respuesta adjunta (precios, cantidades, unidades, "
                     "moneda y días de entrega de cada item) y devuélvanla en respuesta a este correo.\n"
                   : "\n";
    b += "\nCordialmente,\n" + (company.empty() ? std::string("Compras") : company) + "\n";
    return b;
}

// error must be given and be empty on entry, because any text in it ends the build. The message is
// then incomplete, so the caller looks at error before using it.
host::output::MailMessage RequestMail::message(const MailedRequest &request, std::string *error) const
{
    host::output::MailMessage m;
    m.from = settings_.from;
    m.to = addresses(request.address);
    m.subject = subject(request);
    const std::string word = fileWord(request.number);
    std::string pdf = readFile(request.pdf, error);
    if (!error->empty())
        return m;
    m.attachments.push_back({"Solicitud-" + word + ".pdf", "application/pdf", std::move(pdf)});
    bool withSheet = false;
    if (sheet_) {
        const std::string path =
            QDir(folder_->path()).filePath(QString::fromStdString(fileWord(request.key) + "-Respuesta.xlsx")).toStdString();
        // A writer that answers false has to set error, since send() goes by that text alone. The
        // request is then not mailed, not even with the PDF.
        if (!sheet_(request, path, error))
            return m;
        std::string data = readFile(path, error);
        if (!error->empty())
            return m;
        m.attachments.push_back({"Respuesta-" + word + ".xlsx",
                                 "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", std::move(data)});
        withSheet = true;
    }
    m.body = body(request, withSheet);
    return m;
}

// Each request ends in exactly one of four lists: noAddress, notWritten, sent or kept. requests_
// is not emptied, so a second send() would deliver them again.
RequestMailResult RequestMail::send(bool quiet)
{
    RequestMailResult result;
    result.reminders = reminder_;
    finish(nullptr);
    host::output::Outbox outbox(settings_);
    // What waited in the outbox goes first, in the order it was written.
    result.waiting = outbox.sendWaiting();
    for (const MailedRequest &request : requests_) {
        RequestMailResult::Line line{request.key, request.number, request.address};
        // Judged by the addresses that pass isAddress(), so a field with text but no usable
        // address lands here too.
        if (addresses(request.address).empty()) {
            line.to = request.name.empty() ? request.supplier : request.name;
            result.noAddress.push_back(line);
            continue;
        }
        std::string error = request.pdf.empty() ? error_ : std::string();
        host::output::MailMessage m;
        if (error.empty())
            m = message(request, &error);
        if (!error.empty()) {
            if (result.notWrittenReason.empty())
                result.notWrittenReason = error;
            result.notWritten.push_back(line);
            continue;
        }
        const host::output::Delivery d = outbox.deliver(m, "Solicitud-" + fileWord(request.number));
        if (d.sent()) {
            result.sent.push_back(line);
        } else if (d.kept()) {
            if (result.keptReason.empty())
                result.keptReason = d.reason;
            result.kept.push_back(line);
        } else {
            if (result.notWrittenReason.empty())
                result.notWrittenReason = d.reason;
            result.notWritten.push_back(line);
        }
    }
    // allSent() looks at this run's requests alone: older mail still waiting is told in the text
    // but leaves the icon at Information, as does a run without requests.
    if (!quiet)
        seams_.message(result.summary(), "Correo", result.allSent() ? ui::Icon::Information : ui::Icon::Exclamation);
    return result;
}

} // namespace travo
