/*
 * Moves values between a form's controls and their fields, refusing typed text that a field cannot
 * hold. Going out, show() formats the value and puts it in whatever kind of control is bound;
 * coming back, typedText() fetches the text and read() turns it into a value or a Spanish message.
 * Numbers go on to readNumber() for the decimal, sign, range and width checks. The overloads of
 * display() and update() differ only in the entries they pick. requiredMissing() looks at the
 * fields, not the controls, so update() has to run before it.
 */
#include "platform/ui/FormBinding.h"

#include "platform/date/Date.h"
#include "platform/text/CString.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace ui {

namespace {

using Kind = text::Picture::Kind;

bool isTextType(file::Type t) { return t == file::Type::CString || t == file::Type::String; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool sameName(const QWidget *w, std::string_view name)
{
    return w->objectName().compare(QString::fromUtf8(name.data(), qsizetype(name.size())), Qt::CaseInsensitive) == 0;
}

double numberOf(const db::Value &v)
{
    if (auto *i = std::get_if<int64_t>(&v))
        return double(*i);
    if (auto *d = std::get_if<double>(&v))
        return *d;
    if (auto *dn = std::get_if<db::DayNumber>(&v))
        return dn->days;
    return 0;
}

// How a date picture asks for its dates, for the message.
std::string dateForm(const text::Picture &p)
{
    char sep = p.separator ? p.separator : '/';
    std::string s(1, sep);
    // Styles 1 and 2 put the month first, matching the swap in strictDate(). The year's length is
    // only advice: strictDate() takes a short or a four-digit year under every style.
    switch (p.style) {
    case 1: return "mm" + s + "dd" + s + "aa";
    case 2: return "mm" + s + "dd" + s + "aaaa";
    case 5: return "dd" + s + "mm" + s + "aa";
    default: return "dd" + s + "mm" + s + "aaaa";
    }
}

std::string timeForm(const text::Picture &p)
{
    std::string s(1, p.separator ? p.separator : ':');
    return p.style == 1 ? "hh" + s + "mm" : "hh" + s + "mm" + s + "ss";
}

// Three groups of digits between one kind of separator ('.', '/' or '-').
std::optional<int32_t> strictDate(std::string_view s, const text::Picture &p)
{
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    char sep = 0;
    int n = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (n == 3)
            return std::nullopt;
        std::size_t start = pos;
        long v = 0;
        // At most four digits are taken per group, which keeps the number small; a fifth digit
        // then stands where a separator must be, and the text is refused.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < 4)
            v = v * 10 + (s[pos++] - '0');
        if (pos == start)
            return std::nullopt;
        parts[n] = int(v);
        digits[n++] = int(pos - start);
        if (pos == s.size())
            break;
        char c = s[pos];
        // The first separator binds the second, so 1.2/2026 is refused, and nothing may follow the
        // third group.
        if ((c != '.' && c != '/' && c != '-') || (sep && c != sep) || n == 3)
            return std::nullopt;
        sep = c;
        ++pos;
        if (pos == s.size())
            return std::nullopt;
    }
    if (n != 3 || digits[0] > 2 || digits[1] > 2 || digits[2] == 3)
        return std::nullopt;
    int day = parts[0], month = parts[1], year = parts[2];
    // In the month-first styles 02/03/2026 is 3 February, so the two are exchanged before the date
    // is built.
    if (p.style == 1 || p.style == 2)
        std::swap(day, month);
    // Short years fall between 1950 and 2049: 49 becomes 2049 and 50 becomes 1950.
    if (digits[2] <= 2)
        year += year < 50 ? 2000 : 1900;
    // A result of 0 means there is no such date, which is how 31.02.2026 is refused.
    int32_t d = date::fromYmd(year, month, day);
    if (!d)
        return std::nullopt;
    return d;
}

// The largest number a number picture shows within its width (nullopt when
// the picture sets no width).
std::optional<double> pictureMaximum(const text::Picture &p, std::string_view picture)
{
    if (p.width <= 0)
        return std::nullopt;
    double best = 0;
    // Tries the largest number of each length: with two decimals 9.99, then 99.99, then 999.99.
    // The last one whose formatted text fits the width is the answer, or 0 if not even the first
    // fits.
    for (int digits = 1; digits <= 15; ++digits) {
        double v = std::pow(10.0, digits) - std::pow(10.0, -p.decimals);
        if (text::format(v, picture).size() > std::size_t(p.width))
            break;
        best = v;
    }
    return best;
}

std::string tooLarge(std::string_view typed, std::optional<std::string> limit)
{
    std::string m = "El número " + std::string(typed) + " no cabe en este campo";
    if (limit)
        m += " (" + *limit + ")";
    return m + ".";
}

// The digits typed after the decimal point.
int decimalsOf(std::string_view t)
{
    const std::size_t point = t.find('.');
    if (point == std::string_view::npos)
        return 0;
    int n = 0;
    // Trailing zeros count as well: "5.000" has three decimals, and "1,234.5" has one.
    for (std::size_t i = point + 1; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
        ++n;
    return n;
}

// Checks run from form to size: whether it is a number at all, then decimals, then sign, and last
// the type's range and the picture's width. `typed` stays whole for the messages, while `t` loses
// the suffix.
Reading readNumber(std::string_view typed, file::Type type, std::string_view picture, const text::Picture &p)
{
    std::string t(typed);
    if (!p.suffix.empty()) {
        std::size_t at = t.rfind(p.suffix);
        if (at != std::string::npos)
            t.erase(at, p.suffix.size());
    }
    std::optional<double> n = text::parseNumber(t);
    // A pattern's own characters can make parseNumber() fail on a text that suits the picture, so
    // deformat() gets a second try on the full text.
    if (!n && p.kind == Kind::Pattern)
        n = text::deformat(typed, picture);
    if (!n || !std::isfinite(*n))
        return {std::nullopt, "El valor " + quoted(typed) + " no es un número."};
    double v = *n;

    // What the picture cannot hold is refused, not rounded or cut: a sign
    // it does not show, decimals beyond its own ("5.000" is not 5.00).
    const bool integral = type != file::Type::Real;
    // A number picture sets the limit by its own decimals. Without one, an integer field allows 0
    // and a Real field has no limit, marked by -1.
    const int allowed = p.kind == Kind::Number ? p.decimals : integral ? 0 : -1;
    const int typedDecimals = decimalsOf(t);
    if (allowed >= 0 && typedDecimals > allowed) {
        if (allowed == 0)
            return {std::nullopt, "El valor " + quoted(typed) + " tiene decimales y este campo lleva números enteros."};
        return {std::nullopt, "El valor " + quoted(typed) + " tiene " + std::to_string(typedDecimals) +
                                  " decimales y este campo lleva " + std::to_string(allowed) +
                                  " (el punto separa los decimales, la coma los miles)."};
    }
    if (v < 0 && p.kind == Kind::Number && !p.leadingMinus)
        return {std::nullopt, tooLarge(trim(typed), std::string("mínimo 0"))};

    double hi = std::numeric_limits<double>::max(), lo = -hi;
    switch (type) {
    case file::Type::Byte: lo = 0; hi = 255; break;
    case file::Type::Short: lo = -32768; hi = 32767; break;
    case file::Type::Long:
    case file::Type::Date:
        lo = std::numeric_limits<int32_t>::min();
        hi = std::numeric_limits<int32_t>::max();
        break;
    default: break;
    }
    double stored = integral ? double(std::llround(v)) : v;
    std::optional<double> picMax = p.kind == Kind::Number ? pictureMaximum(p, picture) : std::nullopt;
    bool widthFits = !(p.kind == Kind::Number && p.width > 0
                       && text::format(stored, picture).size() > std::size_t(p.width));
    if (stored > hi || stored < lo || !widthFits) {
        std::optional<std::string> limit;
        // The smaller of the type's and the picture's maximum is named: 300 in a Byte field
        // without a picture gives 255. A maximum of 1e15 or more is left out of the message.
        if (stored > 0 || lo == 0) {
            double max = std::min(hi, picMax.value_or(hi));
            if (stored < 0)
                limit = "mínimo 0";
            else if (max < 1e15)
                limit = "máximo " + std::string(trim(picture.empty() ? text::numberText(max) : text::format(max, picture)));
        }
        return {std::nullopt, tooLarge(trim(typed), limit)};
    }
    if (integral)
        return {db::Value(int64_t(stored)), {}};
    return {db::Value(v), {}};
}

} // namespace

// Once text fields are dealt with, the picture is asked before the field's type, so a date or time
// picture on a Long field reads dates or times. Text is returned as typed, blanks included; the
// other kinds are trimmed first.
Reading FormBinding::read(std::string_view typedText, file::Type type, std::string_view picture)
{
    if (isTextType(type))
        return {db::Value(std::string(typedText)), {}};
    text::Picture p = text::Picture::parse(picture);
    std::string_view typed = trim(typedText);
    if (p.kind == Kind::Date) {
        if (typed.empty())
            return {db::Value(db::Null{}), {}};
        if (std::optional<int32_t> d = strictDate(typed, p))
            return {db::Value(db::DayNumber{*d}), {}};
        return {std::nullopt, "La fecha " + quoted(typed) + " no es válida; escríbala como " + dateForm(p) + "."};
    }
    if (p.kind == Kind::Time) {
        if (typed.empty())
            return {db::Value(int64_t(0)), {}};
        std::string t(typed);
        // Both '.' and the picture's separator become ':' for parseTime(), so 12.30 is read as
        // 12:30.
        for (char &c : t)
            if (c == '.' || c == p.separator)
                c = ':';
        if (std::optional<int32_t> v = date::parseTime(t))
            return {db::Value(int64_t(*v)), {}};
        return {std::nullopt, "La hora " + quoted(typed) + " no es válida; escríbala como " + timeForm(p) + "."};
    }
    // A blank clears the field: no date for a Date, 0 for the numbers. Real fields get an integer
    // 0 as well, which Field::set() converts.
    if (typed.empty())
        return {type == file::Type::Date ? db::Value(db::Null{}) : db::Value(int64_t(0)), {}};
    Reading r = readNumber(typed, type, picture, p);
    // A Date field under a picture that is not a date picture takes a day number. readNumber() has
    // already held it within int32_t, so the casts below cut nothing.
    if (r.ok() && type == file::Type::Date) {
        int64_t d = std::get<int64_t>(*r.value);
        if (d == 0)
            return {db::Value(db::Null{}), {}};
        if (!date::isValid(int32_t(d)))
            return {std::nullopt, "La fecha " + quoted(typed) + " no es válida."};
        return {db::Value(db::DayNumber{int32_t(d)}), {}};
    }
    return r;
}

std::string FormBinding::shown(const db::Value &value, file::Type type, std::string_view picture)
{
    if (isTextType(type)) {
        const std::string *s = std::get_if<std::string>(&value);
        std::string held = s ? *s : std::string();
        return text::clip(picture.empty() ? held : text::format(held, picture));
    }
    double v = numberOf(value);
    if (picture.empty())
        return text::numberText(v);
    return std::string(trim(text::format(v, picture)));
}

// Binding a control again moves it to the end of the order in which update() and requiredMissing()
// go through the entries. The field's storage must outlive the binding.
void FormBinding::bind(QWidget *control, Field field, std::string picture)
{
    unbind(control);
    entries_.push_back({control, field, std::move(picture)});
    if (auto *le = qobject_cast<QLineEdit *>(control)) {
        text::Picture pic = text::Picture::parse(entries_.back().picture);
        if (field.isText()) {
            int max = field.width();
            // The smaller width holds: a picture of 16 limits a field of 30 to 16, but a field of
            // 10 stays at 10. A field width of 0 sets no limit of its own.
            if (pic.kind == Kind::String && pic.width > 0 && (max == 0 || pic.width < max))
                max = pic.width;
            if (max > 0)
                le->setMaxLength(max);
        }
        if (pic.kind == Kind::Number)
            le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

// The other entries keep their order, and a control that is not bound changes nothing. The widget
// keeps the length limit and alignment bind() gave it.
void FormBinding::unbind(QWidget *control)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [control](const Entry &e) { return e.control == control; }),
                   entries_.end());
}

