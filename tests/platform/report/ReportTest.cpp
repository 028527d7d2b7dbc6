#include "platform/report/BandPainter.h"
#include "platform/report/PageFile.h"
#include "platform/report/PdfOutput.h"
#include "platform/report/PrintOutput.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using report::Layout;
using report::Report;
using report::Values;

// Body of 1000 mils: a group header of 150, details of 100, a footer of 100.
Layout smallLayout()
{
    Layout l;
    l.paper = {8500, 11000};
    l.headerArea = {500, 300, 7500, 400};
    l.bodyArea = {500, 800, 7500, 1000};
    l.pageHeader.text(0, 0, 3000, 200, "Listado de prueba");
    l.pageHeader.pageNumber(6000, 0, 1500, 200, "@pPagina <<<#p", report::Align::Right);
    l.band("header", 150).field(0, 0, 3000, 150, "K", "@s10");
    l.band("detail", 100).field(0, 0, 3000, 100, "N", "@n6.2");
    l.band("footer", 100).text(0, 0, 3000, 100, "Fin del grupo");
    l.band("total", 100).text(0, 0, 3000, 100, "Total");
    // A change in K closes the running group with the footer band and opens the next one with the
    // header band.
    l.groups.push_back({"K", "header", "footer"});
    return l;
}

// A band as the observer saw it: y is its top on the page, and key is empty for a band without a K
// value, such as the total.
struct Placed {
    int page;
    std::string band;
    std::string key;
    int y;
};

std::vector<Placed> run(Report &r, const std::vector<std::pair<std::string, int>> &rows)
{
    std::vector<Placed> placed;
    r.setBandObserver([&](int page, const report::Band &b, const Values &v, int y) {
        placed.push_back({page, b.name, v.text("K"), y});
    });
    EXPECT_TRUE(r.begin());
    for (const auto &[k, n] : rows)
        r.print("detail", Values().set("K", k).set("N", n));
    // Prints the footer of the last group, which no further change of K would bring on, so it has
    // to come before the total.
    r.closeGroups();
    r.printBand("total");
    EXPECT_TRUE(r.end());
    return placed;
}

// The footer of group B on page 2 becomes "2:fB ". One letter is enough because header, detail,
// footer, total and continued start differently.
std::string sequence(const std::vector<Placed> &placed)
{
    std::string s;
    for (const auto &p : placed)
        s += std::to_string(p.page) + ":" + p.band.substr(0, 1) + p.key + " ";
    return s;
}

TEST(Report, groupsBreakAndPagesFillTheBody)
{
    // A footer carries the key of the group it closes, although the row that closes it already has
    // the next key. Page 2 holds 100 + 150 + 100 + 100 + 100 = 550.
    Report r(smallLayout());
    auto placed = run(r, {{"A", 1}, {"A", 2}, {"B", 3}, {"B", 4}, {"B", 5}, {"B", 6}, {"C", 7}});
    // Page 1: hA dA dA fA hB dB dB (150+100+100+100+150+100+100 = 800), dB would end at 900,
    // dB at 1000: fits exactly; the footer goes over.
    EXPECT_EQ(sequence(placed), "1:hA 1:dA 1:dA 1:fA 1:hB 1:dB 1:dB 1:dB 1:dB 2:fB 2:hC 2:dC 2:fC 2:t ");
    EXPECT_EQ(r.pageCount(), 2);
    for (const auto &p : placed)
        EXPECT_LE(p.y + 100, 1800 + 50) << p.band;
    for (const auto &f : r.pageFiles())
        EXPECT_TRUE(report::PageFile::usable(f)) << f;
}

TEST(Report, groupHeaderIsNotLeftAloneAtThePageFoot)
{
    Report r(smallLayout());
    // hA + 7 details = 850; the footer makes 950; header B (150) + detail would pass 1000.
    std::vector<std::pair<std::string, int>> rows(7, {"A", 1});
    rows.push_back({"B", 2});
    auto placed = run(r, rows);
    // Band 0 is the header of A and 1 to 7 are its details, so 8 is its footer and 9 the header of
    // B. The size is asserted first because the lines below index into the list.
    ASSERT_GE(placed.size(), 11u);
    EXPECT_EQ(placed[8].band, "footer");
    EXPECT_EQ(placed[8].page, 1);
    EXPECT_EQ(placed[9].band, "header");
    EXPECT_EQ(placed[9].page, 2);
    EXPECT_EQ(placed[9].y, 800);
}

