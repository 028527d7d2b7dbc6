#pragma once
// Sign-on: database, user, company, warehouse and site, asked for when the
// command line did not give them all.

#include "host/app/Options.h"

#include <QDialog>

class QLineEdit;
class QLabel;

namespace host {

class SignOnDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignOnDialog(const AppOptions &given, QWidget *parent = nullptr);

    // The values as entered (db as typed; empty = the demo database).
    AppOptions options() const;

    QLineEdit *field(const char *name) const;

private:
    void tryAccept();

    AppOptions given_;
    QLineEdit *db_, *user_, *company_, *warehouse_, *site_;
    QLabel *message_;
};

} // namespace host
