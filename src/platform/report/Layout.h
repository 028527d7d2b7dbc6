#pragma once
// The layout of a report: paper, the areas of the page, and bands of
// controls. Every position and size is in thousandths of an inch (mils),
// measured from the top left corner of the page (areas) or of the band
// (controls).
//
//   report::Layout l;
//   l.paper = {8500, 11000};
//   l.headerArea = {271, 200, 7917, 700};
//   l.bodyArea = {271, 927, 7917, 8885};
//   l.pageHeader.text(0, 0, 3000, 180, "Solicitud de Cotizaciones").font.style = report::Font::Bold;
//   auto &item = l.band("item", 188);
//   item.field(0, 0, 400, 170, "CTZI:ITEM_CTZ", "@s4");
//   item.field(5000, 0, 1200, 170, "LOC:PCIOTOTAL", "@n15.2b").align = report::Align::Right;
//   l.groups.push_back({"CTZ:CNSCTZ", "header", "footer"});

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace report {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

struct Font {
    // Style: a weight (0 = normal, 400 normal, 700 bold) plus flags.
    enum : int { Bold = 700, Italic = 0x1000, Underline = 0x2000, Strikeout = 0x4000 };
    std::string face = "DejaVu Sans";
    int size = 8;              // points
    int style = 0;
    uint32_t color = 0;        // 0xRRGGBB
};

enum class Align { Left, Center, Right };

struct Control {
    enum class Kind {
        Text,        // `text` as it stands
        Field,       // the value named `field`, shown with `picture`
        PageNumber,  // the page number, shown with `picture`
        Line,        // from (x, y) to (x + width, y + height)
        Box,         // a rectangle, filled when `fill` is set
        Image,       // the image file `text`, scaled into the rectangle
    };
    Kind kind = Kind::Text;
    std::string name;          // "?LOGO"; optional
    Rect at;
    std::string text;
    std::string field;
    std::string picture;
    Align align = Align::Left;
    Font font;
    bool wrap = false;         // text breaks into lines inside the rectangle
    bool grow = false;         // wraps, and the band grows to fit the text;
                               // the controls below it move down as much
    int lineWidth = 10;        // lines and boxes
    uint32_t fill = 0xFFFFFFFF;   // box fill 0xRRGGBB; 0xFFFFFFFF = none
};

struct Band {
    std::string name;
    int height = 0;
    std::vector<Control> controls;
    bool pageBreakAfter = false;

    Control &text(int x, int y, int w, int h, std::string text, Align align = Align::Left);
    Control &field(int x, int y, int w, int h, std::string field, std::string picture = {},
                   Align align = Align::Left);
    Control &pageNumber(int x, int y, int w, int h, std::string picture, Align align = Align::Left);
    Control &line(int x1, int y1, int x2, int y2, int width = 10);
    Control &box(int x, int y, int w, int h, int width = 10);
    Control &image(int x, int y, int w, int h, std::string name);
    // The control of that name (case-insensitive), null when none.
    Control *control(const std::string &name);
};

// A group: when the value of `key` changes between two detail bands, the
// footer of the old value and the header of the new one are printed.
// Groups nest in their order (the first is the outermost).
struct Group {
    std::string key;
    std::string header;        // band names; empty = none
    std::string footer;
    bool pageBreakAfterFooter = false;
    // Printed at the top of a page the group runs onto (its identification
    // again), with the values of the group's last detail; empty = none.
    std::string continued = {};
};

struct Paper {
    int width = 8500;
    int height = 11000;
};

struct Layout {
    Paper paper;
    bool landscape = false;    // the page is paper.height wide
    Rect headerArea;           // where the page header is printed
    Rect bodyArea;             // where the bands are stacked
    Rect footerArea;           // where the page footer is printed
    Band pageHeader;
    Band pageFooter;
    std::vector<Group> groups;
    std::map<std::string, Band> bands;   // details, group headers and footers, totals

    // The band of that name, created with `height` when new.
    Band &band(const std::string &name, int height = 0);
    // The page as printed: paper, turned when landscape.
    int pageWidth() const { return landscape ? paper.height : paper.width; }
    int pageHeight() const { return landscape ? paper.width : paper.height; }

    // Every control of the report, first to last: page header, bands, page footer.
    std::vector<Control *> allControls();
    // Gives every control this font.
    void setFont(const Font &font);
    // The control of that name in any band; null when none.
    Control *control(const std::string &name);
};

// Points to mils.
inline int pointsToMils(double points) { return int(points * 1000.0 / 72.0 + 0.5); }

} // namespace report
