#pragma once
// Text helpers. Texts are UTF-8; lengths and positions count characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Without trailing blanks.
std::string clip(std::string_view s);
// Upper/lower case of ASCII and of the Latin-1 letters (á é í ó ú ñ ü ...).
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Codes and choices held as text: equal after upper-casing, trailing blanks ignored.
bool sameCode(std::string_view a, std::string_view b);
// Names of tables, columns and keys: equal but for ASCII letter case.
bool sameName(std::string_view a, std::string_view b);

// Number of characters.
std::size_t length(std::string_view s);
// The first / last n characters.
std::string left(std::string_view s, std::size_t n);
std::string right(std::string_view s, std::size_t n);
// n characters from the 1-based character position start.
std::string sub(std::string_view s, std::size_t start, std::size_t n);
// s cut or padded with blanks to exactly n characters.
std::string fit(std::string_view s, std::size_t n);

} // namespace text
