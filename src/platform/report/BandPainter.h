#pragma once
// Draws bands with QPainter in a coordinate system of mils (one unit is a
// thousandth of an inch). Fonts are sized in mils too, so a page looks
// the same on every device it is played back on.

#include "platform/report/Layout.h"
#include "platform/report/Values.h"

class QPainter;
class QFont;

namespace report {

class BandPainter {
public:
    explicit BandPainter(QPainter &painter) : painter_(painter) {}

    // Draws `band` with its top left corner at (x, y). Field controls read
    // `values` first, then `globals`; page numbers show `page`.
    void draw(const Band &band, int x, int y, const Values &values, const Values &globals, int page);

    static QFont qfont(const Font &font);
    // The text a control shows (fields formatted, trailing blanks removed).
    static std::string controlText(const Control &c, const Values &values, const Values &globals, int page);

private:
    void drawControl(const Control &c, int x, int y, const Values &values, const Values &globals, int page);
    QPainter &painter_;
};

} // namespace report
