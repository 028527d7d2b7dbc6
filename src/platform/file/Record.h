#pragma once
// Record buffers: one struct per table with its fields as members, plus
// metadata access by column number.
//
//   struct CTZRecord : file::RecordOf<CTZRecord> {
//       text::CString<41> CNSCTZ;
//       double TASA_MORA = 0;
//       static const file::TableDef &table();   // built with TableBuilder
//   };

#include "platform/db/Value.h"
#include "platform/file/TableDef.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace file {

// A field as a cleared record holds it: blank text, zero number, no date
// (inline: the lists clear their buffers' unread columns for every row).
inline void clearField(const FieldRef &f)
{
    switch (f.type) {
    case Type::CString:
    case Type::String: f.text->clear(); break;
    case Type::Real: *f.real = 0; break;
    case Type::Byte: *f.byte = 0; break;
    default: *f.integer = 0; break;
    }
}

class Record {
public:
    virtual ~Record() = default;
    virtual const TableDef &def() const = 0;

    FieldRef field(int col) const;
    FieldRef field(std::string_view name) const;   // std::logic_error on an unknown name: a programming error

    // Value for SQL parameters: text, real, integer, DayNumber (NULL for day 0).
    db::Value get(int col) const;
    void set(int col, const db::Value &v);
    // Field as text: numbers in their plain form, dates as day numbers.
    std::string text(int col) const;
    // Sets a field from text: numbers parsed, dates from ISO "YYYY-MM-DD" or a day number.
    void setText(int col, std::string_view s);

    // Blank text, zero numbers, no dates.
    void clear();

protected:
    Record() = default;
    Record(const Record &) = default;
    Record &operator=(const Record &) = default;
};

template <class R>
class RecordOf : public Record {
public:
    const TableDef &def() const override { return R::table(); }
};

// Builds a TableDef from member pointers, in record order.
template <class R>
class TableBuilder {
public:
    explicit TableBuilder(std::string name) { def_.name = std::move(name); }

    template <std::size_t W>
    TableBuilder &text(std::string name, text::BasicField<W> R::*m, Type t = Type::CString)
    {
        def_.columns.push_back({std::move(name), t, int(W), [m, t](Record &r) {
            FieldRef f{t, int(W)};
            f.text = &(static_cast<R &>(r).*m);
            return f;
        }});
        return *this;
    }
    // STRING(n) fields.
    template <std::size_t W>
    TableBuilder &string(std::string name, text::BasicField<W> R::*m) { return text(std::move(name), m, Type::String); }
    TableBuilder &real(std::string name, double R::*m)
    {
        def_.columns.push_back({std::move(name), Type::Real, 0, [m](Record &r) {
            FieldRef f{Type::Real};
            f.real = &(static_cast<R &>(r).*m);
            return f;
        }});
        return *this;
    }
    TableBuilder &integer(std::string name, int32_t R::*m, Type t = Type::Long)
    {
        def_.columns.push_back({std::move(name), t, 0, [m, t](Record &r) {
            FieldRef f{t};
            f.integer = &(static_cast<R &>(r).*m);
            return f;
        }});
        return *this;
    }
    TableBuilder &date(std::string name, int32_t R::*m) { return integer(std::move(name), m, Type::Date); }
    TableBuilder &byte(std::string name, uint8_t R::*m)
    {
        def_.columns.push_back({std::move(name), Type::Byte, 0, [m](Record &r) {
            FieldRef f{Type::Byte};
            f.byte = &(static_cast<R &>(r).*m);
            return f;
        }});
        return *this;
    }
    // Key over named columns; a leading '-' makes a part descending.
    TableBuilder &key(std::string name, std::initializer_list<std::string_view> cols, bool unique = true, bool primary = false);
    TableBuilder &primary(std::string name, std::initializer_list<std::string_view> cols) { return key(std::move(name), cols, true, true); }

    TableDef build()
    {
        def_.finish();
        return std::move(def_);
    }
    operator TableDef() { return build(); }

private:
    TableDef def_;
};

template <class R>
TableBuilder<R> &TableBuilder<R>::key(std::string name, std::initializer_list<std::string_view> cols, bool unique, bool primary)
{
    KeyDef k{std::move(name), {}, unique, primary};
    for (std::string_view c : cols) {
        bool asc = true;
        if (!c.empty() && c.front() == '-') { asc = false; c.remove_prefix(1); }
        int idx = def_.column(c);
        if (idx < 0)
            throw std::logic_error("unknown key column " + std::string(c) + " in " + def_.name);
        k.parts.push_back({idx, asc});
    }
    def_.keys.push_back(std::move(k));
    return *this;
}

} // namespace file
