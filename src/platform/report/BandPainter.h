#pragma once
// Turns bands into the items of a page (texts resolved, positions made
// absolute, images loaded) and paints items with QPainter in a coordinate
// system of mils (a thousandth of an inch). Fonts are sized in mils too
// (pixel sizes), so a page comes out the same on every device it is played
// back on, whatever the device's resolution.

#include "platform/report/Layout.h"
#include "platform/report/Values.h"

#include <QImage>

#include <vector>

class QPainter;
class QFont;

namespace report {

// One thing drawn on a page: a control at its place on the page, its text
// resolved (kind Text), its image loaded (kind Image).
struct PageItem {
    Control control;
    QImage image;
};

class BandPainter {
public:
    // Appends the items of `band` with its top left corner at (x, y). Field
    // controls read `values` first, then `globals`; page numbers show `page`.
    static void resolve(const Band &band, int x, int y, const Values &values, const Values &globals, int page,
                        std::vector<PageItem> &items);
    static void paint(QPainter &painter, const PageItem &item);

    static QFont qfont(const Font &font);
    // The text a control shows (fields formatted, trailing blanks removed).
    static std::string controlText(const Control &c, const Values &values, const Values &globals, int page);
};

} // namespace report
