#pragma once
// How the lookups' "Buscar" matches a row: the typed text against a code
// and a name, without regard to case or accents.
//
// A code matches when it begins with the text; a name (or code) is found
// when one of its words begins with the text ("ana" finds "Ana María
// Ortiz" and "Banco de la Ana", not "Mariana"). Both sides are folded
// first: upper case, accents and the tilde dropped (á -> A, ñ -> N, ç -> C).
//
// SQLite has no accent folding and PostgreSQL's needs an extension, so the
// database narrows the rows with a portable LIKE pattern (likePattern: the
// letters that carry accents become '_', which matches any one character on
// both engines) and the exact rule runs here on the rows it lets through.

#include <string>
#include <string_view>

namespace host {

class LookupMatcher {
public:
    explicit LookupMatcher(std::string_view typed);

    const std::string &folded() const { return folded_; }
    bool empty() const { return folded_.empty(); }

    bool codeMatches(std::string_view code) const;
    bool nameMatches(std::string_view name) const;

    // LIKE patterns (escape character '\') over UPPER(column): a prefix for
    // the code, a word anywhere for the name.
    std::string codePattern() const { return likePattern(folded_) + "%"; }
    std::string namePattern() const { return "%" + likePattern(folded_) + "%"; }

    // Upper case, accents dropped, blanks at either end removed.
    static std::string fold(std::string_view utf8);
    static std::string likePattern(std::string_view folded);

private:
    std::string folded_;
};

} // namespace host
