#pragma once
// The device dialog of a report: destination, base path of the output
// files, printer and copies. Enter accepts, Esc cancels.

#include "platform/ui/Seams.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace host::output {

class DeviceDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeviceDialog(const ui::DeviceChoice &start, QWidget *parent = nullptr);

    ui::DeviceChoice choice() const;
    // Empty when the choice can be taken; the message otherwise.
    static std::string check(const ui::DeviceChoice &choice);
    // Shows the dialog (the seams call it where windows are shown); false
    // when cancelled.
    static bool run(ui::DeviceChoice &choice);

    void accept() override;

private:
    void destinationChanged();
    QComboBox *destination_;
    QLineEdit *path_;
    QComboBox *printer_;
    QSpinBox *copies_;
};

} // namespace host::output