// The header fits on the page by itself but its first detail does not: both
// go to the next page, the header is not left alone at the page foot.
TEST(Report, groupHeaderThatFitsAloneGoesOverWithItsFirstDetail)
{
    Report r(smallLayout());
    // hA + 6 details + fA = 850; header B would end at 1000, exactly the
    // body's end, its detail at 1100.
    std::vector<std::pair<std::string, int>> rows(6, {"A", 1});
    rows.push_back({"B", 2});
    auto placed = run(r, rows);
    EXPECT_EQ(sequence(placed), "1:hA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 1:fA 2:hB 2:dB 2:fB 2:t ");
    ASSERT_GE(placed.size(), 10u);
    EXPECT_EQ(placed[8].y, 800);
}

// A group running onto a new page starts it with its "continued" band, with
// the group's values; a group that starts on a new page does not.
TEST(Report, aGroupRunningOntoANewPageRepeatsItsIdentification)
{
    Layout l = smallLayout();
    l.band("continued", 150).field(0, 0, 3000, 150, "K", "@s10");
    // The group refers to the band by name, so this must match the name given in the line above.
    l.groups[0].continued = "continued";
    Report r(l);
    // hA + 8 details = 950; the 9th detail and the footer go to page 2.
    std::vector<std::pair<std::string, int>> rows(9, {"A", 1});
    rows.push_back({"B", 2});
    auto placed = run(r, rows);
    EXPECT_EQ(sequence(placed), "1:hA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 2:cA 2:dA 2:fA 2:hB 2:dB 2:fB 2:t ");
    ASSERT_GE(placed.size(), 10u);
    // The continued band takes the top of the body at 800. It is 150 high, so the ninth detail
    // follows at 950.
    EXPECT_EQ(placed[9].y, 800);
    EXPECT_EQ(placed[10].y, 950);
}

// The texts drawn in the body of each page, top to bottom.
std::vector<std::vector<std::string>> bodyTexts(const Report &r)
{
    std::vector<std::vector<std::string>> pages;
    for (const auto &f : r.pageFiles()) {
        std::vector<report::PageItem> items;
        EXPECT_TRUE(report::PageFile::read(f, nullptr, &items)) << f;
        std::vector<std::pair<int, std::string>> texts;
        for (const auto &i : items)
            if (i.control.at.y >= 800 && !i.control.text.empty())
                texts.push_back({i.control.at.y, QString::fromStdString(i.control.text).trimmed().toStdString()});
        std::stable_sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        pages.emplace_back();
        for (const auto &t : texts)
            pages.back().push_back(t.second);
    }
    return pages;
}

// A group's footer, or a band printed after its details (its total), that
// does not fit under the last detail takes that detail over with it: the
// new page starts with the group's "continued" band, never with the footer
// alone.
TEST(Report, aGroupFooterGoesOverWithTheLastDetail)
{
    Layout l = smallLayout();
    l.band("continued", 150).field(0, 0, 3000, 150, "K", "@s10");
    l.groups[0].continued = "continued";
    using Pages = std::vector<std::vector<std::string>>;
    const std::vector<std::string> firstSeven = {"A", "1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00"};
    {
        Report r(l);
        std::vector<Placed> placed;
        r.setBandObserver([&](int page, const report::Band &b, const Values &v, int y) {
            placed.push_back({page, b.name, v.text("K"), y});
        });
        ASSERT_TRUE(r.begin());
        // hA + 8 details = 950: the footer (100) does not fit under the 8th.
        for (int i = 1; i <= 8; ++i)
            r.print("detail", Values().set("K", "A").set("N", i));
        r.print("detail", Values().set("K", "B").set("N", 9));
        ASSERT_TRUE(r.end());
        EXPECT_EQ(bodyTexts(r), (Pages{firstSeven, {"A", "8.00", "Fin del grupo", "B", "9.00", "Fin del grupo"}}));
        // The detail moved is told again where it now stands.
        ASSERT_GE(placed.size(), 12u);
        EXPECT_EQ(sequence({placed.begin() + 9, placed.end()}), "2:cA 2:dA 2:fA 2:hB 2:dB 2:fB ");
        EXPECT_EQ(placed[10].y, 950);
        EXPECT_EQ(placed[11].y, 1050);
        EXPECT_EQ(r.bandsPrinted(), 14);
    }
    {
        // The group's total and footer after the details, as the request
        // report prints a quotation's total and cost lines: the total that
        // would start page 2 takes the last detail with it.
        Report r(l);
        ASSERT_TRUE(r.begin());
        for (int i = 1; i <= 8; ++i)
            r.print("detail", Values().set("K", "A").set("N", i));
        r.printBand("total", Values().set("K", "A"));
        ASSERT_TRUE(r.end());
        EXPECT_EQ(bodyTexts(r), (Pages{firstSeven, {"A", "8.00", "Total", "Fin del grupo"}}));
    }
}

