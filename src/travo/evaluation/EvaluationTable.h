#pragma once
// The article table of the evaluation (TBL): rows of up to four offers,
// kept by article. Only an article's open row can still change: a closed
// row (LIMITE = 1) is final, so it goes to a spool on disk until it is
// printed. What stays in memory is per article: its open row and where its
// closed rows lie. Rows come out by article (the table's sort key), an
// article's rows in the order they were opened.

#include "platform/report/Spool.h"
#include "platform/text/CString.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travo {

// A row of the article table TBL. Index c of each array is column c + 1.
struct EvaluationRow {
    text::CString<17> ARTICULO;
    text::CString<251> DESCRIPCION;
    uint8_t LIMITE = 0;
    // Last purchases.
    std::array<text::CString<21>, 4> PROV_ULTC;
    std::array<double, 4> PCIO_ULTC{};
    std::array<int32_t, 4> FECHA_ULTC{};
    std::array<text::CString<17>, 4> NRO_OCULTC;
    // Offers.
    std::array<text::CString<21>, 4> IDTERCERO;
    std::array<text::CString<201>, 4> RAZONSOCIAL;
    std::array<double, 4> Q_OFR{};
    std::array<double, 4> PCIO_OFR{};
    std::array<double, 4> TOTAL{};
    std::array<text::CString<4>, 4> MONEDA_OFR;
    std::array<text::CString<5>, 4> UNDCIAL;
    std::array<text::FString<12>, 4> D_UNDCIAL;
    std::array<int32_t, 4> DIAS_ENTR{};
    std::array<text::CString<17>, 4> PAGO;
    std::array<text::CString<31>, 4> DESCPAGO;
    std::array<text::CString<17>, 4> NRO_CTZ;
    std::array<text::CString<5>, 4> ITEM_CTZ;
    std::array<int32_t, 4> DIAS_DSCTO{};
    std::array<double, 4> PORC_DSCTO{};
    std::array<double, 4> TOTALFINAL{};
    // The taken quotation (index in the report's quotations) whose offer
    // fills each column; -1 while the column is free.
    std::array<int, 4> quotation{-1, -1, -1, -1};

    int usedColumns() const;
};

class EvaluationTable {
public:
    void clear();
    // The article's open row; null when it has none.
    EvaluationRow *openRow(std::string_view article);
    // Closes the article's open row (LIMITE = 1); it changes no more.
    void closeRow(std::string_view article);
    // The row becomes its article's open row; the article has none open.
    EvaluationRow &add(EvaluationRow row);

    long size() const { return rows_; }
    bool empty() const { return rows_ == 0; }
    long articles() const { return long(articles_.size()); }
    // Every row by article, an article's rows in the order they were
    // opened; the callback answers whether to go on.
    void forEach(const std::function<bool(const EvaluationRow &row)> &each) const;
    // All rows in that order (for a small table).
    std::vector<EvaluationRow> rows() const;

    // The row as a spool record and back.
    static std::string encode(const EvaluationRow &row);
    static EvaluationRow decode(std::string_view record);

private:
    struct Article {
        std::vector<report::Spool::Id> closed;
        std::optional<EvaluationRow> open;
    };
    std::map<std::string, Article, std::less<>> articles_;
    report::Spool closed_;
    long rows_ = 0;
};

} // namespace travo
