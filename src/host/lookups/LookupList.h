#pragma once
// The rows of a host lookup: one catalogue table read in the order of one
// of its keys, restricted to the sign-on company where the table has one,
// starting at the text typed in the locator. Rows are read in pages by key
// (keyset paging), so a large catalogue opens at once.
//
// Choosing a row reads it by its primary key into the table's record buffer
// of the session, which is how a lookup hands its answer to the caller.

#include <string>
#include <string_view>
#include <vector>

namespace file { class TableDef; }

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

    // Column of the key the locator positions on: the first key part not
    // fixed by a filter.
    int locatorColumn() const { return locatorCol_; }

    struct Row {
        std::vector<std::string> shown;   // display text of spec.columns
        std::vector<std::string> primary; // raw values of the primary-key columns
        std::vector<std::string> order;   // raw values of the free key parts
    };

    // Starts again at the first row whose locator column is at or after
    // `locator` (the whole list when empty) and reads the first page.
    bool restart(std::string_view locator);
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
    bool readPage(bool first);

    Session &session_;
    LookupSpec spec_;
    const file::TableDef *def_ = nullptr;
    std::vector<int> shownCols_;
    std::vector<int> primaryCols_;
    std::vector<int> freeParts_;          // columns of the key parts that order the list
    std::vector<bool> freeAscending_;
    std::vector<int> filterCols_;
    int locatorCol_ = -1;
    std::string locator_;
    std::vector<Row> rows_;
    bool atEnd_ = true;
    bool valid_ = false;
    std::string error_;
};

} // namespace host
