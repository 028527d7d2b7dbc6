#pragma once
// What a list shows of a field, for the window tests:
//
//   EXPECT_EQ(testsupport::listedTexts(*w.quotations(), "CTZ:NRO_CTZ"), (std::vector<std::string>{"00000001"}));

#include "platform/ui/Browse.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace testsupport {

// Every row's value of the field, in list order, as the text it holds; "?"
// for a value that is not a text.
inline std::vector<std::string> listedTexts(const ui::Browse &b, std::string_view field)
{
    std::vector<std::string> out;
    for (int r = 0; r < b.rowCount(); ++r) {
        const db::Value v = b.value(r, field);
        const std::string *s = std::get_if<std::string>(&v);
        out.push_back(s ? *s : "?");
    }
    return out;
}

} // namespace testsupport
