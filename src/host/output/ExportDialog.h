#pragma once
// The export dialog: target ("HTML", "EXCEL", ...) and file. Enter
// accepts, Esc cancels; changing the target changes the file's extension.

#include "platform/ui/Seams.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace host::output {

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(const ui::ExportChoice &start, const std::string &title, QWidget *parent = nullptr);
    ui::ExportChoice choice() const;
    // Shows the dialog (the seams call it where windows are shown); false
    // when cancelled.
    static bool run(ui::ExportChoice &choice, const std::string &title);
    void accept() override;

private:
    void targetChanged();
    std::vector<std::string> targets_;
    QComboBox *target_;
    QLineEdit *path_;
};

} // namespace host::output
