/*
 * Holds an INI file in memory as sections of key and value pairs, in file order. fetch() and
 * keys() answer from memory, while update() and remove() first read the file again, so that
 * entries written by others meanwhile are kept, and then have save() write it whole. Names and
 * keys are matched with text::sameCode throughout. Comments and lines without '=' are not held, so
 * a save does not write them back.
 */
#include "platform/ui/Ini.h"

#include "platform/text/Text.h"

#include <QSaveFile>

#include <fstream>

namespace ui {

namespace {

std::string trim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    // '\r' is cut as well, since getline() can leave it on lines that end in CR LF.
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        --b;
    return std::string(s.substr(a, b - a));
}

} // namespace

void Ini::init(std::string path)
{
    path_ = std::move(path);
    read();
}

void Ini::read()
{
    sections_.clear();
    std::ifstream in(path_);
    std::string line;
    Section *current = nullptr;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            sections_.push_back({trim(std::string_view(t).substr(1, t.size() - 2)), {}});
            current = &sections_.back();
            continue;
        }
        // The first '=' divides: a=b=c gives the key a and the value b=c.
        auto eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        // Entries ahead of the first header go into a section with an empty name, which save()
        // writes as "[]" and which reads back the same.
        if (!current) {
            sections_.push_back({"", {}});
            current = &sections_.back();
        }
        current->entries.push_back({trim(std::string_view(t).substr(0, eq)), trim(std::string_view(t).substr(eq + 1))});
    }
}

// With the path gone, a later update() changes memory only and returns false.
void Ini::kill()
{
    path_.clear();
    sections_.clear();
}

std::string Ini::fetch(const std::string &section, const std::string &key, const std::string &defaultValue) const
{
    // Sections of the same name are searched one after another, and the first matching key wins. A
    // key with an empty value returns that, not the default.
    for (const Section &s : sections_) {
        if (!text::sameCode(s.name, section))
            continue;
        for (const Entry &e : s.entries)
            if (text::sameCode(e.key, key))
                return e.value;
    }
    return defaultValue;
}

bool Ini::update(const std::string &section, const std::string &key, const std::string &value)
{
    // Without a path the entries in memory are all there is, and read() would clear them.
    if (!path_.empty())
        read();
    Section *sec = nullptr;
    for (Section &s : sections_)
        if (text::sameCode(s.name, section)) { sec = &s; break; }
    if (!sec) {
        sections_.push_back({section, {}});
        sec = &sections_.back();
    }
    bool found = false;
    for (Entry &e : sec->entries)
        if (text::sameCode(e.key, key)) { e.value = value; found = true; break; }
    if (!found)
        sec->entries.push_back({key, value});
    return save();
}

bool Ini::remove(const std::string &section, const std::string &key)
{
    if (!path_.empty())
        read();
    for (Section &s : sections_) {
        if (!text::sameCode(s.name, section))
            continue;
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
            if (text::sameCode(it->key, key)) {
                s.entries.erase(it);
                return save();
            }
    }
    return false;
}

std::vector<std::string> Ini::keys(const std::string &section) const
{
    std::vector<std::string> out;
    for (const Section &s : sections_)
        if (text::sameCode(s.name, section))
            for (const Entry &e : s.entries)
                out.push_back(e.key);
    return out;
}

bool Ini::save() const
{
    if (path_.empty())
        return false;
    std::string content;
    for (const Section &s : sections_) {
        if (!s.name.empty() || !s.entries.empty())
            content += '[' + s.name + "]\n";
        for (const Entry &e : s.entries)
            content += e.key + '=' + e.value + '\n';
        content += '\n';
    }
    // Written beside the file and given its name once whole.
    QSaveFile out(QString::fromStdString(path_));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // commit() does not see a write refused when its buffer is flushed at
    // the close: the file would take its name empty. Flushed here first.
    if (out.write(content.data(), qint64(content.size())) != qint64(content.size()) || !out.flush()) {
        // The file already under that name stays as it was.
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace ui
