/*
 * Drawing runs in two steps: resolve turns a band's controls into page items, and paint later
 * draws one item. The first step needs the field values, page number and image files; the second
 * needs only the item and a painter. Text, field and page number controls all leave the first step
 * as plain text, so paint has one text path for them.
 */
#include "platform/report/BandPainter.h"

#include "platform/text/Picture.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPen>

namespace report {

namespace {
// Reads the colour as 0xRRGGBB, so 0xFF8000 gives 255, 128, 0; the top byte is ignored.
QColor rgb(uint32_t c) { return QColor(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)); }

std::string rtrim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
} // namespace

QFont BandPainter::qfont(const Font &font)
{
    QFont f(QString::fromStdString(font.face.empty() ? std::string("DejaVu Sans") : font.face));
    // A size of zero or less becomes 8 points; the lower limit of 1 is there because Qt refuses a
    // pixel size of zero.
    f.setPixelSize(std::max(1, pointsToMils(font.size > 0 ? font.size : 8)));
    // The low twelve bits count as a weight: 700 gives bold, 400 does not.
    if ((font.style & 0xFFF) >= 600)
        f.setBold(true);
    f.setItalic(font.style & Font::Italic);
    f.setUnderline(font.style & Font::Underline);
    f.setStrikeOut(font.style & Font::Strikeout);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

std::string BandPainter::controlText(const Control &c, const Values &values, const Values &globals, int page)
{
    switch (c.kind) {
    case Control::Kind::Text:
        return c.text;
    case Control::Kind::PageNumber:
        return rtrim(text::format(double(page), c.picture.empty() ? "@n5" : c.picture));
    case Control::Kind::Field: {
        // Presence decides, not content: a blank field in values still hides the one in globals.
        const Values &from = values.has(c.field) ? values : globals;
        std::string s = c.picture.empty() ? from.text(c.field) : from.formatted(c.field, c.picture);
        return rtrim(std::move(s));
    }
    default:
        return {};
    }
}

void BandPainter::resolve(const Band &band, int x, int y, const Values &values, const Values &globals, int page,
                          std::vector<PageItem> &items)
{
    for (const Control &c : band.controls) {
        PageItem item;
        // Shifts a copy, so the band keeps its relative positions and can be resolved again
        // elsewhere.
        item.control = c;
        item.control.at.x += x;
        item.control.at.y += y;
        switch (c.kind) {
        case Control::Kind::Line:
        case Control::Kind::Box:
            break;
        case Control::Kind::Image:
            if (c.text.empty() || !QFileInfo::exists(QString::fromStdString(c.text)))
                continue;
            item.image = QImage(QString::fromStdString(c.text));
            if (item.image.isNull())
                continue;
            break;
        default:
            item.control.kind = Control::Kind::Text;
            item.control.text = controlText(c, values, globals, page);
            item.control.field.clear();
            item.control.picture.clear();
            if (item.control.text.empty())
                continue;
        }
        items.push_back(std::move(item));
    }
}

void BandPainter::paint(QPainter &painter, const PageItem &item)
{
    const Control &c = item.control;
    QRect r(c.at.x, c.at.y, c.at.width, c.at.height);
    switch (c.kind) {
    case Control::Kind::Line:
        painter.setPen(QPen(rgb(c.font.color), std::max(1, c.lineWidth)));
        painter.drawLine(c.at.x, c.at.y, c.at.right(), c.at.bottom());
        return;
    case Control::Kind::Box:
        painter.setPen(QPen(rgb(c.font.color), std::max(1, c.lineWidth)));
        // No fill is tested on the full value, since rgb drops the top byte and would give white.
        painter.setBrush(c.fill == 0xFFFFFFFF ? QBrush(Qt::NoBrush) : QBrush(rgb(c.fill)));
        painter.drawRect(r);
        painter.setBrush(Qt::NoBrush);
        return;
    case Control::Kind::Image: {
        // Proportions are kept: a 400 by 200 image in a 1000 by 1000 area is drawn 1000 by 500, at
        // the top left.
        QSize fit = item.image.size().scaled(r.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(r.topLeft(), fit), item.image);
        return;
    }
    default:
        break;
    }
    painter.setFont(qfont(c.font));
    painter.setPen(rgb(c.font.color));
    int flags = c.align == Align::Right ? Qt::AlignRight : c.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= c.wrap ? (Qt::TextWordWrap | Qt::AlignTop) : (Qt::AlignVCenter | Qt::TextSingleLine);
    // Without save and restore, each text's clip would further narrow the area left for later
    // items.
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    painter.drawText(r, flags, QString::fromStdString(c.text));
    painter.restore();
}

} // namespace report
