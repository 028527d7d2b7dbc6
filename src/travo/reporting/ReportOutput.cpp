/*
 * Carries a report's output from the device choice to the preview. start() settles the destination
 * and base path, open() prepares the layout, and text lines and export rows gather until write()
 * builds the output and publish() names the files. open() has to come before write(), since it
 * sets the page size that the PDFs, the printer and the preview use. Failures in write() and
 * publish() go through fail(), which drops the files not yet named. A text export still held at
 * destruction is named there, so discard() and publish() both let go of it.
 */
#include "travo/reporting/ReportOutput.h"

#include "platform/date/Date.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/ProgressWindow.h"
#include "platform/text/Text.h"
#include "travo/frame/Module.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace travo {

namespace {

std::string upper(std::string s)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented letters give where char is signed.
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

ReportOutput::ReportOutput(host::Session &session, Module &module, Profile profile)
    : session_(session), module_(module), profile_(std::move(profile)),
      host_(session, module.seams(), &module.ini()), ownProgress_(std::make_unique<report::NoProgress>()),
      progress_(ownProgress_.get())
{
}

ReportOutput::~ReportOutput()
{
    // A run that ended without finish() (nothing to evaluate) still leaves
    // its text export file, as created at the start.
    std::string error;
    if (text_ && !text_->publish(&error))
        module_.seams().message(error, "Atencion", ui::Icon::Exclamation);
}

bool ReportOutput::is(const char *destination) const { return upper(destination_) == upper(destination); }

void ReportOutput::setFileName(const std::string &name) { module_.FILENAME = name; }

bool ReportOutput::start()
{
    auto &Z = session_.ZUL;
    Z.PROCESO = profile_.procedure;
    session_.GLO.FECHA = date::today();
    session_.GLO.HORA = date::clockNow();

    host_.O_GETDEV();
    // Both exits leave failed_ false, which is how a caller tells a cancelled dialog from an
    // export file that could not be created.
    if (session_.GlobalRequest == 2 || Z.PROCESO.empty())
        return false;
    destination_ = Z.DESTINO.clipped();
    std::string base = Z.TMPFILE.clipped();

    // "Disco": the output goes to the file of the base path through the
    // printer of the dialog; the printer in use is kept.
    if (destination_ == "Disco") {
        Z.SAVPRINTER = report::PrintOutput::defaultPrinterName();
        pdf_ = base;
    }
    // Set again because the dialog works on the same ZUL fields; publish() later hands PROCESO to
    // the mail.
    Z.PROCESO = profile_.procedure;

    if (is("Archivo")) {
        std::string name = base + ".syt";
        setFileName(name);
        QString path = QString::fromStdString(module_.FILENAME.clipped());
        text_ = std::make_unique<TextExport>();
        if (!text_->create(path.toStdString())) {
            // The report is not run for an export that cannot be written.
            module_.seams().message(text_->error(), "Atencion", ui::Icon::Exclamation);
            // Without this reset the destructor would try to publish a file that was never
            // created.
            text_.reset();
            failed_ = true;
            Z.PROCESO = "";
            return false;
        }
    }

    // A progress set through setProgress() before start() keeps the window from opening. If the
    // seams do not run the callback, the NoProgress from the constructor stays in use.
    if (progress_ == ownProgress_.get())
        module_.seams().progressWindow([this] {
            auto window = std::make_unique<report::ProgressWindow>(QApplication::activeWindow());
            window->setText("");
            // The assignment destroys the object progress_ points to, so progress_ must be
            // redirected right after it. A reference taken from progress() before start() may
            // dangle for the same reason.
            ownProgress_ = std::move(window);
            progress_ = ownProgress_.get();
        });
    started_ = true;
    return true;
}

void ReportOutput::setProgress(report::Progress *progress)
{
    // The given progress is not owned and must outlive its use here; null goes back to the run's
    // own.
    progress_ = progress ? progress : ownProgress_.get();
}

QPushButton *ReportOutput::progressCancel() const
{
    // The cast gives null while ownProgress_ is still the NoProgress, so a run without a window
    // has no button.
    auto *window = dynamic_cast<report::ProgressWindow *>(ownProgress_.get());
    return window ? window->cancelButton() : nullptr;
}

bool ReportOutput::open(report::Report &report)
{
    auto &Z = session_.ZUL;
    report::Layout &layout = report.layout();
    if (report::Control *logo = layout.control("?LOGO")) {
        std::string path = Z.LOGO.clipped();
        // A path that is empty or names no existing file blanks the control, replacing any text
        // the layout had there.
        logo->text = !path.empty() && QFileInfo(QString::fromStdString(path)).isFile() ? path : std::string();
    }
    if (Z.SLCFONT) {
        report::Font font;
        font.face = Z.TYPEFACE.clipped();
        font.size = Z.FONTSIZE > 0 ? Z.FONTSIZE : 8;
        font.color = uint32_t(Z.FONTCOLOR);
        font.style = Z.FONTSTYLE;
        layout.setFont(font);
    }
    // Landscape is only ever switched on here; a layout that is already landscape stays so when
    // the setting is off.
    if (Z.LANDSCAPE)
        layout.landscape = true;
    // Measured after the landscape switch, so that the outputs get the size the pages are really
    // laid out in.
    pageSize_ = {layout.pageWidth(), layout.pageHeight()};

    report::Values &g = report.globals();
    g.set("GLO:FECHA", double(session_.GLO.FECHA));
    g.set("GLO:HORA", double(session_.GLO.HORA));
    g.set("GLO:USUARIO", session_.GLO.USUARIO.clipped());
    g.set("GLO:EMPRESA", session_.GLO.EMPRESA.clipped());
    if (!report.begin()) {
        module_.seams().message(report.error(), "Atencion", ui::Icon::Exclamation);
        return false;
    }
    return true;
}

bool ReportOutput::toTextFile() const { return is("Archivo"); }

void ReportOutput::writeLine(const std::string &line)
{
    if (!text_ || !toTextFile())
        return;
    text_->writeLine(line);
}

std::string ReportOutput::joinFields(const std::vector<std::string> &fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += '|';
        line += fields[i];
    }
    return line;
}

