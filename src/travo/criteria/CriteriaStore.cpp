/*
 * Stores the used criteria rows as one line of text per window or per saved name, and puts such a
 * line back onto a queue. What encode escapes, decode first takes apart at the separators and then
 * unescapes. Restoring matches rows by name, so the queue must already hold its rows; none are
 * added. With null settings each lookup finds nothing and each write answers false.
 */
#include "travo/criteria/CriteriaStore.h"

#include "platform/text/Text.h"
#include "platform/ui/Ini.h"

#include <cstdlib>

namespace travo {

namespace {

const char *const kLast = "Criterios";
const char *const kSaved = "Criterios guardados";

std::string hex(char c)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(c);
    return std::string("%") + digits[b >> 4] + digits[b & 15];
}

// A bound as stored: its dots are written %2E when one of them could be
// taken for the ".." between the bounds (two together, or one at an end).
std::string escaped(std::string_view value)
{
    // Unescaped, the bounds "A." and "B" would be stored as A...B and read back as "A" and ".B".
    // The inner dots of a date such as 01.02.2024 stay as they are.
    const bool dots = value.find("..") != std::string_view::npos ||
                      (!value.empty() && (value.front() == '.' || value.back() == '.'));
    std::string out;
    for (char c : value) {
        if (c == '%' || c == ';' || c == '=' || c == ':' || (c == '.' && dots))
            out += hex(c);
        else
            out += c;
    }
    return out;
}

std::string unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A '%' without two characters after it is copied as it stands. In A%2EB the code 2E gives
        // a dot, and i moves past both digits.
        if (value[i] == '%' && i + 2 < value.size()) {
            const std::string digits(value.substr(i + 1, 2));
            char *end = nullptr;
            const long code = std::strtol(digits.c_str(), &end, 16);
            if (end == digits.c_str() + 2) {
                out += char(code);
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

std::string trimmed(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ')
        ++a;
    while (b > a && s[b - 1] == ' ')
        --b;
    return std::string(s.substr(a, b - a));
}

void clearRows(CriteriaQueue &queue)
{
    for (host::QCLRow &r : queue) {
        r.CNS = 0;
        r.DESDE = "";
        r.HASTA = "";
        takeSortKey(r);
    }
}

} // namespace

std::string CriteriaStore::file() const
{
    return settings_ ? settings_->path() : std::string();
}

std::string CriteriaStore::encode(const CriteriaQueue &queue)
{
    std::string out;
    for (const host::QCLRow &r : queue) {
        // With no row in use the text stays empty, which keepLast takes as the sign to remove the
        // entry.
        if (!isUsed(r))
            continue;
        if (!out.empty())
            out += ";";
        out += std::to_string(r.CNS) + ":" + escaped(text::clip(r.CLASIFICA.str())) + "=" +
               escaped(text::clip(r.DESDE.str())) + ".." + escaped(text::clip(r.HASTA.str()));
    }
    return out;
}

int CriteriaStore::decode(std::string_view stored, CriteriaQueue &queue)
{
    int set = 0;
    while (!stored.empty()) {
        const std::size_t semi = stored.find(';');
        const std::string_view piece = stored.substr(0, semi);
        stored = semi == std::string_view::npos ? std::string_view() : stored.substr(semi + 1);
        const std::size_t colon = piece.find(':');
        const std::size_t eq = piece.find('=');
        // Names and bounds are stored escaped, so the first ':' and '=' are the separators. A
        // piece that lacks one, or has them in the wrong order, is skipped and the rest is still
        // read.
        if (colon == std::string_view::npos || eq == std::string_view::npos || eq < colon)
            continue;
        const std::string priority = trimmed(piece.substr(0, colon));
        char *end = nullptr;
        const long cns = std::strtol(priority.c_str(), &end, 10);
        // Text left after the number, as in 2x, or a priority of 0 or less drops the piece.
        if (priority.empty() || *end != '\0' || cns <= 0)
            continue;
        const std::string name = unescaped(trimmed(piece.substr(colon + 1, eq - colon - 1)));
        const std::string_view range = piece.substr(eq + 1);
        const std::size_t dots = range.find("..");
        // Split before unescaping, or restored dots could be taken for the separator. For
        // 1:Via=TER..TER the range is TER..TER and dots is 3; without a ".." substr takes the
        // whole range.
        const std::string from = unescaped(range.substr(0, dots));
        const std::string to = dots == std::string_view::npos ? from : unescaped(range.substr(dots + 2));
        for (host::QCLRow &r : queue)
            if (text::sameCode(r.CLASIFICA.str(), name)) {
                r.CNS = int32_t(cns);
                r.DESDE = from;
                r.HASTA = to;
                takeSortKey(r);
                ++set;
                break;
            }
    }
    sortByKey(queue);
    return set;
}

bool CriteriaStore::keepLast(std::string_view window, const CriteriaQueue &queue)
{
    if (!settings_ || window.empty())
        return false;
    const std::string value = encode(queue);
    if (value.empty()) {
        settings_->remove(kLast, std::string(window));
        return true;
    }
    return settings_->update(kLast, std::string(window), value);
}

bool CriteriaStore::offerLast(std::string_view window, CriteriaQueue &queue) const
{
    if (!settings_ || window.empty())
        return false;
    const std::string value = settings_->fetch(kLast, std::string(window));
    // Rows are not cleared first as in load, so one already in use that the stored text lacks
    // stays in use.
    return !value.empty() && decode(value, queue) > 0;
}

std::vector<std::string> CriteriaStore::names() const
{
    return settings_ ? settings_->keys(kSaved) : std::vector<std::string>();
}

bool CriteriaStore::has(std::string_view name) const
{
    for (const std::string &n : names())
        if (text::sameCode(n, trimmed(name)))
            return true;
    return false;
}

bool CriteriaStore::save(std::string_view name, const CriteriaQueue &queue)
{
    if (!settings_ || !refusedName(name).empty())
        return false;
    return settings_->update(kSaved, trimmed(name), encode(queue));
}

bool CriteriaStore::load(std::string_view name, CriteriaQueue &queue) const
{
    // With null settings names() is empty and has answers false, so settings_ is not null below.
    if (!has(name))
        return false;
    // Rows the set does not mention must end up unused, and decode would leave them as they were.
    clearRows(queue);
    decode(settings_->fetch(kSaved, trimmed(name)), queue);
    return true;
}

bool CriteriaStore::remove(std::string_view name)
{
    return settings_ && settings_->remove(kSaved, trimmed(name));
}

std::string CriteriaStore::refusedName(std::string_view name)
{
    // Blanks around the name are neither counted nor stored, since save trims it the same way.
    const std::string n = trimmed(name);
    if (n.empty())
        return "Indique un nombre para los criterios";
    if (n.size() > 40)
        return "El nombre de los criterios tiene más de 40 caracteres";
    if (n.find_first_of("=[];#") != std::string::npos)
        return "El nombre de los criterios no puede llevar = [ ] ; #";
    return {};
}

} // namespace travo
