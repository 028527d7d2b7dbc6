#pragma once
// The header of a browse list: one line per column, with an optional band of
// group headers above it ("Fecha de" over "Emisión" and "F Respuesta"), and a
// pressed look that header sorting gives a cell while the mouse is held.

#include <QHeaderView>
#include <QString>

#include <vector>

namespace ui {

class BrowseHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BrowseHeader(QWidget *parent = nullptr);

    // Group text per logical section; empty = no group.
    void setGroups(std::vector<QString> groups);
    bool hasGroups() const;
    QString group(int logical) const;

    // Section drawn pressed (sunken, text one pixel to the right); -1 = none.
    void setPressedSection(int logical);
    int pressedSection() const { return pressed_; }

    // The section's own line of the header, in viewport coordinates (below
    // the group band when the list has groups).
    QRect sectionCellRect(int logical) const;
    // Whether x (viewport) lies in the zone around a section border where a
    // press resizes the column.
    bool inResizeZone(int x) const;

    QSize sizeHint() const override;

    // A column held at the width the user gave it (dragging its border, or
    // as the window was left): the list's growth to its values leaves it.
    void hold(int logical);
    bool held(int logical) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int bandHeight() const;
    std::vector<QString> groups_;
    std::vector<bool> held_;
    int pressed_ = -1;
    bool mouseDown_ = false;
};

} // namespace ui
