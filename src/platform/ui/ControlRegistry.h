#pragma once
// ControlRegistry: the named controls of a window and what a procedure does
// to them by name.
//
// Controls carry their names as objectName ("?CTZ:NRO_CTZ", "?Button4");
// a lookup by name is case-insensitive ("?loc:debug" finds "?LOC:DEBUG"):
// the registered controls first, in registration order, then any child of
// the window with that name. Unknown names are ignored by the helpers
// (they return false). A tab page is hidden, enabled, titled and selected
// through its tab.

#include <QString>

#include <string_view>
#include <vector>

class QWidget;

namespace ui {

class ControlRegistry {
public:
    // `window` is searched for named children that were not registered.
    explicit ControlRegistry(QWidget *window) : window_(window) {}
    ControlRegistry(const ControlRegistry &) = delete;
    ControlRegistry &operator=(const ControlRegistry &) = delete;

    // Names the control; true when it was not registered before (a control
    // registered again only takes the new name).
    bool add(QWidget *control, std::string_view name);
    void remove(QWidget *control);
    bool contains(const QWidget *control) const;
    // The window is gone: only the registered controls are left to find.
    void forgetWindow() { window_ = nullptr; }

    QWidget *find(std::string_view name) const;
    // All registered controls, in registration order.
    const std::vector<QWidget *> &controls() const { return named_; }

    bool show(std::string_view name, bool shown);
    bool enable(std::string_view name, bool enabled);
    bool select(std::string_view name);     // focus; a tab page becomes the current tab
    bool isHidden(std::string_view name) const;
    bool isDisabled(std::string_view name) const;
    // Text of a button, label, group box, check box, entry, text box or tab
    // (a combo box's current text is read, not set).
    bool setText(std::string_view name, const QString &text);
    QString text(std::string_view name) const;
    // Kept as the control's "required" property.
    bool setRequired(std::string_view name, bool required);
    bool isRequired(std::string_view name) const;

    // Case-insensitive comparison of a control name.
    static bool sameName(const QString &a, std::string_view b);

private:
    QWidget *window_;
    std::vector<QWidget *> named_;
};

} // namespace ui
