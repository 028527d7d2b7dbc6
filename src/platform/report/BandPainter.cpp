#include "platform/report/BandPainter.h"

#include "platform/text/Picture.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace report {

namespace {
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
    QFont f(QString::fromStdString(font.face));
    f.setPixelSize(std::max(1, pointsToMils(font.size > 0 ? font.size : 8)));
    int weight = font.style & 0xFFF;
    if (weight >= 600)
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
        const Values &from = values.has(c.field) ? values : globals;
        std::string s = c.picture.empty() ? from.text(c.field) : from.formatted(c.field, c.picture);
        return rtrim(std::move(s));
    }
    default:
        return {};
    }
}

void BandPainter::draw(const Band &band, int x, int y, const Values &values, const Values &globals, int page)
{
    for (const Control &c : band.controls)
        drawControl(c, x, y, values, globals, page);
}

void BandPainter::drawControl(const Control &c, int x, int y, const Values &values, const Values &globals, int page)
{
    QRect r(x + c.at.x, y + c.at.y, c.at.width, c.at.height);
    switch (c.kind) {
    case Control::Kind::Line:
        painter_.setPen(QPen(rgb(c.font.color), std::max(1, c.lineWidth)));
        painter_.drawLine(r.left(), r.top(), x + c.at.right(), y + c.at.bottom());
        return;
    case Control::Kind::Box:
        painter_.setPen(QPen(rgb(c.font.color), std::max(1, c.lineWidth)));
        painter_.setBrush(c.fill == 0xFFFFFFFF ? QBrush(Qt::NoBrush) : QBrush(rgb(c.fill)));
        painter_.drawRect(r);
        painter_.setBrush(Qt::NoBrush);
        return;
    case Control::Kind::Image: {
        if (c.text.empty() || !QFileInfo::exists(QString::fromStdString(c.text)))
            return;
        QImage img(QString::fromStdString(c.text));
        if (img.isNull())
            return;
        QSize fit = img.size().scaled(r.size(), Qt::KeepAspectRatio);
        painter_.drawImage(QRect(r.topLeft(), fit), img);
        return;
    }
    default:
        break;
    }
    std::string s = controlText(c, values, globals, page);
    if (s.empty())
        return;
    painter_.setFont(qfont(c.font));
    painter_.setPen(rgb(c.font.color));
    int flags = c.align == Align::Right ? Qt::AlignRight : c.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= c.wrap ? (Qt::TextWordWrap | Qt::AlignTop) : (Qt::AlignVCenter | Qt::TextSingleLine);
    painter_.save();
    painter_.setClipRect(r);
    painter_.drawText(r, flags, QString::fromStdString(s));
    painter_.restore();
}

} // namespace report
