/*
 * Builds a report layout in memory and finds its parts again. The Band methods each append one
 * control and return a reference to it, through which the caller can set what the arguments leave
 * out. The Layout methods work across the page header, the named bands and the page footer, with
 * allControls as the shared way through them.
 */
#include "platform/report/Layout.h"

#include <strings.h>

namespace report {

namespace {
bool sameName(const std::string &a, const std::string &b)
{
    // The sizes must match first, as strncasecmp stops after a.size() characters and would take
    // "Total" for "TotalTax".
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}
} // namespace

Control &Band::text(int x, int y, int w, int h, std::string t, Align align)
{
    Control c;
    c.kind = Control::Kind::Text;
    c.at = {x, y, w, h};
    c.text = std::move(t);
    c.align = align;
    return controls.emplace_back(std::move(c));
}

Control &Band::field(int x, int y, int w, int h, std::string f, std::string picture, Align align)
{
    Control c;
    c.kind = Control::Kind::Field;
    c.at = {x, y, w, h};
    c.field = std::move(f);
    c.picture = std::move(picture);
    c.align = align;
    return controls.emplace_back(std::move(c));
}

Control &Band::pageNumber(int x, int y, int w, int h, std::string picture, Align align)
{
    Control c;
    c.kind = Control::Kind::PageNumber;
    c.at = {x, y, w, h};
    c.picture = std::move(picture);
    c.align = align;
    return controls.emplace_back(std::move(c));
}

Control &Band::line(int x1, int y1, int x2, int y2, int width)
{
    Control c;
    c.kind = Control::Kind::Line;
    // The end point is kept as an extent: 100,50 to 400,50 gives width 300 and height 0, and a
    // line running left gets a negative width.
    c.at = {x1, y1, x2 - x1, y2 - y1};
    c.lineWidth = width;
    return controls.emplace_back(std::move(c));
}

Control &Band::box(int x, int y, int w, int h, int width)
{
    Control c;
    c.kind = Control::Kind::Box;
    c.at = {x, y, w, h};
    c.lineWidth = width;
    return controls.emplace_back(std::move(c));
}

Control &Band::image(int x, int y, int w, int h, std::string n)
{
    Control c;
    c.kind = Control::Kind::Image;
    c.at = {x, y, w, h};
    // This is the name for lookups; the file path belongs in text, and BandPainter::resolve leaves
    // out an image whose text is empty.
    c.name = std::move(n);
    return controls.emplace_back(std::move(c));
}

Control *Band::control(const std::string &n)
{
    for (auto &c : controls)
        if (sameName(c.name, n))
            return &c;
    return nullptr;
}

Band &Layout::band(const std::string &name, int height)
{
    auto [it, added] = bands.try_emplace(name);
    // Height counts only when the band is created; asking again with another height returns the
    // band unchanged.
    if (added) {
        it->second.name = name;
        it->second.height = height;
    }
    return it->second;
}

std::vector<Control *> Layout::allControls()
{
    std::vector<Control *> all;
    for (auto &c : pageHeader.controls)
        all.push_back(&c);
    for (auto &[name, b] : bands)
        for (auto &c : b.controls)
            all.push_back(&c);
    for (auto &c : pageFooter.controls)
        all.push_back(&c);
    return all;
}

// Overwrites the font of the controls present now, so call it after adding them and before giving
// single controls their own font.
void Layout::setFont(const Font &font)
{
    for (Control *c : allControls())
        c->font = font;
}

// With duplicate names the first match wins, header before bands before footer.
Control *Layout::control(const std::string &name)
{
    for (Control *c : allControls())
        if (sameName(c->name, name))
            return c;
    return nullptr;
}

} // namespace report
