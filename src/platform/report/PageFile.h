#pragma once
// Page files: the items of one page, written as the report runs and played
// back onto any paint device (preview image, PDF, printer), scaled to the
// device's resolution. A page file holds everything it draws (images
// included), so a copy of it stands on its own.

#include "platform/report/BandPainter.h"

#include <QImage>

#include <string>
#include <vector>

class QPainter;

namespace report {

struct PageSize {
    int width = 8500;     // mils
    int height = 11000;
};

class PageFile {
public:
    static bool write(const std::string &file, const PageSize &size, const std::vector<PageItem> &items);
    // False when the file is missing, empty or not a page file.
    static bool read(const std::string &file, PageSize *size, std::vector<PageItem> *items);
    // Draws the page at the painter's origin, `dotsPerInch` device pixels
    // to the inch. False when the file cannot be read.
    static bool play(QPainter &painter, const std::string &file, double dotsPerInch);
    // The page as an image on white, `dotsPerInch` pixels to the inch.
    static QImage render(const std::string &file, const PageSize &size, double dotsPerInch);
    // True when the file exists and is not empty.
    static bool usable(const std::string &file);
};

} // namespace report
