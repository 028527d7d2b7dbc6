#pragma once
// The rows of a host lookup: one catalogue table read in the order of one
// of its keys, restricted to the sign-on company where the table has one.
// The text typed in "Buscar" (LookupMatcher) positions the list on the
// first code that begins with it; when no code does, the list holds the
// rows whose name (or code) has a word beginning with it. Case and accents
// do not count. Rows are read in pages through the table's view (keyset
// paging), so a large catalogue opens at once.
//
// Choosing a row reads it by its primary key into the table's record buffer
// of the session, which is how a lookup hands its answer to the caller.

#include "platform/file/View.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Session;

struct LookupColumn {
    std::string column;   // "CODIGO"
    std::string header;   // "Código"
};

// A fixed condition of the list: column = value.
struct LookupFilter {
    std::string column;   // "COMPANIA"
    std::string value;    // GLO.CIAUSR, the argument, ...
};

struct LookupSpec {
    std::string name;                  // "BRWVIA"
    std::string title;                 // window title
    std::string table;                 // "VIA"
    std::string key;                   // key giving the order; empty = primary key
    std::vector<LookupColumn> columns; // shown, in order
    std::vector<LookupFilter> filters; // rows outside them are not listed
    std::string searchColumn;          // the name "Buscar" finds; empty = the second column shown
};

class LookupList {
public:
    // False from valid() when the table, key or a column is unknown.
    LookupList(Session &session, LookupSpec spec);

    bool valid() const { return valid_; }
    // Why the list is not valid, or the last read failed.
    const std::string &error() const { return error_; }
    const LookupSpec &spec() const { return spec_; }
    const file::TableDef &table() const { return *def_; }

    struct Row {
        std::vector<std::string> shown;   // display text of spec.columns
        std::vector<std::string> primary; // raw values of the primary-key columns
        file::ValueRow values;            // the row as read (paging goes on after it)
    };

    // Reads the first page for the text typed in "Buscar": the whole list
    // when empty, from the first code beginning with it, or the rows whose
    // name has a word beginning with it. False when nothing matches (or the
    // read failed: error()).
    bool restart(std::string_view locator);
    // Whether the list now holds the rows found by name rather than the
    // whole list positioned on a code.
    bool searching() const { return searching_; }
    // Column of the name searched.
    int searchColumn() const { return searchCol_; }
    // Reads the next page; false at the end or on an error.
    bool fetchMore();
    bool atEnd() const { return atEnd_; }
    const std::vector<Row> &rows() const { return rows_; }

    // Reads row `index` into the session's record buffer of the table.
    bool choose(std::size_t index);

    // The text the caller left in the buffer's locator field (to start at).
    std::string bufferLocator() const;

    static constexpr int pageSize = 200;

private:
    bool take(const file::View::Page &page, bool ok);

    Session &session_;
    LookupSpec spec_;
    const file::TableDef *def_ = nullptr;
    std::unique_ptr<file::View> view_;
    std::vector<int> shownCols_;
    std::vector<int> primaryCols_;
    int locatorCol_ = -1;   // the key part the locator positions on: the first not fixed by a filter
    int searchCol_ = -1;
    bool searching_ = false;
    file::ValueRow lastRead_;             // where the next page starts
    std::vector<Row> rows_;
    bool atEnd_ = true;
    bool valid_ = false;
    std::string error_;
};

} // namespace host