// The "continued" band stands over details only: a page that the group's
// footer or a band printed after its details (totals, cost lines) starts,
// when they do not fit an empty page even with the last detail, gets no
// identification with nothing under it.
TEST(Report, aPageStartedAfterTheGroupsDetailsHasNoContinuedBand)
{
    Layout l = smallLayout();
    l.band("continued", 150).field(0, 0, 3000, 150, "K", "@s10");
    l.groups[0].continued = "continued";
    // continued + detail + 800 = 1050: more than the body.
    l.band("footer").height = 800;
    l.band("total").height = 800;
    {
        Report r(l);
        // hA + 8 details = 950: the footer goes to page 2.
        std::vector<std::pair<std::string, int>> rows(8, {"A", 1});
        rows.push_back({"B", 2});
        EXPECT_EQ(sequence(run(r, rows)),
                  "1:hA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 2:fA 3:hB 3:dB 4:fB 5:t ");
    }
    {
        Report r(l);
        std::vector<Placed> placed;
        r.setBandObserver([&](int page, const report::Band &b, const Values &v, int y) {
            placed.push_back({page, b.name, v.text("K"), y});
        });
        ASSERT_TRUE(r.begin());
        for (int i = 0; i < 8; ++i)
            r.print("detail", Values().set("K", "A").set("N", i));
        // A total of the open group, as the request report prints its
        // quotation's total and cost lines.
        r.printBand("total", Values().set("K", "A"));
        EXPECT_TRUE(r.end());
        EXPECT_EQ(sequence(placed), "1:hA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 1:dA 2:tA 3:fA ");
        ASSERT_FALSE(placed.empty());
        EXPECT_EQ(placed[9].y, 800);
    }
}

TEST(Report, pageBreakAfterFooterStartsEachGroupOnAPage)
{
    Layout l = smallLayout();
    l.groups[0].pageBreakAfterFooter = true;
    Report r(l);
    auto placed = run(r, {{"A", 1}, {"B", 2}, {"C", 3}});
    // The break follows the last footer too, so the total stands alone on page 4.
    EXPECT_EQ(sequence(placed), "1:hA 1:dA 1:fA 2:hB 2:dB 2:fB 3:hC 3:dC 3:fC 4:t ");
    EXPECT_EQ(r.pageCount(), 4);
}

