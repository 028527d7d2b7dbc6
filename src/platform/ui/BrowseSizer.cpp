#include "platform/ui/BrowseSizer.h"

#include "platform/date/Date.h"
#include "platform/text/Picture.h"
#include "platform/ui/BrowseHeader.h"

#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <limits>

namespace ui {

int BrowseSizer::margin() const
{
    return 2 * list_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list_) + 8;
}

// The format's width in dialog units (a quarter of the average character),
// widened where the header or a full value of the picture would not show:
// numbers, dates and short codes are never cut.
int BrowseSizer::initialWidth(const BrowseColumn &c) const
{
    QFontMetrics fm = list_.fontMetrics();
    text::Picture p = text::Picture::parse(c.picture);
    // The format's width would mostly show blanks and push columns out of
    // sight: the values read widen the column (grow).
    int chars = 0;
    if (p.kind == text::Picture::Kind::Number)
        chars = p.width * 3 / 4;   // room kept for separators and sign is rarely all used
    else if (p.kind == text::Picture::Kind::Date)
        chars = p.style == 5 || p.style == 1 ? 8 : 10;
    else if (p.kind == text::Picture::Kind::String && p.width <= 4)
        chars = p.width;
    int width = fm.horizontalAdvance(QString(chars, QChar('0'))) + margin();
    QFontMetrics hm = header_.fontMetrics();
    // The header sorting's mark ("[+2]") widens its column when it is shown.
    width = std::max(width, hm.horizontalAdvance(QString::fromStdString(c.header)) + margin());
    return width;
}

void BrowseSizer::start(const std::vector<BrowseColumn> &columns)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        header_.resizeSection(int(i), initialWidth(columns[i]));
}

void BrowseSizer::fitHeader(int column, const QString &text)
{
    const int need = header_.fontMetrics().horizontalAdvance(text) + margin();
    if (need > header_.sectionSize(column))
        header_.resizeSection(column, need);
}

void BrowseSizer::prepare(const std::vector<BrowseColumn> &cols)
{
    if (font_ == list_.font() && headerFont_ == header_.font() && groupWidths_.size() == cols.size())
        return;
    const QFontMetrics fm = list_.fontMetrics();
    const QFontMetrics hm = header_.fontMetrics();
    font_ = list_.font();
    headerFont_ = header_.font();
    measured_.clear();
    rawMeasured_.clear();
    for (int ch = 0; ch < int(latinWidths_.size()); ++ch)
        latinWidths_[ch] = fm.horizontalAdvance(QChar(ch));
    // With digits all as wide, a number shows as wide as any other of as
    // many digits and the same sign, and every date of a numeric date
    // picture as wide as any other.
    bool tabular = true;
    for (char d = '1'; d <= '9'; ++d)
        tabular = tabular && latinWidths_[static_cast<unsigned char>(d)] == latinWidths_['0'];
    tabular_ = tabular;
    static const int32_t sampleDay = date::parseDmy("28.12.2099").value_or(0);
    groupWidths_.clear();
    textChars_.clear();
    widest_.clear();
    for (const BrowseColumn &c : cols) {
        groupWidths_.push_back(c.group.empty() ? 0 : hm.horizontalAdvance(QString::fromStdString(c.group)));
        const text::Picture p = text::Picture::parse(c.picture);
        textChars_.push_back(c.picture.empty()                          ? std::numeric_limits<int>::max()
                             : p.kind == text::Picture::Kind::String ? p.width
                                                                     : -1);
        Widest w = Widest::Any;
        if (tabular && p.kind == text::Picture::Kind::Number && p.suffix.empty())
            w = Widest::Number;
        else if (tabular && p.kind == text::Picture::Kind::Date && sampleDay > 0 &&
                 text::format(double(sampleDay), p).find_first_not_of("0123456789./-, ") == std::string::npos)
            w = Widest::Date;
        widest_.push_back(w);
    }
}

// A text is measured (shaped) only when the advances of its characters, and
// two pixels to spare, do not show at once that it fits: most values of a
// page fit their columns as they have grown.
bool BrowseSizer::surelyFits(const QString &t, int room) const
{
    int sum = 2;
    for (QChar ch : t) {
        const char16_t u = ch.unicode();
        if (u < 32 || u >= latinWidths_.size())
            return false;
        sum += latinWidths_[u];
        if (sum > room)
            return false;
    }
    return true;
}

// The same for a text value before it is formatted: a text column shows at
// most its first characters, trimmed.
bool BrowseSizer::rawFits(const std::string &s, int chars, int room) const
{
    int sum = 2;
    const std::size_t n = std::min(s.size(), std::size_t(chars));
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 32 || b >= 127)
            return false;
        sum += latinWidths_[b];
        if (sum > room)
            return false;
    }
    return true;
}

