#pragma once
// BrowseSizer: the widths of a browse list's columns. A column starts as
// wide as its header or a full value of a number, date or short code, and
// grows to show the values its rows hold (never shrinks, so that columns do
// not jump while the list scrolls or follows its parent); a column the user
// held at a width keeps it, and a group header is never cut.

#include "platform/ui/BrowseRows.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

class QTableView;

namespace ui {

class BrowseHeader;

class BrowseSizer {
public:
    BrowseSizer(QTableView &list, BrowseHeader &header) : list_(list), header_(header) {}

    // Every column at its starting width (after a column is added).
    void start(const std::vector<BrowseColumn> &columns);
    // The columns grown to the rows listed.
    void grow(const BrowseRows &rows);
    // A column widened where its header text (a sorting mark added) would be cut.
    void fitHeader(int column, const QString &text);

private:
    enum class Widest { Any, Number, Date };   // where a column's widest text is found without formatting all

    int margin() const;
    int initialWidth(const BrowseColumn &c) const;
    void prepare(const std::vector<BrowseColumn> &columns);
    bool surelyFits(const QString &t, int room) const;
    bool rawFits(const std::string &s, int chars, int room) const;
    int width(const QString &t);
    bool rawWidth(const std::string &s, int chars, int &w);
    bool widestRows(const BrowseRows &rows, int column, int &a, int &b) const;

    QTableView &list_;
    BrowseHeader &header_;
    // The list font's advances of the Latin-1 characters, the group headers'
    // widths, the texts measured, for the fonts they were taken with.
    QFont font_;
    QFont headerFont_;
    std::array<int, 256> latinWidths_{};
    std::vector<int> groupWidths_;
    std::vector<int> textChars_;         // characters a text column shows at most; -1 for other pictures
    std::vector<Widest> widest_;
    bool tabular_ = false;               // the list font's digits are all as wide
    QHash<QString, int> measured_;       // by text, digits as '0' when tabular
    std::unordered_map<std::string, int> rawMeasured_;   // the same for texts shown as read (printable ASCII)
    std::string rawKey_;
};

} // namespace ui
