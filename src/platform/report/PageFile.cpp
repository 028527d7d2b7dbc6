#include "platform/report/PageFile.h"

#include <QFileInfo>
#include <QPainter>
#include <QPicture>

namespace report {

bool PageFile::play(QPainter &painter, const std::string &file, double dotsPerInch)
{
    QPicture picture;
    if (!picture.load(QString::fromStdString(file)))
        return false;
    painter.save();
    painter.scale(dotsPerInch / 1000.0, dotsPerInch / 1000.0);
    painter.drawPicture(0, 0, picture);
    painter.restore();
    return true;
}

QImage PageFile::render(const std::string &file, const PageSize &size, double dotsPerInch)
{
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
