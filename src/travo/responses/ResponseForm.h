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
// (OK asks, then deletes). Typed numbers and dates are read with their
// pictures; a value that does not fit is refused with a message, the
// field keeps the focus and nothing is stored. Cancel stores nothing.

#include "travo/frame/Procedure.h"
#include "travo/responses/RowSave.h"

#include <functional>
#include <string>
#include <vector>

class QStatusBar;

namespace travo {

class ResponseForm : public Procedure {
public:
    ResponseForm(host::Session &s, Module &m, std::string securityName, file::FileManager &primary,
                 std::string fieldTable);

    ui::Level TakeAccepted(const ui::Event &e) override;

    // "View Record", "Adicionando Anexos", "Cambiando Anexos"; empty otherwise.
    static std::string actionMessage(uint8_t request);
    QString statusText() const;
    bool viewOnly() const { return openingRequest() == ui::Request::View; }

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
    };
    // A typed entry read with its picture.
    struct TypedEntry {
        std::string control;
        std::string picture;                // "@n12.2", "@d6."
        std::string prompt;                 // for the message
    };

protected:
    // Hooks of the forms.
    virtual std::vector<std::string> securedFields() const = 0;
    virtual std::vector<CodeField> codeFields() { return {}; }
    virtual std::vector<TypedEntry> typedEntries() const { return {}; }
    // The row stored: after a completed save.
    virtual void stored() {}

    // Procedure hooks used here; forms that override them call these.
    bool prepare() override;
    void windowOpened() override;
    void ready() override;

    // Adds the status bar at the bottom of the layout.
    void addStatusBar(class QBoxLayout *layout);
    // The field's accept handling: true when the code stands (blank and not
    // required, found, or chosen in the lookup); false with the focus back
    // on the field when the lookup was left without a choice.
    bool acceptCode(const CodeField &f);
    // The lookup button: the lookup runs with the field's code, a chosen
    // row's code replaces it.
    void lookupButton(const CodeField &f);
    // Runs a host lookup in select mode; never on a view request.
    ui::LookupResult runLookup(const std::string &name, const std::string &argument = {});
    // Checks a typed entry; false (told, focus on it) when it does not fit.
    bool checkTyped(const TypedEntry &t);
    // OK: reads the window, checks, stores; false when refused.
    bool complete();

    file::FileManager &primary() { return primary_; }
    const RowSnapshot &asRead() const { return asRead_; }

private:
    bool save();
    const CodeField *codeFieldOf(const ui::Event &e, bool button);

    file::FileManager &primary_;
    std::string fieldTable_;
    RowSnapshot asRead_;
    QStatusBar *statusBar_ = nullptr;
    bool closeAtOnce_ = false;
    std::vector<CodeField> codes_;
};

} // namespace travo
