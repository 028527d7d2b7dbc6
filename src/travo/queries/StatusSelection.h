#pragma once
// The status selector GLO:STATUS applied to a state code (a quotation's
// CTZ:STATUS or an item's CTZI:ADJUDICADO). The selector is taken without
// trailing blanks; "All" and "All1" are recognised in any case:
//   "All"   every code passes;
//   "All1"  codes above "1" pass (text comparison: blank is below "1");
//   other   the code equal to the selector passes (an empty selector admits
//           only empty codes).

#include <string>
#include <string_view>

namespace travo {

class StatusSelection {
public:
    explicit StatusSelection(std::string_view selector);

    bool all() const { return kind_ == Kind::All; }
    bool passes(std::string_view code) const;
    const std::string &selector() const { return selector_; }

private:
    enum class Kind { All, All1, Equal };
    std::string selector_;
    Kind kind_ = Kind::Equal;
};

} // namespace travo
