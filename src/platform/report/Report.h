#pragma once
// The report engine. A report procedure feeds it bands with the values of
// its current record; the engine breaks groups, stacks the bands down the
// body area, starts new pages with their page header and footer, and
// writes each finished page to a page file (PageFile). Only the page
// being drawn is held in memory.
//
//   report::Report r(layout);
//   r.globals().set("GLO:EMPRESA", "Compañía Demo");
//   r.begin();
//   for (each record) {
//       report::Values v;
//       v.set("CTZ:CNSCTZ", key).set("CTZI:ITEM_CTZ", item).set("LOC:PCIOTOTAL", total);
//       r.print("item", v);             // group header first when CTZ:CNSCTZ changed
//   }
//   r.end();                            // last group footer, last page
//   r.pageFiles();                      // page001.tpg, page002.tpg, ... in order
//
// Page files live in a temporary folder removed with the Report, unless a
// folder is given. PdfOutput, PrintOutput and PreviewWindow play them back.

#include "platform/report/BandPainter.h"
#include "platform/report/Layout.h"
#include "platform/report/Values.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTemporaryDir;

namespace report {

class Report {
public:
    // pageFolder empty: a temporary folder of the Report's own.
    explicit Report(Layout layout, std::string pageFolder = {});
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // The layout, changeable until begin() (font override, landscape, logo).
    Layout &layout() { return layout_; }
    const Layout &layout() const { return layout_; }
    // Values every band can show (page header fields); a band's own values win.
    Values &globals() { return globals_; }

    // False (with error()) when the page folder cannot be made.
    bool begin();
    // A detail band: first the footers of the groups whose key changed
    // (with the previous record's values) and the headers of the new ones,
    // kept on one page with the detail. Unknown bands print nothing.
    void print(const std::string &band, const Values &values = {});
    // A band printed as it is, with no group break (report totals).
    void printBand(const std::string &band, const Values &values = {});
    // Prints the footers of every open group; the next detail opens them again.
    void closeGroups();
    // The next band starts a new page.
    void pageBreak();
    // Closes the groups, finishes the last page. False when a page file
    // could not be written.
    bool end();
    // Stops the report: the page files written so far are removed.
    void cancel();

    bool begun() const { return begun_; }
    bool ended() const { return ended_; }
    bool cancelled() const { return cancelled_; }
    const std::string &error() const { return error_; }
    int pageCount() const { return int(pages_.size()); }
    // The page being drawn (1-based), 0 before the first band.
    int currentPage() const { return page_; }
    const std::vector<std::string> &pageFiles() const { return pages_; }
    const std::string &pageFolder() const { return folder_; }
    // Bands printed so far (all kinds), for tests and progress.
    long bandsPrinted() const { return bandsPrinted_; }
    // Called for every band placed in the body: page, band, top in mils. A
    // detail that goes over with its group's footer is told again there.
    using BandObserver = std::function<void(int page, const Band &band, const Values &values, int y)>;
    void setBandObserver(BandObserver observer) { observer_ = std::move(observer); }

private:
    void startPage();
    bool finishPage();
    // `continues`: a detail of the open groups, which, when it runs onto a
    // new page, start that page with their "continued" bands. Footers and
    // bands printed after the details (totals) bring none: the headings of
    // a continued band would stand over nothing.
    void place(const Band &band, const Values &values, bool continues = false);
    // Draws the band at the current line, tells the observer and moves the
    // line under it.
    void draw(const Band &band, const Values &values);
    // The last detail run of the page (its group headers, the detail) and
    // the bands placed after it (totals, footers): a footer or total that
    // does not fit under it takes it over to the next page, started with
    // the groups' "continued" bands, so that page does not begin with the
    // footer alone. Only in a layout whose groups have "continued" bands,
    // and only when the whole goes on an empty page.
    struct Held {
        const Band *band;
        Values values;
        int height;
    };
    bool moveHeldOver(int height);
    // The band as printed with these values: grown to fit its growing texts.
    Band fitted(const Band &band, const Values &values) const;
    int bodyBottom() const;
    const Band *find(const std::string &name) const;

    Layout layout_;
    Values globals_;
    std::string folder_;
    std::unique_ptr<QTemporaryDir> tempDir_;
    std::vector<PageItem> items_;          // the page being drawn
    bool pageOpen_ = false;
    std::vector<std::string> pages_;
    std::vector<std::string> groupKeys_;   // key values of the open groups
    bool groupsOpen_ = false;
    Values lastValues_;
    int page_ = 0;
    int y_ = 0;
    bool pending_ = false;                 // a page break before the next band
    bool runStarts_ = false;               // the next band placed opens a detail run
    bool inRun_ = false;                   // placing the run
    std::size_t runChanged_ = 0;           // its first group that opens (groups.size(): none)
    std::vector<Held> held_;               // the run and the bands after it, on this page
    std::size_t heldFrom_ = 0;             // its first item in items_
    int heldY_ = 0;                        // its top
    bool begun_ = false, ended_ = false, cancelled_ = false;
    long bandsPrinted_ = 0;
    BandObserver observer_;
    std::string error_;
};

} // namespace report
