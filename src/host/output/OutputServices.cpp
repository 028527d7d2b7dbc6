/*
 * Takes a report from the user's choice of device to a mailed PDF or an exported table, asking and
 * telling through the seams. O_GETDEV settles destination and base path and leaves them in the
 * session's ZUL globals and the INI. O_ENVIARMAIL turns a page list into a PDF in a temporary
 * folder and leaves storing and sending to Outbox; WINEXPEXCEL copies the queues into an
 * ExportTable for TableExport to write. Mail and export clear their last result on entry, so
 * lastMail() and lastExport() speak of the latest call.
 */
#include "host/output/OutputServices.h"

#include "host/output/DeviceDialog.h"
#include "host/output/ExportDialog.h"
#include "host/output/MailMessage.h"
#include "host/output/MailSettings.h"
#include "host/output/Outbox.h"
#include "host/output/TableExport.h"
#include "platform/report/OutputFile.h"
#include "platform/report/PdfOutput.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cctype>
#include <optional>
#include <cstdlib>
#include <cstdio>

#include <QDir>

namespace host::output {

namespace {

// Makes a procedure name fit for a file name: "RPT:Ventas mes" gives "RPT_Ventas_mes".
// O_ENVIARMAIL uses the one result for the PDF, the attachment and the stored message, so the
// three agree.
std::string underscored(std::string name)
{
    for (char &c : name)
        if (c == ':' || c == '/' || c == '\\' || c == ' ')
            c = '_';
    return name.empty() ? "travo" : name;
}

// The page size of a page list's layout line "...PAPER(PAPER:USER,8500,11000)...";
// a report area wider than the paper means the pages are landscape.
report::PageSize layoutPageSize(const std::string &line)
{
    report::PageSize size;
    // In "PAPER(PAPER:USER,8500,11000)" the first comma after "PAPER(" stands before 8500, so
    // sscanf reads 8500 and 11000 from there. A missing or non-positive measure leaves the default
    // size.
    auto paper = line.find("PAPER(");
    if (paper != std::string::npos) {
        int w = 0, h = 0;
        auto comma = line.find(',', paper);
        if (comma != std::string::npos && std::sscanf(line.c_str() + comma + 1, "%d,%d", &w, &h) == 2 && w > 0 &&
            h > 0)
            size = {w, h};
    }
    // AT(x,y,w,h) is the report area. With AT(500,500,10000,7500) on 8500 x 11000 the right edge
    // is 10500, beyond 8500, so the page becomes 11000 x 8500. Paper already wider than tall is
    // not turned.
    auto at = line.find("AT(");
    int x = 0, y = 0, w = 0, h = 0;
    if (at != std::string::npos && std::sscanf(line.c_str() + at + 3, "%d,%d,%d,%d", &x, &y, &w, &h) == 4 &&
        x + w > size.width && size.width < size.height)
        std::swap(size.width, size.height);
    return size;
}

} // namespace

// The session and the seams are held by reference and the INI by bare pointer, so they must
// outlive this object.
OutputServices::OutputServices(Session &session, ui::Seams &seams, ui::Ini *settings)
    : session_(session), seams_(seams), settings_(settings)
{
}

std::vector<std::string> OutputServices::outputFiles(const ui::DeviceChoice &choice)
{
    std::string d = choice.destination;
    for (char &c : d)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Without a base path no file can be named, and O_GETDEV then has nothing to ask about.
    if (choice.path.empty())
        return {};
    if (choice.destination == "Disco")
        return {choice.path};
    if (d == "ARCHIVO")
        return {choice.path + ".syt"};
    // Only the first page copy is named: base path "ventas" gives "ventas.wsy" and
    // "ventas001.wmf".
    if (d == "METAFILE" || d == "EMAIL")
        return {choice.path + ".wsy", choice.path + "001.wmf"};
    return {};
}

void OutputServices::O_GETDEV()
{
    auto &Z = session_.ZUL;
    std::string report = Z.PROCESO.clipped();
    for (char &c : report)
        if (c == ':')
            c = '_';
    if (report.empty())
        report = "travo";
    // Each report keeps its own base path: another report's would offer
    // that report's file to be written over.
    const std::string pathKey = Z.PROCESO.clipped() + ".Archivo";
    // The session's own values win; the INI is read only while no destination is set. Copies that
    // are not a number read as 0 and are raised to 1, and "250" is cut to 99.
    if (Z.DESTINO.empty() && settings_) {
        Z.DESTINO = settings_->fetch("Salida", "Destino");
        Z.GENPRINT = settings_->fetch("Salida", "Impresora");
        Z.NCOPIAS = int16_t(std::clamp(std::atoi(settings_->fetch("Salida", "Copias", "1").c_str()), 1, 99));
    }
    ui::DeviceChoice choice;
    choice.destination = Z.DESTINO.clipped();
    if (choice.destination.empty())
        choice.destination = "Pantalla";
    if (settings_)
        choice.path = settings_->fetch("Salida", pathKey);
    if (choice.path.empty()) {
        // In the user's documents (or home) folder: a fixed name in the
        // shared temporary folder could be taken by another user first.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
        // A folder that does not exist, or the root itself, gives no default, and neither does a
        // path of more than 60 bytes: the dialog then opens with the path empty.
        choice.path = QFileInfo(folder).isDir() && folder != QDir::rootPath()
                          ? QDir(folder).filePath(QString::fromStdString(report)).toStdString()
                          : std::string();
        if (choice.path.size() > 60)
            choice.path.clear();
    }
    choice.printer = Z.GENPRINT.clipped();
    choice.copies = Z.NCOPIAS > 0 ? Z.NCOPIAS : 1;

    bool chosen = false;
    std::optional<ui::DeviceChoice> declined;
    // Each turn shows the dialog with the choice as the last turn left it. The loop ends on a
    // cancel, on a choice that fails the check, with choice.replace set, when none of the output
    // files exists, or when the user agrees to replace them.
    for (;;) {
        chosen = seams_.chooseDevice(choice, [](ui::DeviceChoice &c) { return DeviceDialog::run(c); });
        if (chosen && !DeviceDialog::check(choice).empty()) {
            seams_.message(DeviceDialog::check(choice), "Dispositivo de Salida", ui::Icon::Exclamation);
            chosen = false;
        }
        // The same files again after declining them: the report ends.
        if (chosen && declined && declined->destination == choice.destination && declined->path == choice.path)
            chosen = false;
        if (!chosen || choice.replace)
            break;
        std::string existing;
        // The first file found stands for all of them: one question covers the whole set.
        for (const std::string &file : outputFiles(choice))
            if (existing.empty() && QFileInfo::exists(QString::fromStdString(file)))
                existing = file;
        if (existing.empty())
            break;
        if (seams_.message("El archivo " + existing + " ya existe.|¿Desea reemplazarlo?", "Dispositivo de Salida",
                           ui::Icon::Question, ui::Yes | ui::No, ui::No) == ui::Yes)
            break;
        // Remembered for the test above; without it, a chooser that keeps giving the same answer
        // would turn this loop for ever.
        declined = choice;
    }
    // A cancel returns before the ZUL choice and the INI are written, so the earlier destination,
    // path, printer and copies stay as they were.
    if (!chosen) {
        Z.PROCESO = "";
        session_.GlobalRequest = 2;
        return;
    }
    Z.DESTINO = choice.destination;
    Z.TMPFILE = choice.path;
    Z.GENPRINT = choice.printer;
    Z.NCOPIAS = int16_t(std::clamp(choice.copies, 1, 99));
    // Written from the ZUL fields, so the INI keeps what the session holds. The path goes under
    // the report's own key, taken at entry; the other three keys are shared by all reports.
    if (settings_) {
        settings_->update("Salida", "Destino", Z.DESTINO.clipped());
        settings_->update("Salida", pathKey, Z.TMPFILE.clipped());
        settings_->update("Salida", "Impresora", Z.GENPRINT.clipped());
        settings_->update("Salida", "Copias", std::to_string(Z.NCOPIAS));
    }
}

void OutputServices::CONTEOPAGINAS(const std::string &file, int32_t pages, int32_t position)
{
    // Page 1 starts a new count: a report of 3 pages followed by one of 2 leaves 2 entries.
    if (position == 1)
        counted_.clear();
    counted_.push_back({file, pages, position});
}

void OutputServices::O_ENVIARMAIL(const std::string &company, const std::string &pageList,
                                  const std::string &procedure, const std::string &to, const std::string &subject,
                                  const std::string &body, uint8_t)
{
    mail_ = {};
    MailSettings settings = MailSettings::read(settings_);
    // Stores the text for lastMail() and shows the same text, so the two cannot differ. Each early
    // exit below goes through it.
    auto tell = [&](std::string text, ui::Icon icon) {
        mail_.message = text;
        seams_.message(text, "Correo", icon);
    };

    // The pages of the list, as one PDF.
    QFile list(QString::fromStdString(pageList));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return tell("No se pudo leer la lista de páginas " + pageList, ui::Icon::Exclamation);
    std::vector<std::string> pages;
    std::string layout;
    QTextStream in(&list);
    // Only the very first line can be the layout, and only if it begins with "#"; otherwise it
    // counts as a page. Blank lines are skipped, so pages.size() is the page count the default
    // body gives.
    for (bool first = true; !in.atEnd(); first = false) {
        std::string line = in.readLine().toStdString();
        if (first && line.rfind("#", 0) == 0)
            layout = line;
        else if (!line.empty())
            pages.push_back(line);
    }
    // The folder and the PDF in it are deleted when this method returns, so the PDF has to be read
    // into the message before then.
    QTemporaryDir work;
    std::string name = underscored(procedure);
    std::string pdf = QDir(work.path()).filePath(QString::fromStdString(name + ".pdf")).toStdString();
    std::string error;
    if (!work.isValid() || !report::PdfOutput::write(pages, layoutPageSize(layout), pdf, &error, nullptr, procedure))
        return tell("No se pudo preparar el documento del correo: " + error, ui::Icon::Exclamation);
    QFile pdfFile(QString::fromStdString(pdf));
    pdfFile.open(QIODevice::ReadOnly);

    MailMessage m;
    m.from = settings.from;
    // Recipients given by the caller replace those of the settings; the two lists are not joined.
    m.to = to.empty() ? settings.to : MailSettings::splitAddresses(to);
    m.subject = !subject.empty() ? subject : procedure + (company.empty() ? "" : " - " + company);
    // Procedure "Ventas", company "Norte" and 3 pages give "Se adjunta el reporte Ventas de Norte
    // (3 páginas)."
    m.body = !body.empty() ? body
                           : "Se adjunta el reporte " + procedure + (company.empty() ? "" : " de " + company) + " (" +
                                 std::to_string(pages.size()) + (pages.size() == 1 ? " página).\n" : " páginas).\n");
    m.attachments.push_back({name + ".pdf", "application/pdf", pdfFile.readAll().toStdString()});

    // The outbox first: whatever happens next, the message is not lost.
    Outbox outbox(settings);
    const Delivery d = outbox.deliver(m, name);
    using Cause = Delivery::Cause;
    if (d.state == Delivery::State::NotWritten) {
        std::string text = d.reason;
        // The reason stands alone as a sentence here, so its first letter is made a capital. This
        // relies on the reason beginning with "n"; a reason worded otherwise needs this line
        // changed.
        if (!text.empty())
            text[0] = 'N';
        return tell(text, ui::Icon::Exclamation);
    }
    mail_.outboxFile = d.file;
    const std::string kept = ".|El mensaje quedó en la bandeja de salida:|" + d.file;
    // Each cause of a kept message returns from here; only None goes on to the sent part below. A
    // new Cause needs its own case, or its message would be reported as sent.
    switch (d.cause) {
    case Cause::Settings:
        return tell("No se envió el correo: " + d.reason + kept, ui::Icon::Exclamation);
    case Cause::NoServer:
        return tell("No hay servidor de correo configurado" + kept, ui::Icon::Information);
    case Cause::NoRecipient:
        return tell("No hay destinatario de correo configurado" + kept, ui::Icon::Exclamation);
    case Cause::Refused:
        return tell("No se pudo enviar el correo: " + d.reason + kept, ui::Icon::Exclamation);
    case Cause::None:
        break;
    }
    // Sent: kept among the sent messages, out of the outbox.
    mail_.sent = true;
    mail_.outboxFile.clear();
    std::string recipients;
    for (const auto &r : m.to)
        recipients += (recipients.empty() ? "" : ", ") + r;
    tell("Correo enviado a " + recipients, ui::Icon::Information);
}

void OutputServices::WINEXPEXCEL(const std::vector<QHLRow> &headers, const std::vector<QDATRow> &rows,
                                 const std::vector<std::string> &params, int16_t, const std::string &title,
                                 const std::string &target, uint8_t, uint8_t)
{
    // Cleared before the first possible return, so a cancel or a failed write leaves lastExport()
    // empty.
    exported_.clear();
    // A list shorter than the index reads as an empty parameter, and so takes the same default.
    auto param = [&](std::size_t i) { return i < params.size() ? params[i] : std::string(); };
    ExportTable table;
    table.title = title;
    table.separator = param(1).empty() ? ";" : param(1);
    table.root = param(8).empty() ? "REPORT" : param(8);
    for (const auto &h : headers) {
        table.headings.push_back(h.NOMBRE.clipped());
        table.widths.push_back(h.LONGITUD);
        // A text picture (@s) marks a column of codes: kept as text.
        const std::string picture = h.PICT.clipped();
        table.codes.push_back(picture.size() > 1 && picture[0] == '@' && (picture[1] == 's' || picture[1] == 'S'));
    }
    if (table.headings.empty()) {
        // No headings: the columns that hold something, named by position.
        std::size_t used = 0;
        // The rightmost filled cell of all the rows sets the count: rows filling only C1 and C4
        // give four columns, C1 to C4. No widths or codes are set here; TableExport checks their
        // size before reading them.
        for (const auto &r : rows)
            for (std::size_t i = 0; i < r.C.size(); ++i)
                if (!r.C[i].empty())
                    used = std::max(used, i + 1);
        for (std::size_t i = 0; i < used; ++i)
            table.headings.push_back("C" + std::to_string(i + 1));
    }
    for (const auto &r : rows) {
        std::vector<std::string> cells;
        // Cells beyond the last heading are dropped.
        for (std::size_t i = 0; i < table.headings.size() && i < r.C.size(); ++i)
            cells.push_back(r.C[i].clipped());
        table.rows.push_back(std::move(cells));
    }

    ui::ExportChoice choice;
    std::string list = param(7).empty() ? "HTML|EXCEL|WORD|ASCII|XML|" : param(7);
    std::string cur;
    // The added "|" closes a last name that has none after it. Empty and unknown names are left
    // out: "HTML||OTRO|XML" gives HTML and XML.
    for (char c : list + "|") {
        if (c == '|') {
            if (!cur.empty() && !TableExport::extension(cur).empty())
                choice.targets.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Also keeps the list from being empty, which front() below requires.
    if (choice.targets.empty())
        choice.targets = {"HTML", "EXCEL", "WORD", "ASCII", "XML"};
    choice.target = std::find(choice.targets.begin(), choice.targets.end(), "EXCEL") != choice.targets.end()
                        ? "EXCEL"
                        : choice.targets.front();
    choice.path = target + TableExport::extension(choice.target);
    if (!seams_.chooseExport(choice, [&](ui::ExportChoice &c) { return ExportDialog::run(c, title); }))
        return;
    std::string path = choice.path;
    // Completed before the question, so that it asks about the file really written: "ventas" for
    // XML becomes "ventas.xml", while "ventas.dat" stays as typed.
    if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty())
        path += TableExport::extension(choice.target);
    if (QFileInfo::exists(QString::fromStdString(path)) &&
        seams_.message("El archivo " + path + " ya existe.|¿Desea reemplazarlo?", "Exportacion", ui::Icon::Question,
                       ui::Yes | ui::No, ui::No) != ui::Yes)
        return;
    std::string error;
    if (!TableExport::write(choice.target, path, table, &error)) {
        seams_.message(error, "Exportacion", ui::Icon::Exclamation);
        return;
    }
    exported_ = path;
    seams_.message("Se exportaron " + std::to_string(table.rows.size()) + " filas a|" + path, "Exportacion",
                   ui::Icon::Information);
}

} // namespace host::output
