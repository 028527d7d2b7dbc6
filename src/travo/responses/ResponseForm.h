#pragma once
// What the three response forms share: one row of their primary table
// under the request they were opened with, the status bar with the
// request's message, the field-level security step over their fields, the
// code fields checked against their catalogues with a host lookup, and the
// OK button that stores the row.
//
// Requests: view (nothing stored, no lookup ever runs, OK just closes),
// insert (the row is added), change (the row read when the form opened is
// stored back, refused when another user changed it meanwhile), delete
// (asked, then deleted, without showing the form). Opened without its row
// (from the menu) a form shows empty, for view only, and says so. The storing is the
// platform's form request (ui::FormRequest); typed numbers and dates are
// read with their pictures by the window's binding, which refuses a value
// that does not fit with a message and keeps the focus on the field.
// The row is stored with the rules it triggers (afterStore()) in one
// ResponseTransaction: all of it or nothing, the typed values kept in the
// form on a refusal. Cancel stores nothing and puts the buffer back as it was. A request the
// user holds no right for on this form (change without A_MOD, ...) is
// refused when it would store, with the security library's message.

#include "travo/frame/FormRights.h"
#include "travo/frame/Procedure.h"
#include "travo/responses/RowSave.h"

#include "platform/ui/FormRequest.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFormLayout;
class QStatusBar;
class QVBoxLayout;
class QWidget;

namespace travo {

class ResponseForm : public Procedure {
public:
    ResponseForm(host::Session &s, Module &m, file::FileManager &primary, std::string fieldTable);

    ~ResponseForm() override;

    ui::Level TakeAccepted(const ui::Event &e) override;
    ui::Level Kill() override;

    // "View Record", "Adicionando Anexos", "Cambiando Anexos"; empty otherwise.
    static std::string actionMessage(uint8_t request);
    QString statusText() const;
    QString defaultStatus() const;
    // View request, or a form opened without its row (from the menu rather
    // than from a list): it then shows an empty form, for view only.
    bool viewOnly() const { return openingRequest() == ui::Request::View || withoutRow_; }
    bool withoutRow() const { return withoutRow_; }

    // A code field checked against its catalogue.
    struct CodeField {
        std::string control;                // "?CTZI:UND_OFR"
        std::string button;                 // "?CallLookup"
        std::string lookup;                 // "BRWUNI"
        std::string argument;               // "P" for SLCFPF
        text::TextValue *value = nullptr;   // the field in the record buffer
        int width = 0;                      // characters the field holds
        std::function<bool(const std::string &)> find;   // reads the catalogue row by key
        std::function<std::string()> chosen;             // the chosen row's code
        std::function<void()> beforeLookup;              // optional
        // The display beside the field that names the code ("?VIA:DESCRIPCION"),
        // and the name of the row find() left in the buffer; both optional.
        std::string description;
        std::function<std::string()> described;
    };

protected:
    // Hooks of the forms.
    virtual std::vector<std::string> securedFields() const = 0;
    virtual std::vector<CodeField> codeFields() { return {}; }
    // Insert: the cleared buffer gets its key and proposed values.
    virtual void prime(file::Record &) {}
    // Insert, just before the row is added, under the lock of its
    // quotation's row.
    virtual void beforeInsert() {}
    // OK, once the values are read and the required ones are there: false
    // (told, the focus on the field) refuses to store the row as it stands.
    virtual bool valuesAccepted() { return true; }
    // Once the row is stored, in the same transaction: the rules the row
    // triggers. False (told) stores nothing of it all.
    virtual bool afterStore() { return true; }

    // Procedure hooks used here; forms that override them call these.
    bool prepare() override;
    void windowOpened() override;
    void ready() override;

    // Adds the status bar at the bottom of the layout.
    void addStatusBar(class QBoxLayout *layout);
    // The form's tabs ("?CurrentTab") in `outer` with their first page
    // ("?Tab:1", titled `title`); the page, for its controls.
    QWidget *addFirstPage(QVBoxLayout *outer, const QString &title);
    // The quotation the row belongs to: number, supplier and its name.
    void addQuotationHeader(QFormLayout *form);
    // "Aceptar", "Cancelar" (and "Ayuda" when asked) on the right, then the
    // status bar.
    void addFormButtons(QVBoxLayout *outer, bool help);
    // The field's accept handling: true when the code stands (blank and not
    // required, found, or chosen in the lookup); false with the focus back
    // on the field when the lookup was left without a choice.
    bool acceptCode(const CodeField &f);
    // The lookup button: the lookup runs with the field's code, a chosen
    // row's code replaces it.
    void lookupButton(const CodeField &f);
    // The field's description display: the name of its code's row, blank
    // when the code is blank or not in the catalogue.
    void describe(const CodeField &f);
    // Runs a host lookup in select mode; never on a view request.
    ui::LookupResult runLookup(const std::string &name, const std::string &argument = {});
    // OK: reads the window, checks, stores; false when refused.
    bool complete();

    file::FileManager &primary() { return primary_; }
    const RowSnapshot &asRead() const { return asRead_; }
    ui::FormRequest *request() { return request_.get(); }

private:
    bool save();
    const CodeField *codeFieldOf(const ui::Event &e, bool button);

    file::FileManager &primary_;
    std::string fieldTable_;
    RowSnapshot asRead_;
    std::unique_ptr<ui::FormRequest> request_;
    QStatusBar *statusBar_ = nullptr;
    bool closeAtOnce_ = false;
    bool withoutRow_ = false;
    FormRights rights_;   // as opened
    std::vector<CodeField> codes_;
};

} // namespace travo