bool FormBinding::isBound(const QWidget *control) const
{
    return std::any_of(entries_.begin(), entries_.end(), [control](const Entry &e) { return e.control == control; });
}

void FormBinding::show(const Entry &e)
{
    QWidget *w = e.control;
    const Field &f = e.field;
    db::Value v = f.get();
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        // A text field ticks the box unless it is blank or "0", the text an unticked box writes
        // back; other types tick it when not empty.
        bool on = f.isText() ? (!f.empty() && text::clip(std::get<std::string>(v)) != "0") : !f.empty();
        check->setChecked(on);
        return;
    }
    QString q = QString::fromStdString(shown(v, f.type(), e.picture));
    if (auto *le = qobject_cast<QLineEdit *>(w)) {
        le->setText(q);
        le->setModified(false);
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(q);
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(w)) {
        pe->setPlainText(q);
    } else if (auto *cb = qobject_cast<QComboBox *>(w)) {
        // Item data is matched before item text, in the same order of preference as typedText(),
        // so a stored code finds its item even when the caption differs.
        int i = cb->findData(q);
        if (i < 0)
            i = cb->findText(q);
        if (i >= 0)
            cb->setCurrentIndex(i);
        else if (cb->isEditable())
            cb->setEditText(q);
    } else if (auto *sb = qobject_cast<QSpinBox *>(w)) {
        sb->setValue(int(std::lround(numberOf(v))));
    }
}

