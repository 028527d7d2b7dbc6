#pragma once
// The values a band's fields show: name -> text or number. Names compare
// case-insensitively ("tbl:articulo" finds "TBL:ARTICULO").

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace report {

class Values {
public:
    using Value = std::variant<std::string, double>;

    Values &set(std::string_view name, std::string value);
    Values &set(std::string_view name, const char *value) { return set(name, std::string(value)); }
    Values &set(std::string_view name, double value);
    Values &set(std::string_view name, int value) { return set(name, double(value)); }

    bool has(std::string_view name) const;
    // Null when not set.
    const Value *find(std::string_view name) const;
    // The value as text: a number in its plain form; empty when not set.
    std::string text(std::string_view name) const;
    // The value shown with a picture (text::format); empty when not set.
    std::string formatted(std::string_view name, std::string_view picture) const;

    // Sets every value of `other` here (other's win).
    void merge(const Values &other);
    void clear() { values_.clear(); }
    bool empty() const { return values_.empty(); }

private:
    static std::string key(std::string_view name);
    std::map<std::string, Value> values_;
};

} // namespace report