void ReportOutput::setExportColumns(const std::vector<std::string> &headings, const std::vector<std::string> &pictures)
{
    // Starting over also resets the widths, so the columns must be set before the first
    // addExportRow(); rows added earlier are stored but not measured.
    qhl_.clear();
    int16_t id = 0;
    for (const auto &h : headings) {
        host::output::QHLRow row;
        row.ID = ++id;
        row.NOMBRE = h;
        row.LONGITUD = 0;
        // IDs count from 1, so column 3 takes pictures[2]; with only two pictures given, its PICT
        // keeps the default.
        if (std::size_t(id) <= pictures.size())
            row.PICT = pictures[std::size_t(id) - 1];
        qhl_.push_back(row);
        if (id == host::output::QDATRow::columns)
            break;
    }
}

void ReportOutput::addExportRow(const std::vector<std::string> &fields)
{
    // The whole row is stored, even fields beyond the headings; only the width measuring below
    // stops at the last heading. Widths of 4, 9 and 300 bytes in one column leave LONGITUD at 4, 9
    // and then 255.
    qdat_.append(report::Spool::pack(fields));
    // The widest value of each column, for the export's column widths.
    for (std::size_t i = 0; i < fields.size() && i < qhl_.size(); ++i)
        qhl_[i].LONGITUD = int16_t(std::max<std::size_t>(std::size_t(qhl_[i].LONGITUD),
                                                          std::min<std::size_t>(fields[i].size(), 255)));
}

std::vector<host::output::QDATRow> ReportOutput::exportRows() const
{
    // Loads the entire spool into memory at once. Fields beyond the fixed columns of a row are
    // dropped, and a short record leaves its remaining columns at their default.
    std::vector<host::output::QDATRow> rows;
    rows.reserve(std::size_t(qdat_.size()));
    qdat_.forEach([&rows](std::string_view record) {
        const std::vector<std::string> fields = report::Spool::unpack(record);
        host::output::QDATRow row;
        for (std::size_t i = 0; i < fields.size() && i < row.C.size(); ++i)
            row.C[i] = fields[i];
        rows.push_back(std::move(row));
        return true;
    });
    return rows;
}

void ReportOutput::noteQuotation(const std::string &number)
{
    const std::string n = text::clip(number);
    if (n.empty())
        return;
    // The numbers are compared as text, which matches numeric order only when they have equal
    // width: "00000002" sorts before "00000010", but "10" sorts before "2".
    if (lowest_.empty() || n < lowest_)
        lowest_ = n;
    if (highest_.empty() || n > highest_)
        highest_ = n;
}

std::string ReportOutput::jobName() const
{
    std::string name = profile_.jobName.empty() ? profile_.procedure : profile_.jobName;
    // Noting 00000002 and then 00000001 adds " 00000001-00000002" to the name; a single number, or
    // the same one repeated, is added once without a dash.
    if (!lowest_.empty())
        name += " " + lowest_ + (highest_ != lowest_ ? "-" + highest_ : std::string());
    return name;
}

std::string ReportOutput::pageListFile() const { return PageCopies::listFile(session_.ZUL.TMPFILE.clipped()); }

std::string ReportOutput::textFile() const { return session_.ZUL.TMPFILE.clipped() + ".syt"; }

