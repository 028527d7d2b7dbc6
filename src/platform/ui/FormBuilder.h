#pragma once
// FormBuilder: makes the usual controls of a form in a window, names them,
// binds them to their fields and places them in a layout. Each entry or
// display gets a prompt label named name + ":PROMPT"
// ("?CTZC:COSTO:PROMPT"), the entry's buddy. A null layout leaves the
// control unplaced.
//
// Naming goes through the window (`name`), which registers the control and
// routes its signals.

#include "platform/ui/Field.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QBoxLayout;
class QCheckBox;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

class FormBinding;

class FormBuilder {
public:
    using Namer = std::function<void(QWidget *, std::string_view)>;
    FormBuilder(QWidget &window, FormBinding &binding, Namer name);

    QLineEdit *addEntry(QFormLayout *form, const QString &prompt, std::string_view name, Field field,
                        std::string picture, const QString &tip = {});
    QLineEdit *addEntry(QGridLayout *grid, int row, int column, const QString &prompt, std::string_view name,
                        Field field, std::string picture, const QString &tip = {});
    // Read-only display of a field (a QLabel); no prompt when it is empty.
    QLabel *addDisplay(QFormLayout *form, const QString &prompt, std::string_view name, Field field,
                       std::string picture);
    QCheckBox *addCheck(QBoxLayout *box, const QString &text, std::string_view name, uint8_t &value,
                        const QString &tip = {});
    QPushButton *addButton(QBoxLayout *box, const QString &text, std::string_view name, const QString &tip = {});

    // Widens `window` until its visible lists show every column without
    // scrolling sideways, as far as the screen allows.
    static void fitToLists(QWidget &window);

private:
    QLineEdit *makeEntry(const QString &prompt, std::string_view name, Field field, std::string picture,
                         const QString &tip, QLabel *&label);

    QWidget &window_;
    FormBinding &binding_;
    Namer name_;
};

} // namespace ui
