#pragma once
// Locators: how the user moves a browse to a value of its sort column.
//
// An entry locator takes the value typed in an entry control and, when the
// entry is accepted (Enter or leaving it), positions the list on the first
// row at or after it. A step locator takes each character typed in the list
// itself and positions on the first row at or after that character, in
// upper case.
// The column searched is the one given, until the browse replaces it with
// the first column of a header-click order (Browse::SetLocatorFromSort).

#include <string>

class QLineEdit;

namespace ui {

class Locator {
public:
    enum class Kind { Entry, Step };
    virtual ~Locator() = default;

    Kind kind() const { return kind_; }
    // The column as configured ("CTZ:NRO_CTZ").
    const std::string &field() const { return field_; }
    QLineEdit *entry() const { return entry_; }

    // Column searched now: the configured one or the one set from a sort.
    int column() const { return overrideColumn_ >= 0 ? overrideColumn_ : column_; }
    bool upper() const { return overrideColumn_ >= 0 ? overrideUpper_ : false; }

protected:
    Locator(Kind kind, std::string field, QLineEdit *entry) : kind_(kind), field_(std::move(field)), entry_(entry) {}

private:
    friend class Browse;
    Kind kind_;
    std::string field_;
    QLineEdit *entry_ = nullptr;
    int column_ = -1;
    int overrideColumn_ = -1;
    bool overrideUpper_ = false;
};

class EntryLocator : public Locator {
public:
    EntryLocator(std::string field, QLineEdit *entry) : Locator(Kind::Entry, std::move(field), entry) {}
};

class StepLocator : public Locator {
public:
    explicit StepLocator(std::string field) : Locator(Kind::Step, std::move(field), nullptr) {}
};

} // namespace ui