TEST(Report, growingTextPushesTheRestOfItsBandDown)
{
    Layout l = smallLayout();
    // A tall body keeps the grown text on one page. With the groups cleared below, no header or
    // footer comes between the bands, so the difference of two y values is the height of a band.
    l.bodyArea.height = 8000;
    auto &item = l.band("item", 200);
    item.field(0, 0, 1000, 180, "TEXTO").grow = true;
    item.line(0, 190, 3000, 190);
    l.groups.clear();
    std::vector<std::pair<std::string, int>> placed;   // band, y
    Report r(l);
    r.setBandObserver([&](int, const report::Band &b, const Values &, int y) { placed.push_back({b.name, y}); });
    ASSERT_TRUE(r.begin());
    r.print("item", Values().set("TEXTO", "corto"));
    r.print("item", Values().set("TEXTO", "Tornillo hexagonal galvanizado de tres octavos por dos pulgadas, "
                                          "caja de cien unidades, entrega en la bodega principal"));
    r.print("detail", Values().set("N", 1));
    ASSERT_TRUE(r.end());
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[1].second - placed[0].second, 200) << "a text that fits keeps the band's height";
    // The detail printed after the long text marks where the grown band ended.
    int grown = placed[2].second - placed[1].second;
    EXPECT_GT(grown, 3 * 180) << "several lines";

    // The line under the text moved down with it, and the text kept all of its lines.
    std::vector<report::PageItem> items;
    ASSERT_TRUE(report::PageFile::read(r.pageFiles()[0], nullptr, &items));
    std::vector<int> lines;
    for (const auto &i : items)
        if (i.control.kind == report::Control::Kind::Line)
            lines.push_back(i.control.at.y);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], 800 + 190);
    // The second band starts at 1000, and its line lies 190 below that plus the growth. If the
    // band grew to 900, the line would be at 1000 + 190 + 700 = 1890.
    EXPECT_EQ(lines[1], 800 + 200 + 190 + (grown - 200));
}

TEST(Report, pageNumbersAndPicturesInControls)
{
    Layout l = smallLayout();
    Values none;
    // Control 1 is the page number, taken from the last argument. The four places of <<<# show 12
    // as two blanks and two digits, after the blank that belongs to the text.
    EXPECT_EQ(report::BandPainter::controlText(l.pageHeader.controls[1], none, none, 12), "Pagina   12");
    // The number needs eight places where the picture gives 6, and is shown whole.
    EXPECT_EQ(report::BandPainter::controlText(l.band("detail").controls[0], Values().set("N", 1234.5), none, 1),
              "1,234.50");
    Values globals;
    globals.set("k", "de globals");
    // The row has no K, so the value comes from the globals, where it was set as k: the case of
    // the name does not matter.
    EXPECT_EQ(report::BandPainter::controlText(l.band("header").controls[0], none, globals, 1), "de globals");
}

// With no band printed, not even the page header makes a page.
TEST(Report, noRecordsNoPages)
{
    Report r(smallLayout());
    ASSERT_TRUE(r.begin());
    EXPECT_TRUE(r.end());
    EXPECT_EQ(r.pageCount(), 0);
}

TEST(Report, cancelRemovesThePageFiles)
{
    Layout l = smallLayout();
    Report r(l);
    ASSERT_TRUE(r.begin());
    // Forty details of 100 need at least four pages of 1000, so several pages are filled before
    // the cancel.
    for (int i = 0; i < 40; ++i)
        r.print("detail", Values().set("K", "A").set("N", i));
    ASSERT_GT(r.currentPage(), 2);
    r.cancel();
    EXPECT_EQ(r.pageCount(), 0);
    // This also holds if the folder itself is gone, as QDir then lists nothing.
    EXPECT_TRUE(QDir(QString::fromStdString(r.pageFolder())).entryList(QDir::Files).isEmpty());
}

