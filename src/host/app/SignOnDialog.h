#pragma once
// Sign-on: database, user, password, company, warehouse and site. Aceptar
// runs the check it is given; a refusal is shown in the dialog, which stays
// open for another try.

#include "host/app/Options.h"

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;
class QLabel;

namespace host {

class SignOnDialog : public QDialog {
    Q_OBJECT
public:
    // Answers the refusal's message, or empty when the sign-on is accepted.
    using Check = std::function<std::string(const AppOptions &, const std::string &password)>;

    explicit SignOnDialog(const AppOptions &given, QWidget *parent = nullptr, Check check = {});

    // The values as entered (db as typed; empty = the demo database).
    AppOptions options() const;
    // Shows a message under the fields.
    void showMessage(const std::string &text);

    QLineEdit *field(const char *name) const;

private:
    void tryAccept();

    AppOptions given_;
    Check check_;
    QLineEdit *db_, *user_, *password_, *company_, *warehouse_, *site_;
    QLabel *message_;
};

} // namespace host
