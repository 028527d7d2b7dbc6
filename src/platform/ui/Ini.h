#pragma once
// INI file manager: [section] key=value, read on init, written on each
// update. Section and key names compare case-insensitively. A change reads
// the file again first, so that two programs sharing a file keep each
// other's entries, and replaces the file whole (a failed write leaves the
// old one).

#include <map>
#include <string>
#include <vector>

namespace ui {

class Ini {
public:
    Ini() = default;
    explicit Ini(std::string path) { init(std::move(path)); }

    // Reads the file (a missing file is an empty one).
    void init(std::string path);
    void kill();
    const std::string &path() const { return path_; }
    bool active() const { return !path_.empty(); }

    std::string fetch(const std::string &section, const std::string &key, const std::string &defaultValue = {}) const;
    // Writes through to the file; false when it could not be written.
    bool update(const std::string &section, const std::string &key, const std::string &value);
    // Removes the entry and writes the file; false when there was none or
    // the file could not be written.
    bool remove(const std::string &section, const std::string &key);
    // The keys of a section, in the file's order.
    std::vector<std::string> keys(const std::string &section) const;

private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    void read();
    bool save() const;
    std::string path_;
    std::vector<Section> sections_;
};

} // namespace ui
