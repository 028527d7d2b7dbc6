#pragma once
// The criteria a user keeps, in the user's settings (host::Session::
// userSettings): the last ones each window used ([Criterios], one entry
// per window: "WinGenOCP=...") and sets saved under a name
// ([Criterios guardados], "Papeleria=..."). A value lists the rows that
// take part, in queue order, as priority:name=from..to joined by ";"
// ("1:NroCotizacion=00000003..00000006;2:Via=TER..TER"); a '%', ';', '=',
// ':', or a dot that could be read as the "..", is written %XX.
//
// Without settings (null) nothing is kept and nothing is found.

#include "travo/criteria/CriteriaQueue.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui { class Ini; }

namespace travo {

class CriteriaStore {
public:
    explicit CriteriaStore(ui::Ini *settings) : settings_(settings) {}
    bool active() const { return settings_ != nullptr; }
    // The settings file, for messages.
    std::string file() const;

    // The last criteria `window` used: kept when its criteria are accepted
    // (none used removes them), and put on the rows of `queue` of the same
    // names; true when some were.
    bool keepLast(std::string_view window, const CriteriaQueue &queue);
    bool offerLast(std::string_view window, CriteriaQueue &queue) const;

    // Saved sets, by name (names compare case-insensitively).
    std::vector<std::string> names() const;
    bool has(std::string_view name) const;
    bool save(std::string_view name, const CriteriaQueue &queue);
    // Replaces the priorities and bounds of `queue` by the set's; false
    // when there is no set of that name.
    bool load(std::string_view name, CriteriaQueue &queue) const;
    bool remove(std::string_view name);

    // A name the user may save under: not blank, at most 40 characters,
    // none of = [ ] ; # (the settings file's own). Empty when it may; the
    // reason otherwise.
    static std::string refusedName(std::string_view name);

    // The rows taking part, as stored; and back onto the rows of the same
    // names (other rows are left alone). Answers how many rows it set.
    static std::string encode(const CriteriaQueue &queue);
    static int decode(std::string_view stored, CriteriaQueue &queue);

private:
    ui::Ini *settings_;
};

} // namespace travo
