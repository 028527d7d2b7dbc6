#pragma once
// FormBinding: the controls of a form bound to fields, each through its
// picture ("@s16", "@n12.2", "@d6.", "@t4.").
//
//   display()  fields -> controls, formatted with the picture;
//   update()   controls -> fields, read back through the picture.
//
// Reading back is strict: a text that does not fit its field (letters in a
// number, 31.02.2026, a number wider than the picture or outside the
// field's type) is refused with a Spanish message naming the text, and
// update() then changes no field at all. The failure names the control, so
// the window can put the focus back on it. Blank entries read as zero / no
// date; whether a blank is allowed is the "required" check's concern.
//
// Displays (QLabel) only show. Check boxes read 1/0. Entries with a text
// picture are limited to the picture's width (or the field's, if smaller);
// number entries are right-aligned.

#include "platform/db/Value.h"
#include "platform/ui/Field.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace ui {

// What a typed text reads as in a field: the value, or why it does not fit.
struct Reading {
    std::optional<db::Value> value;
    std::string error;          // Spanish, for the user; empty when value is set
    bool ok() const { return value.has_value(); }
};

// The failure of an update(): the control whose text was refused and why.
struct BindingFailure {
    QWidget *control = nullptr;
    std::string message;
    explicit operator bool() const { return control != nullptr; }
};

class FormBinding {
public:
    struct Entry {
        QWidget *control;
        Field field;
        std::string picture;
    };

    // A control may be bound once; binding it again replaces the binding.
    void bind(QWidget *control, Field field, std::string picture);
    void unbind(QWidget *control);
    bool isBound(const QWidget *control) const;
    const std::vector<Entry> &entries() const { return entries_; }

    void display();
    void display(const QWidget *control);
    // Controls whose objectName equals `name`, case-insensitively.
    void display(std::string_view name);

    // All bound controls, or none: on a failure no field has changed.
    BindingFailure update();
    BindingFailure update(const QWidget *control);
    BindingFailure update(std::string_view name);

    // The first required (property "required"), enabled and not hidden bound
    // control, in binding order, whose field is empty. `window` is the top
    // the enabled state is judged against.
    QWidget *requiredMissing(const QWidget *window) const;

    // The text a field shows through a picture (trimmed for numbers).
    static std::string shown(const db::Value &value, file::Type type, std::string_view picture);
    // A typed text read through a picture for a field of `type`.
    static Reading read(std::string_view typed, file::Type type, std::string_view picture);

private:
    // The text of a control, nullopt for controls that only show.
    static std::optional<std::string> typedText(const QWidget *control);
    static void show(const Entry &e);
    BindingFailure updateWhere(const std::function<bool(const Entry &)> &which);

    std::vector<Entry> entries_;
};

} // namespace ui
