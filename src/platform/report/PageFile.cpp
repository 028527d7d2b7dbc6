/*
 * Stores the items of one page in a binary stream and draws them back at the resolution the caller
 * asks for. Loading goes through read(): play() passes its items to BandPainter under a scaled
 * painter, and render() runs play() over a white image. The two stream operators define one
 * format, so they must handle the same fields in the same order.
 */
#include "platform/report/PageFile.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

namespace report {

namespace {

constexpr quint32 magic = 0x54525047;   // "TRPG"
// read() rejects a file with another version, so a change to the stored fields needs a new number
// here, or older page files would be decoded wrongly.
constexpr quint32 version = 1;

QDataStream &operator<<(QDataStream &s, const Control &c)
{
    // Fixed-width casts keep the stored layout independent of the size of int and of the enums.
    // name, field, picture and grow are not stored and come back as defaults.
    s << quint8(c.kind) << qint32(c.at.x) << qint32(c.at.y) << qint32(c.at.width) << qint32(c.at.height)
      << QString::fromStdString(c.text) << QString::fromStdString(c.font.face) << qint32(c.font.size)
      << qint32(c.font.style) << quint32(c.font.color) << quint8(c.align) << bool(c.wrap) << qint32(c.lineWidth)
      << quint32(c.fill);
    return s;
}

QDataStream &operator>>(QDataStream &s, Control &c)
{
    quint8 kind = 0, align = 0;
    qint32 x, y, w, h, size, style, lineWidth;
    quint32 color, fill;
    QString text, face;
    bool wrap = false;
    s >> kind >> x >> y >> w >> h >> text >> face >> size >> style >> color >> align >> wrap >> lineWidth >> fill;
    c.kind = Control::Kind(kind);
    c.at = {x, y, w, h};
    c.text = text.toStdString();
    c.font.face = face.toStdString();
    c.font.size = size;
    c.font.style = style;
    c.font.color = color;
    c.align = Align(align);
    c.wrap = wrap;
    c.lineWidth = lineWidth;
    c.fill = fill;
    return s;
}

} // namespace

bool PageFile::write(const std::string &file, const PageSize &size, const std::vector<PageItem> &items)
{
    QSaveFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    s << magic << version << qint32(size.width) << qint32(size.height) << quint32(items.size());
    for (const auto &item : items) {
        s << item.control;
        if (item.control.kind == Control::Kind::Image)
            s << item.image;
    }
    // Without commit() QSaveFile discards what was written, so a stream error leaves an earlier
    // file of that name as it was.
    return s.status() == QDataStream::Ok && f.commit();
}

bool PageFile::read(const std::string &file, PageSize *size, std::vector<PageItem> *items)
{
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 m = 0, v = 0, n = 0;
    qint32 w = 0, h = 0;
    s >> m >> v >> w >> h >> n;
    if (s.status() != QDataStream::Ok || m != magic || v != version)
        return false;
    if (size)
        *size = {w, h};
    if (!items)
        return true;
    // Cleared only once the header is accepted. In a truncated file the loop stops at the first
    // failed read and the result is false.
    items->clear();
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        PageItem item;
        s >> item.control;
        if (item.control.kind == Control::Kind::Image)
            s >> item.image;
        items->push_back(std::move(item));
    }
    return s.status() == QDataStream::Ok;
}

bool PageFile::play(QPainter &painter, const std::string &file, double dotsPerInch)
{
    std::vector<PageItem> items;
    if (!read(file, nullptr, &items))
        return false;
    painter.save();
    // One painter unit becomes one mil: at 1200 dots per inch the factor is 1.2, so x = 500 lands
    // on dot 600.
    painter.scale(dotsPerInch / 1000.0, dotsPerInch / 1000.0);
    for (const auto &item : items)
        BandPainter::paint(painter, item);
    painter.restore();
    return true;
}

QImage PageFile::render(const std::string &file, const PageSize &size, double dotsPerInch)
{
    // Rounds to the nearest pixel: 8500 mils at 96 per inch give 816 pixels.
    QImage image(int(size.width * dotsPerInch / 1000.0 + 0.5), int(size.height * dotsPerInch / 1000.0 + 0.5),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    play(p, file, dotsPerInch);
    return image;
}

bool PageFile::usable(const std::string &file)
{
    QFileInfo fi(QString::fromStdString(file));
    return fi.exists() && fi.isFile() && fi.size() > 0;
}

} // namespace report