// Returns false in every case so that callers can return its result directly. A cancel or an empty
// cause shows no message, but the files are dropped all the same.
bool ReportOutput::fail(const std::string &cause)
{
    progress_->finish();
    if (!progress_->cancelled() && !cause.empty())
        module_.seams().message(cause, "Atencion", ui::Icon::Exclamation);
    discard();
    return false;
}

void ReportOutput::discard()
{
    copies_.discard();
    pdfFile_.discard();
    alsoPdfFile_.discard();
    if (text_) {
        text_->discard();
        // Letting go of the export keeps the destructor from publishing a file that was just
        // dropped.
        text_.reset();
    }
}

bool ReportOutput::finish(report::Report &report, bool completed)
{
    // An incomplete run ends without a message from here; telling the user is left to the caller.
    if (!completed) {
        progress_->finish();
        report.cancel();
        discard();
        return false;
    }
    return write(report) && publish(report);
}

bool ReportOutput::write(report::Report &report)
{
    // ReportRun::write() has already ended the report when it calls this, so end() runs only for a
    // report still open.
    if (!report.ended() && !report.end())
        return fail(report.error());
    const std::vector<std::string> &pages = report.pageFiles();
    int32_t n = int32_t(pages.size());
    // Pages are counted from 1: for three pages the calls pass pages[0] with 1 up to pages[2] with
    // 3, each with the total 3.
    for (int32_t i = 1; i <= n; ++i)
        host_.CONTEOPAGINAS(pages[std::size_t(i - 1)], n, i);

    std::string error;
    if ((is("MetaFile") || is("Email")) && n > 0 &&
        !copies_.write(pages, session_.ZUL.TMPFILE.clipped(), profile_.layoutLine,
                       [this](const std::string &name) { setFileName(name); }, &error))
        return fail(error);
    if (!pdf_.empty() && n > 0) {
        // A cancel while the document is written leaves no file either.
        progress_->setText("Escribiendo " + pdf_);
        if (!pdfFile_.write(pages, pageSize_, pdf_, profile_.procedure, progress_, &error))
            return fail(error);
    }
    // Written without a progress, so a cancel does not interrupt this PDF; the check at the end of
    // write() still drops it.
    if (!alsoPdf_.empty() && n > 0 &&
        !alsoPdfFile_.write(pages, pageSize_, alsoPdf_, profile_.procedure, nullptr, &error))
        return fail(error);
    if (text_ && !text_->write(&error))
        return fail(error);
    // "Impresora" last: one job, taken by the queue as a whole, or no output.
    if (is("Impresora") && n > 0 && !progress_->cancelled()) {
        progress_->setText("Enviando a la impresora");
        if (!printer_.print(module_.seams(), pages, pageSize_, session_.ZUL.GENPRINT.clipped(), session_.ZUL.NCOPIAS, jobName(),
                            progress_, &error))
            return fail(error);
    }
    progress_->finish();
    if (progress_->cancelled())
        return fail({});
    return true;
}

bool ReportOutput::publish(report::Report &report)
{
    // Every file is named that can be; one that cannot stays whole under its
    // temporary name, told, as what it stands for may be stored already.
    std::string error;
    bool ok = copies_.publish(&error);
    // Each publish() stands to the left of && so that it runs even when an earlier one failed.
    ok = pdfFile_.publish(&error) && ok;
    ok = alsoPdfFile_.publish(&error) && ok;
    if (text_) {
        ok = text_->publish(&error) && ok;
        text_.reset();
    }
    if (!ok)
        return fail(error);
    // A mailer, when set, is called even if no page was copied; the company's mail needs copies,
    // because without them no list file exists to send.
    if (is("Email") && mailer_)
        mailer_();
    else if (is("Email") && !copies_.copies().empty())
        MailOutput::send(host_, session_.ZUL.COMPANIA.clipped(), pageListFile(), session_.ZUL.PROCESO.clipped());
    // The preview reads the report's own page files, not the copies, so it works for destinations
    // that make none.
    if (report.pageCount() > 0)
        Preview::show(module_.seams(), module_.ini(), report.pageFiles(), pageSize_,
                      {profile_.procedure, session_.ZUL.GENPRINT.clipped(), session_.ZUL.NCOPIAS, jobName()},
                      [this] { exportData(); });
    return true;
}

void ReportOutput::exportData()
{
    params_ = {"", ";", "Spanish", "", "1", "", "", "HTML|EXCEL|WORD|ASCII|XML|", "REPORT"};
    std::string name = profile_.procedure;
    // A colon cannot be part of a Windows file name, so a procedure "A:B" gives the target "A_B"
    // in the current directory.
    for (char &c : name)
        if (c == ':')
            c = '_';
    target_ = QDir::current().filePath(QString::fromStdString(name)).toStdString();
    host_.WINEXPEXCEL(qhl_, exportRows(), params_, 0, profile_.exportTitle, target_, 0, 1);
}

} // namespace travo
