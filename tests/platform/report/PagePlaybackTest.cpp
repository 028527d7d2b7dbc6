// Pages played back into a PDF, by PdfOutput and through a printer, keep
// their text on the page where it was drawn.

#include "platform/report/PdfOutput.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/Report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

report::Layout landscapeLayout()
{
    report::Layout l;
    l.paper = {8500, 11000};
    l.landscape = true;
    l.headerArea = {300, 300, 10400, 400};
    l.bodyArea = {300, 800, 10400, 7000};
    l.pageHeader.text(0, 0, 4000, 200, "Encabezado de prueba");
    l.band("detail", 150).field(9000, 0, 1400, 150, "N", "@n12.2", report::Align::Right);
    return l;
}

// The text of the PDF's page as pdftotext lays it out.
std::string pdfText(const QString &path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(20000))
        return "<pdftotext did not finish>";
    return p.readAllStandardOutput().toStdString();
}

class PagePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(r.begin());
        r.print("detail", report::Values().set("N", 1234567.5));
        ASSERT_TRUE(r.end());
    }
    report::PageSize size() const { return {r.layout().pageWidth(), r.layout().pageHeight()}; }

    QTemporaryDir dir;
    report::Report r{landscapeLayout()};
};

TEST_F(PagePlaybackTest, pdfOutputKeepsTheTextOnThePage)
{
    const QString pdf = dir.filePath("pagina.pdf");
    std::string error;
    ASSERT_TRUE(report::PdfOutput::write(r.pageFiles(), size(), pdf.toStdString(), &error)) << error;
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Encabezado de prueba"), std::string::npos) << text;
    // The right-aligned number near the right edge is on the page too.
    EXPECT_NE(text.find("1,234,567.50"), std::string::npos) << text;
}

TEST_F(PagePlaybackTest, printerOutputKeepsTheTextOnThePage)
{
    QPrinter printer(QPrinter::HighResolution);
    report::PrintOutput::setUp(printer, size(), 1, {});
    const QString pdf = dir.filePath("impresa.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(report::PrintOutput::print(r.pageFiles(), size(), printer));
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Encabezado de prueba"), std::string::npos) << text;
    EXPECT_NE(text.find("1,234,567.50"), std::string::npos) << text;
}

// A print dialog may leave the printer on another sheet (the chosen
// printer's own, upright): the pages still print on the report's.
TEST_F(PagePlaybackTest, printerOutputTakesTheReportsPageWhateverThePrinterWasLeftOn)
{
    QPrinter printer(QPrinter::HighResolution);
    report::PrintOutput::setUp(printer, size(), 1, {});
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
    const QString pdf = dir.filePath("impresa.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(report::PrintOutput::print(r.pageFiles(), size(), printer));
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    const std::string out = info.readAllStandardOutput().simplified().toStdString();
    EXPECT_NE(out.find("792 x 612 pts"), std::string::npos) << out;
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("1,234,567.50"), std::string::npos) << text;
}

} // namespace
