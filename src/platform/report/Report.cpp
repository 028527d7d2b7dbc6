/*
 * Lays out bands of records on pages and writes each finished page to a page file. begin()
 * prepares the folder; print() then compares the group keys with the previous record, closes and
 * opens groups and sends their bands to place(), which breaks pages and draws into items_ at y_.
 * end() closes the groups and the last page. Breaks wait in pending_ until a band needs the space,
 * and held_ remembers the last record's bands so that a footer which does not fit can take them
 * along to the next page.
 */
#include "platform/report/Report.h"

#include "platform/report/PageFile.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <cstdio>

namespace report {

Report::Report(Layout layout, std::string pageFolder) : layout_(std::move(layout)), folder_(std::move(pageFolder)) {}

Report::~Report() = default;

bool Report::begin()
{
    if (begun_)
        return true;
    if (folder_.empty()) {
        // The folder belongs to the report and goes with it, so its page files must be used or
        // copied before then. A folder named by the caller stays.
        tempDir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/travo-report-XXXXXX");
        if (!tempDir_->isValid()) {
            error_ = "No se pudo crear la carpeta de páginas: " + tempDir_->errorString().toStdString();
            return false;
        }
        folder_ = tempDir_->path().toStdString();
    } else if (!QDir().mkpath(QString::fromStdString(folder_))) {
        error_ = "No se pudo crear la carpeta de páginas " + folder_;
        return false;
    }
    begun_ = true;
    return true;
}

// Null for a name the layout lacks, which callers take as no band. held_ keeps pointers found
// here, so the layout's bands must not change during a run.
const Band *Report::find(const std::string &name) const
{
    auto it = layout_.bands.find(name);
    return it == layout_.bands.end() ? nullptr : &it->second;
}

int Report::bodyBottom() const
{
    const Rect &b = layout_.bodyArea;
    return b.height > 0 ? b.bottom() : layout_.pageHeight();
}

void Report::startPage()
{
    ++page_;
    items_.clear();
    pageOpen_ = true;
    BandPainter::resolve(layout_.pageHeader, layout_.headerArea.x, layout_.headerArea.y, {}, globals_, page_, items_);
    // Starting a page also fulfils a waiting break and forgets the held run, whose positions
    // belonged to the page before.
    y_ = layout_.bodyArea.y;
    pending_ = false;
    held_.clear();
}

bool Report::finishPage()
{
    if (!pageOpen_)
        return true;
    // The footer shows the last record that print() completed, even when the next one caused the
    // break.
    BandPainter::resolve(layout_.pageFooter, layout_.footerArea.x, layout_.footerArea.y, lastValues_, globals_, page_,
                         items_);
    pageOpen_ = false;
    char name[32];
    std::snprintf(name, sizeof name, "page%04d.tpg", page_);
    std::string path = QDir(QString::fromStdString(folder_)).filePath(name).toStdString();
    bool ok = PageFile::write(path, {layout_.pageWidth(), layout_.pageHeight()}, items_);
    items_.clear();
    if (!ok) {
        // place() does not look at the result; error_ stays set and makes end() return false.
        error_ = "No se pudo escribir la página " + path;
        return false;
    }
    pages_.push_back(path);
    return true;
}

// Works on a copy in which growing texts are as tall as they need. A field at y 50, 100 high, that
// needs 180 gives grow 80 and pivot 150: a fixed control at 160 moves to 240 and a band of 300
// becomes 380. With several growing controls the largest growth and the highest bottom edge count.
Band Report::fitted(const Band &band, const Values &values) const
{
    Band b = band;
    int grow = 0;
    int pivot = b.height;
    for (Control &c : b.controls) {
        if (!c.grow || (c.kind != Control::Kind::Text && c.kind != Control::Kind::Field))
            continue;
        c.wrap = true;
        std::string text = BandPainter::controlText(c, values, globals_, page_);
        if (text.empty())
            continue;
        QFontMetrics fm(BandPainter::qfont(c.font));
        int needed = fm.boundingRect(QRect(0, 0, c.at.width, 1 << 24), Qt::TextWordWrap | Qt::AlignTop,
                                     QString::fromStdString(text))
                         .height();
        if (needed <= c.at.height)
            continue;
        pivot = std::min(pivot, c.at.bottom());
        grow = std::max(grow, needed - c.at.height);
        c.at.height = needed;
    }
    if (grow == 0)
        return b;
    for (Control &c : b.controls)
        if (!c.grow && c.at.y >= pivot)
            c.at.y += grow;
    b.height += grow;
    return b;
}

void Report::draw(const Band &band, const Values &values)
{
    BandPainter::resolve(band, layout_.bodyArea.x, y_, values, globals_, page_, items_);
    if (observer_)
        observer_(page_, band, values, y_);
    y_ += band.height;
}

// Moves the last record's run to a new page so that the trailing band, `height` high, does not
// stand there alone. It refuses when the run already begins the page, when no group has a
// continued band, or when everything together is taller than the body; place() then makes a plain
// break.
bool Report::moveHeldOver(int height)
{
    if (held_.empty() || heldY_ <= layout_.bodyArea.y)
        return false;
    const auto &groups = layout_.groups;
    // A run of details only starts the page with every group's continued
    // band; one that opens groups, with those of the groups around them.
    const std::size_t open = runChanged_ < groups.size() ? runChanged_ : groups.size();
    std::vector<Band> continued;
    bool any = false;
    // With three groups and runChanged_ 1, only group 0 is continued, since the run brings the
    // headers of 1 and 2 itself.
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (const Band *c = find(groups[i].continued)) {
            any = true;
            if (i < open)
                continued.push_back(fitted(*c, lastValues_));
        }
    if (!any)
        return false;
    int needed = height;
    for (const Band &c : continued)
        needed += c.height;
    for (const Held &h : held_)
        needed += h.height;
    if (needed > layout_.bodyArea.height)
        return false;
    // The run is taken out first because startPage() clears held_. Its items are cut from the old
    // page before that page is written, or they would be printed twice.
    std::vector<Held> run = std::move(held_);
    items_.resize(heldFrom_);
    finishPage();
    startPage();
    for (const Band &c : continued) {
        draw(c, lastValues_);
        ++bandsPrinted_;
    }
    heldFrom_ = items_.size();
    heldY_ = y_;
    // These bands were counted in bandsPrinted_ when first placed, so they are not counted again;
    // the observer does hear of them again, with the new page and position.
    for (Held &h : run) {
        Band band = fitted(*h.band, h.values);
        draw(band, h.values);
        h.height = band.height;
    }
    held_ = std::move(run);
    return true;
}

void Report::place(const Band &original, const Values &values, bool continues)
{
    bool grows = false;
    for (const Control &c : original.controls)
        grows = grows || c.grow;
    Band grown;
    if (grows)
        grown = fitted(original, values);
    const Band &band = grows ? grown : original;
    if (!pageOpen_ || pending_) {
        if (pageOpen_)
            finishPage();
        startPage();
    }
    // A band outside a record's run, such as a footer or total, may pull the run along.
    const bool trailing = !inRun_ && !held_.empty();
    // At the top of the body a band is drawn even if it is too tall, since another page would give
    // it no more room. When moveHeldOver() succeeds, the page has already changed.
    if (y_ + band.height > bodyBottom() && y_ > layout_.bodyArea.y && !(trailing && moveHeldOver(band.height))) {
        finishPage();
        startPage();
        // runStarts_ is put aside so that a continued band is not taken for the start of the
        // record's run. Passing false keeps these bands from calling for continued bands
        // themselves.
        if (continues && groupsOpen_) {
            const bool starts = runStarts_;
            runStarts_ = false;
            for (const Group &g : layout_.groups)
                if (const Band *c = find(g.continued))
                    place(*c, lastValues_, false);
            runStarts_ = starts;
        }
    }
    // Noted before drawing, so that heldFrom_ and heldY_ point at the run's first band. Later
    // bands join only while the run is on this page.
    if (runStarts_) {
        runStarts_ = false;
        held_.clear();
        heldFrom_ = items_.size();
        heldY_ = y_;
        held_.push_back({&original, values, band.height});
    } else if (!held_.empty()) {
        held_.push_back({&original, values, band.height});
    }
    draw(band, values);
    ++bandsPrinted_;
    if (band.pageBreakAfter)
        pending_ = true;
}

void Report::print(const std::string &name, const Values &values)
{
    if (!begun_ || ended_ || cancelled_)
        return;
    const Band *detail = find(name);
    if (!detail)
        return;
    const auto &groups = layout_.groups;
    // The outermost group whose key differs: with three groups and a new second key it is 1.
    // Footers 2 and 1 are then placed, followed by headers 1 and 2 and the detail. If no key
    // differs it stays 3 and only the detail is printed.
    std::size_t changed = groups.size();
    if (!groupsOpen_) {
        changed = 0;
    } else {
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (values.text(groups[i].key) != groupKeys_[i]) {
                changed = i;
                break;
            }
    }
    if (groupsOpen_ && changed < groups.size()) {
        // Innermost first, with the previous record's values, because `values` already belongs to
        // the new group.
        for (std::size_t i = groups.size(); i-- > changed;) {
            if (const Band *f = find(groups[i].footer))
                place(*f, lastValues_);
            if (groups[i].pageBreakAfterFooter)
                pending_ = true;
        }
    }
    // The headers that open and the detail stay together on one page.
    std::vector<const Band *> run;
    for (std::size_t i = changed; i < groups.size(); ++i)
        if (const Band *h = find(groups[i].header))
            run.push_back(h);
    run.push_back(detail);
    // A lone detail is left to place(). With the body ending at 10000 and y_ at 9500, a header of
    // 300 and a detail of 400 would reach 10200, so the break comes before the header.
    if (run.size() > 1 && pageOpen_ && !pending_) {
        int needed = 0;
        for (const Band *b : run)
            needed += fitted(*b, values).height;
        if (y_ + needed > bodyBottom() && y_ > layout_.bodyArea.y)
            pending_ = true;
    }
    // Only a detail inside groups already open continues them on a new page.
    runStarts_ = true;
    runChanged_ = changed;
    inRun_ = true;
    for (const Band *b : run)
        place(*b, values, b == detail && groupsOpen_ && changed == groups.size());
    inRun_ = false;
    groupKeys_.resize(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i)
        groupKeys_[i] = values.text(groups[i].key);
    groupsOpen_ = true;
    // Set last: a page closed while the run was placed still needs the previous record for its
    // footer.
    lastValues_ = values;
}

void Report::printBand(const std::string &name, const Values &values)
{
    if (!begun_ || ended_ || cancelled_)
        return;
    if (const Band *b = find(name))
        place(*b, values);
}

void Report::closeGroups()
{
    if (!groupsOpen_ || cancelled_)
        return;
    const auto &groups = layout_.groups;
    for (std::size_t i = groups.size(); i-- > 0;) {
        if (const Band *f = find(groups[i].footer))
            place(*f, lastValues_);
        if (groups[i].pageBreakAfterFooter)
            pending_ = true;
    }
    // The next print() opens every group again, whatever its keys.
    groupsOpen_ = false;
}

void Report::pageBreak()
{
    // Ignored without an open page, so a break asked for at the start gives no blank page.
    if (pageOpen_)
        pending_ = true;
}

bool Report::end()
{
    if (!begun_ || ended_ || cancelled_)
        return !cancelled_ && begun_;
    closeGroups();
    bool ok = finishPage();
    ended_ = true;
    // False also when an earlier page could not be written. A report that printed nothing ends
    // without pages.
    return ok && error_.empty();
}

// Deletes the pages already written and drops the open one. After this, printing calls do nothing
// and end() returns false.
void Report::cancel()
{
    items_.clear();
    pageOpen_ = false;
    for (const auto &p : pages_)
        QFile::remove(QString::fromStdString(p));
    pages_.clear();
    cancelled_ = true;
}

} // namespace report
