#pragma once
// Field: where one value a form shows lives (a member of a record buffer or
// a local of the window), read and written as a db::Value. A Field is a small
// value: copies refer to the same storage, which must outlive them.
//
// get(): text as held (CString/String), double (Real), int64_t (Long, Short,
// Byte), DayNumber (Date; db::Null for no date).
// set(): converts as the record buffers do: text is cut to the width,
// numbers are truncated into the integer types' ranges, Null clears.

#include "platform/db/Value.h"
#include "platform/file/TableDef.h"
#include "platform/text/CString.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace file { class Record; }

namespace ui {

class Field {
public:
    // From the field reference a record buffer hands out (Record::field, the
    // column accessors, fieldOf). A reference that names no storage is a
    // programming error (std::logic_error).
    Field(const file::FieldRef &ref);   // NOLINT: implicit, so fieldOf() results bind directly
    // Locals that are not record fields.
    Field(text::TextValue &value, int width);
    explicit Field(double &value);
    explicit Field(int32_t &value, file::Type type = file::Type::Long);   // Long, Short or Date
    explicit Field(uint8_t &value);
    // The field `name` ("CTZ:F_RESPUESTA" or "F_RESPUESTA") of a record buffer.
    static Field of(file::Record &record, std::string_view name);

    file::Type type() const { return type_; }
    int width() const { return width_; }
    bool isText() const { return type_ == file::Type::CString || type_ == file::Type::String; }

    db::Value get() const;
    void set(const db::Value &value) const;
    // Blank text, zero number, no date.
    bool empty() const;

    // Both refer to the same storage.
    bool operator==(const Field &other) const { return where_ == other.where_; }

private:
    using Where = std::variant<text::TextValue *, double *, int32_t *, uint8_t *>;
    file::Type type_;
    int width_;
    Where where_;
};

// Where a bound control's value lives, for locals that are not record fields.
template <std::size_t W>
Field fieldOf(text::BasicField<W> &v) { return Field(v, int(W)); }
inline Field fieldOf(text::TextValue &v, int width) { return Field(v, width); }
inline Field fieldOf(double &v) { return Field(v); }
inline Field fieldOf(int32_t &v, file::Type type = file::Type::Long) { return Field(v, type); }
inline Field fieldOf(uint8_t &v) { return Field(v); }

} // namespace ui
