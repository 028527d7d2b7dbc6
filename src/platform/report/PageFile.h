#pragma once
// Plays a page file back onto any paint device: the page is drawn in mils
// and scaled to the device's resolution.

#include <QImage>

#include <string>

class QPainter;

namespace report {

struct PageSize {
    int width = 8500;     // mils
    int height = 11000;
};

class PageFile {
public:
    // Draws the page at the painter's origin, `dotsPerInch` device pixels
    // to the inch. False when the file cannot be read.
    static bool play(QPainter &painter, const std::string &file, double dotsPerInch);
    // The page as an image on white, `dotsPerInch` pixels to the inch.
    static QImage render(const std::string &file, const PageSize &size, double dotsPerInch);
    // True when the file exists and is not empty.
    static bool usable(const std::string &file);
};

} // namespace report