// Measured widths are kept for the texts that come again (codes, dates, a
// page read again). With digits all as wide, a text is as wide as the same
// text with its digits as zeros, as numbers and dates are taken (grow): one
// code is measured for every code of its letters and length.
int BrowseSizer::width(const QString &t)
{
    QString key = t;
    if (tabular_)
        for (QChar &ch : key)
            if (ch >= QChar('1') && ch <= QChar('9'))
                ch = QChar('0');
    auto it = measured_.constFind(key);
    if (it != measured_.constEnd())
        return *it;
    if (measured_.size() >= 4096)
        measured_.clear();
    const int w = list_.fontMetrics().horizontalAdvance(key);
    measured_.insert(key, w);
    return w;
}

// width() for a text value before it is formatted, without formatting it:
// a text column shows its first `chars` characters trimmed, which for
// printable ASCII is the same bytes. False for any other text.
bool BrowseSizer::rawWidth(const std::string &s, int chars, int &w)
{
    std::size_t end = std::min(s.size(), std::size_t(chars)), from = 0;
    while (from < end && s[from] == ' ')
        ++from;
    while (end > from && s[end - 1] == ' ')
        --end;
    rawKey_.assign(s, from, end - from);
    for (char &ch : rawKey_) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b < 32 || b >= 127)
            return false;
        if (tabular_ && ch >= '1' && ch <= '9')
            ch = '0';
    }
    auto it = rawMeasured_.find(rawKey_);
    if (it != rawMeasured_.end()) {
        w = it->second;
        return true;
    }
    if (rawMeasured_.size() >= 4096)
        rawMeasured_.clear();
    w = width(QString::fromLatin1(rawKey_.data(), qsizetype(rawKey_.size())));
    rawMeasured_.emplace(rawKey_, w);
    return true;
}

// The rows of a number or date column whose text is the widest there: the
// largest number each side of zero, the first date; -1 for none. False when
// a value is of another kind.
bool BrowseSizer::widestRows(const BrowseRows &rows, int c, int &a, int &b) const
{
    a = b = -1;
    double high = -1, low = 1;
    for (int r = 0; r < rows.count(); ++r) {
        const db::Value &v = rows.shownValue(r, c);
        if (widest_[c] == Widest::Date) {
            if (std::holds_alternative<db::DayNumber>(v)) {
                a = r;
                return true;
            }
            if (!std::holds_alternative<db::Null>(v))
                return false;
            continue;
        }
        double x = 0;
        if (auto *d = std::get_if<double>(&v))
            x = *d;
        else if (auto *i = std::get_if<int64_t>(&v))
            x = double(*i);
        else
            return false;
        if (x >= 0 && x > high) {
            high = x;
            a = r;
        } else if (x < 0 && x < low) {
            low = x;
            b = r;
        }
    }
    return true;
}

void BrowseSizer::grow(const BrowseRows &rows)
{
    const std::vector<BrowseColumn> &cols = rows.columns();
    prepare(cols);
    const int margin = this->margin();
    for (int c = 0; c < int(cols.size()); ++c) {
        if (header_.held(c))
            continue;
        const int room = header_.sectionSize(c) - margin;
        int need = 0;
        int a = -1, b = -1;
        if (widest_[c] != Widest::Any && widestRows(rows, c, a, b)) {
            for (int r : {a, b})
                if (r >= 0) {
                    const QString t = rows.cellText(r, c);
                    if (!surelyFits(t, room))
                        need = std::max(need, width(t));
                }
            if (need > room)
                header_.resizeSection(c, need + margin);
            continue;
        }
        for (int r = 0; r < rows.count(); ++r) {
            if (textChars_[c] >= 0) {
                const std::string *raw = std::get_if<std::string>(&rows.shownValue(r, c));
                if (raw && rawFits(*raw, textChars_[c], room))
                    continue;
                int w = 0;
                if (raw && rawWidth(*raw, textChars_[c], w)) {
                    need = std::max(need, w);
                    continue;
                }
            }
            const QString t = rows.cellText(r, c);
            if (!surelyFits(t, room))
                need = std::max(need, width(t));
        }
        if (need > room)
            header_.resizeSection(c, need + margin);
    }
    // A group header over its columns is not cut either: the last column of
    // the group takes what is missing.
    for (int c = 0; c < int(cols.size());) {
        int end = c + 1;
        while (end < int(cols.size()) && cols[end].group == cols[c].group)
            ++end;
        bool held = false;
        for (int k = c; k < end; ++k)
            held = held || header_.held(k);
        if (!cols[c].group.empty() && !held) {
            int span = 0;
            for (int k = c; k < end; ++k)
                span += header_.sectionSize(k);
            const int need = groupWidths_[c] + margin;
            if (need > span)
                header_.resizeSection(end - 1, header_.sectionSize(end - 1) + need - span);
        }
        c = end;
    }
}

} // namespace ui