std::optional<std::string> FormBinding::typedText(const QWidget *w)
{
    if (auto *check = qobject_cast<const QCheckBox *>(w))
        return std::string(check->isChecked() ? "1" : "0");
    if (auto *le = qobject_cast<const QLineEdit *>(w))
        return le->text().toStdString();
    if (auto *pe = qobject_cast<const QPlainTextEdit *>(w))
        return pe->toPlainText().toStdString();
    if (auto *cb = qobject_cast<const QComboBox *>(w)) {
        QVariant d = cb->currentData();
        return (d.isValid() ? d.toString() : cb->currentText()).toStdString();
    }
    if (auto *sb = qobject_cast<const QSpinBox *>(w))
        return std::to_string(sb->value());
    return std::nullopt;   // displays only show
}

void FormBinding::display()
{
    for (const Entry &e : entries_)
        show(e);
}

void FormBinding::display(const QWidget *control)
{
    for (const Entry &e : entries_)
        if (e.control == control)
            show(e);
}

void FormBinding::display(std::string_view name)
{
    for (const Entry &e : entries_)
        if (sameName(e.control, name))
            show(e);
}

BindingFailure FormBinding::updateWhere(const std::function<bool(const Entry &)> &which)
{
    // Every text is read first, so that a refused one leaves all fields as they were.
    std::vector<std::pair<const Entry *, db::Value>> values;
    for (const Entry &e : entries_) {
        if (!which(e))
            continue;
        std::optional<std::string> typed = typedText(e.control);
        if (!typed)
            continue;
        // A check box holds 1/0 whatever the picture.
        Reading r = qobject_cast<const QCheckBox *>(e.control)
                        ? Reading{e.field.isText() ? db::Value(*typed) : db::Value(int64_t(*typed == "1")), {}}
                        : read(*typed, e.field.type(), e.picture);
        if (!r.ok())
            return {e.control, r.error};
        values.emplace_back(&e, std::move(*r.value));
    }
    // Written in binding order, so of two controls on the same storage the later one decides. The
    // pointers into entries_ hold because nothing is bound or unbound between the two passes.
    for (auto &[e, v] : values)
        e->field.set(v);
    return {};
}

BindingFailure FormBinding::update()
{
    return updateWhere([](const Entry &) { return true; });
}

BindingFailure FormBinding::update(const QWidget *control)
{
    return updateWhere([control](const Entry &e) { return e.control == control; });
}

BindingFailure FormBinding::update(std::string_view name)
{
    return updateWhere([name](const Entry &e) { return sameName(e.control, name); });
}

QWidget *FormBinding::requiredMissing(const QWidget *window) const
{
    for (const Entry &e : entries_) {
        QWidget *w = e.control;
        // isEnabledTo() judges the control only up to `window`, so a disabled window does not
        // excuse its controls.
        if (!w->property("required").toBool() || !w->isEnabledTo(window))
            continue;
        // Controls of a window not yet shown carry the hidden flag too; the explicit flag tells
        // them from controls hidden by a call, so the check also works before the first show.
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden))
            continue;
        if (e.field.empty())
            return w;
    }
    return nullptr;
}

} // namespace ui