TEST(Report, pagesDrawTheirTextAndPlayBackIntoAPdf)
{
    QTemporaryDir dir;
    Report r(smallLayout());
    run(r, {{"A", 1}, {"B", 2}});
    ASSERT_EQ(r.pageCount(), 1);
    // At 100 dots per inch a pixel is 10 mils, so the page is 850 by 1100 pixels and (500, 300)
    // falls on pixel (50, 30).
    QImage img = report::PageFile::render(r.pageFiles()[0], {8500, 11000}, 100);
    // The page header's text sits at (0.5in, 0.3in): dark pixels there, none far below.
    auto dark = [&](QRect area) {
        // img is captured by reference, so once it is replaced by the PDF's page the same lambda
        // counts there. The loops include bottom() and right(), which in a QRect are the last
        // pixels inside.
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++n;
        return n;
    };
    EXPECT_GT(dark(QRect(50, 30, 200, 20)), 20);
    EXPECT_EQ(dark(QRect(50, 900, 700, 100)), 0);

    std::string pdf = dir.filePath("listado.pdf").toStdString();
    std::string error;
    ASSERT_TRUE(report::PdfOutput::write(r.pageFiles(), {8500, 11000}, pdf, &error)) << error;
    // Poppler reads it back: one letter-size page with the header's text where it belongs.
    QProcess pdftoppm;
    // With -singlefile the picture is named p.png, without a page number.
    pdftoppm.start("pdftoppm", {"-r", "100", "-png", "-singlefile", QString::fromStdString(pdf), dir.filePath("p")});
    ASSERT_TRUE(pdftoppm.waitForFinished(30000));
    ASSERT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
    img = QImage(dir.filePath("p.png"));
    // The rectangles below mean the same places only if this picture has the size of the first
    // one.
    ASSERT_EQ(img.size(), QSize(850, 1100));
    EXPECT_GT(dark(QRect(50, 30, 200, 20)), 20);
    EXPECT_EQ(dark(QRect(50, 900, 700, 100)), 0);
}

TEST(Report, printsThroughAPrinter)
{
    QTemporaryDir dir;
    Layout l = smallLayout();
    l.groups[0].pageBreakAfterFooter = true;
    Report r(l);
    run(r, {{"A", 1}, {"B", 2}});
    // A, B and the total take a page each.
    ASSERT_EQ(r.pageCount(), 3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("impreso.pdf"));
    report::PrintOutput::setUp(printer, {8500, 11000}, 2);
    EXPECT_EQ(printer.copyCount(), 2);
    ASSERT_TRUE(report::PrintOutput::print(r.pageFiles(), {8500, 11000}, printer));
    QProcess info;
    info.start("pdfinfo", {dir.filePath("impreso.pdf")});
    ASSERT_TRUE(info.waitForFinished(30000));
    // pdfinfo pads its columns with blanks; simplified() turns each run into one, so the strings
    // below can match.
    std::string out = info.readAllStandardOutput().simplified().toStdString();
    EXPECT_NE(out.find("Pages: 3"), std::string::npos) << out;
    // 8.5 by 11 inches at 72 points to the inch.
    EXPECT_NE(out.find("612 x 792 pts"), std::string::npos) << out;
}

// Cancels after `after` steps.
class CancelAfter : public report::Progress {
public:
    explicit CancelAfter(int after) : after_(after) {}
    // The assignment stores the result of the comparison. With after_ at 2, the first two calls
    // return true, and the third sets cancelled_ and returns false.
    bool step(long, long) override { return !(cancelled_ = ++steps_ > after_); }
    void setText(const std::string &, const std::string &) override {}
    bool cancelled() const override { return cancelled_; }

private:
    int after_;
    int steps_ = 0;
    bool cancelled_ = false;
};

TEST(Report, cancelledPdfLeavesNoFileAndKeepsAnOlderOne)
{
    QTemporaryDir dir;
    Layout l = smallLayout();
    l.groups[0].pageBreakAfterFooter = true;
    Report r(l);
    run(r, {{"A", 1}, {"B", 2}, {"C", 3}});
    ASSERT_EQ(r.pageCount(), 4);

    std::string fresh = dir.filePath("nuevo.pdf").toStdString();
    CancelAfter cancel(2);
    std::string error;
    EXPECT_FALSE(report::PdfOutput::write(r.pageFiles(), {8500, 11000}, fresh, &error, &cancel));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fresh)));
    // Hidden files are listed too, so a temporary file left behind under a dot name would show.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    std::string old = dir.filePath("viejo.pdf").toStdString();
    {
        // The inner block closes the file, so its text is on disk before the write is tried.
        QFile f(QString::fromStdString(old));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    CancelAfter cancelAgain(1);
    EXPECT_FALSE(report::PdfOutput::write(r.pageFiles(), {8500, 11000}, old, &error, &cancelAgain));
    QFile f(QString::fromStdString(old));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old text must survive a write that was cancelled after it began, so the target may not
    // be touched until the new PDF is complete.
    EXPECT_EQ(f.readAll(), "anterior");
}

} // namespace
