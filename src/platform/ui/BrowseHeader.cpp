/*
 * Draws a horizontal table header whose sections can share a group cell above them, shows one
 * section pressed, and remembers which columns the user resized. The group texts drive the layout:
 * they decide whether sizeHint asks for two lines, how bandHeight splits the real height, and
 * where paintSection and sectionCellRect put a section's own cell. Those two must agree, or hit
 * tests would miss what is drawn. Group texts, held flags and the pressed section are all kept by
 * logical index, so they follow a column that is moved.
 */
#include "platform/ui/BrowseHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>
#include <QStyleOptionHeader>

namespace ui {

BrowseHeader::BrowseHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A border dragged with the mouse is the user's width.
    connect(this, &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        if (mouseDown_)
            hold(logical);
    });
}

void BrowseHeader::hold(int logical)
{
    // Cast to size_t, -1 becomes the largest value and the + 1 below wraps it to 0, so the vector
    // would be emptied and then indexed out of bounds.
    if (logical < 0)
        return;
    if (std::size_t(logical) >= held_.size())
        held_.resize(std::size_t(logical) + 1, false);
    held_[std::size_t(logical)] = true;
}

bool BrowseHeader::held(int logical) const
{
    return logical >= 0 && std::size_t(logical) < held_.size() && held_[std::size_t(logical)];
}

void BrowseHeader::mousePressEvent(QMouseEvent *e)
{
    // Set before the base class handles the press and cleared only after it has handled the
    // release, so a resize signalled from within either handler still counts as the user's.
    mouseDown_ = true;
    QHeaderView::mousePressEvent(e);
}

void BrowseHeader::mouseReleaseEvent(QMouseEvent *e)
{
    QHeaderView::mouseReleaseEvent(e);
    mouseDown_ = false;
}

void BrowseHeader::setGroups(std::vector<QString> groups)
{
    groups_ = std::move(groups);
    // The size hint depends on whether there are groups, so the layout has to ask for it again;
    // the repaint alone would keep the old height.
    updateGeometry();
    viewport()->update();
}

bool BrowseHeader::hasGroups() const
{
    // A list holding only empty texts counts as no groups, and the header stays one line high.
    for (const QString &g : groups_)
        if (!g.isEmpty())
            return true;
    return false;
}

QString BrowseHeader::group(int logical) const
{
    return logical >= 0 && logical < int(groups_.size()) ? groups_[logical] : QString();
}

void BrowseHeader::setPressedSection(int logical)
{
    if (pressed_ == logical)
        return;
    int old = pressed_;
    // Stored before the updates, since painting compares each section with pressed_; both the old
    // and the new section need a repaint.
    pressed_ = logical;
    if (old >= 0)
        updateSection(old);
    if (logical >= 0)
        updateSection(logical);
}

int BrowseHeader::bandHeight() const
{
    return hasGroups() ? height() / 2 : 0;
}

QRect BrowseHeader::sectionCellRect(int logical) const
{
    int x = sectionViewportPosition(logical);
    int band = group(logical).isEmpty() ? 0 : bandHeight();
    return QRect(x, band, sectionSize(logical), height() - band);
}

bool BrowseHeader::inResizeZone(int x) const
{
    // Two probes, one grip to each side, land in different sections only near a border. With a
    // grip of 4 and a border at 100, x from 96 to 103 qualifies. Past the last section the right
    // probe gives -1, so that section's border counts too.
    int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    int left = logicalIndexAt(x - grip);
    int right = logicalIndexAt(x + grip);
    if (left == right)
        return false;
    // The border belongs to the section on its left.
    int section = left >= 0 ? left : right;
    if (left < 0)
        return false;
    return sectionResizeMode(section) == QHeaderView::Interactive;
}

QSize BrowseHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // A one-line hint of 20 becomes 38, which bandHeight halves into a band of 19 and a cell of
    // 19.
    if (hasGroups())
        s.setHeight(s.height() * 2 - 2);
    return s;
}

void BrowseHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    if (!rect.isValid())
        return;
    QRect own = rect;
    QString groupText = group(logical);
    if (!groupText.isEmpty()) {
        // The group cell spans its run of neighbouring sections; each section
        // paints its slice of it.
        int first = visualIndex(logical), last = first;
        // Neighbours are found in visual order, so a group split by a moved column is drawn as
        // separate cells.
        while (first > 0 && group(logicalIndex(first - 1)) == groupText)
            --first;
        while (last + 1 < count() && group(logicalIndex(last + 1)) == groupText)
            ++last;
        int x0 = sectionViewportPosition(logicalIndex(first));
        int x1 = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
        QRect band(x0, rect.top(), x1 - x0, bandHeight());
        QStyleOptionHeader g;
        initStyleOption(&g);
        g.rect = band;
        g.text = groupText;
        g.textAlignment = Qt::AlignCenter;
        g.position = QStyleOptionHeader::Middle;
        painter->save();
        // The whole group cell is drawn each time but clipped to this section, so the centred text
        // joins up across the slices. For sections at 0-99 and 100-159, the second paints only
        // 100-159 of a cell 160 wide.
        painter->setClipRect(rect.intersected(band));
        style()->drawControl(QStyle::CE_Header, &g, painter, this);
        painter->restore();
        own.setTop(band.bottom() + 1);
    }

    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = own;
    opt.section = logical;
    opt.text = model() ? model()->headerData(logical, orientation(), Qt::DisplayRole).toString() : QString();
    QVariant align = model() ? model()->headerData(logical, orientation(), Qt::TextAlignmentRole) : QVariant();
    opt.textAlignment = align.isValid() ? Qt::Alignment(align.toInt()) : defaultAlignment();
    opt.state |= QStyle::State_Enabled;
    bool pressed = logical == pressed_;
    if (pressed)
        opt.state |= QStyle::State_Sunken;
    else
        opt.state |= QStyle::State_Raised;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    // Painted between section and label: earlier the style would cover it, later it would hide the
    // text. The fill leaves one pixel around for the panel's edge.
    if (pressed) {
        // Not every style draws a sunken header section: draw it here.
        painter->fillRect(own.adjusted(1, 1, -1, -1), opt.palette.button().color().darker(118));
        qDrawShadePanel(painter, own, opt.palette, true, 1);
    }
    QStyleOptionHeader label = opt;
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
    if (pressed)
        label.rect.translate(1, 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    painter->restore();
}

} // namespace ui
