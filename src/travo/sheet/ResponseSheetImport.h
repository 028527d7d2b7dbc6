#pragma once
// A filled response sheet (ResponseSheet.h) read back as the answer of its
// quotation. Every given cell is checked against the database (a sheet of
// another quotation or supplier, an item it does not have, a changed
// article, description, quantity or unit), every value is read as the item
// and cost forms read theirs (the fields' pictures, no negative quantity,
// price, days, packages or weights, whole days, units, currencies and
// imputations of the catalogues), and a refusal names the sheet and cell.
//
// An item row without an offered quantity is no answer: its item is left
// as it is. A quantity of 0 withdraws the offer, as in the forms. Each
// filled cost row becomes a new cost line.
//
//   ResponseSheetImport sheet(session, seams);     // the quotation in CTZ
//   if (!sheet.read(path)) return tell(sheet.refusal());
//   show(sheet.changes());                         // old -> new, item by item
//   if (sheet.store(&done)) show(done);            // one transaction
//
// store() goes through ResponseAnswer, as the batch's answer does: the
// forms' field-level security, the rows written only while they are still
// what read() saw, the award-flag and status rules, all in one
// ResponseTransaction; a refusal is told through the seams and nothing is
// stored.

#include "host/session/Session.h"
#include "platform/ui/Seams.h"
#include "travo/responses/ResponseAnswer.h"

#include <QString>

#include <string>
#include <vector>

namespace travo {

class ResponseSheetImport {
public:
    struct Refusal {
        std::string caption, text;
    };

    ResponseSheetImport(host::Session &session, ui::Seams &seams) : s_(session), seams_(seams) {}

    // Reads the sheet at `path` as the answer of the quotation in CTZ.
    // False with refusal() when it cannot be taken; nothing is stored.
    bool read(const QString &path);
    const Refusal &refusal() const { return refusal_; }

    // What store() will change, one line per item answered (each value that
    // changes, old -> new) and per new cost line.
    const std::vector<std::string> &changes() const { return changes_; }
    std::size_t itemsAnswered() const { return items_.size(); }
    std::size_t costLines() const { return costs_.size(); }
    // Every item answered as it stands and no cost line: store() would
    // change nothing (changes() says so).
    bool nothingToChange() const;

    // Stores the whole answer in one transaction, skipping the items that
    // stay as they stand; `done` gets what was stored (nothing when nothing
    // changes). False (told) with nothing stored.
    bool store(std::vector<std::string> *done);

    static constexpr const char *kCaption = "Importar respuesta";

private:
    struct Answer {
        ItemOffer offer;
        host::CTZIRecord asRead;
        bool changes = false;   // a value of the offer differs from asRead
    };

    bool refuse(const std::string &text, const std::string &caption = kCaption);
    void describe();

    host::Session &s_;
    ui::Seams &seams_;
    host::CTZRecord quote_;
    std::vector<Answer> items_;
    std::vector<CostOffer> costs_;
    std::vector<std::string> changes_;
    Refusal refusal_;
};

} // namespace travo
