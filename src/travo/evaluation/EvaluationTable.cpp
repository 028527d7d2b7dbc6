/*
 * Keeps rows in a map under the clipped article code, at most one of them open per article, and
 * turns a row into a byte record for the spool when it closes. add() closes the article's previous
 * row before opening the new one, closeRow() keeps the id of the spooled record, and forEach()
 * decodes those records again. A record carries no field names, so encode() and decode() must go
 * through the fields in the same order; the shared fields() list sees to that for everything after
 * LIMITE.
 */
#include "travo/evaluation/EvaluationTable.h"

#include <algorithm>
#include <cstring>

namespace travo {

namespace {

// Stored keys are clipped because openRow() and closeRow() search with the clipped view.
std::string key(std::string_view article) { return std::string(text::clipView(article)); }

// The row's fields in one flat record: texts as length and bytes, numbers
// as their bytes.
class Writer {
public:
    template <typename T>
    void raw(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        out.append(b, sizeof(T));
    }
    // A text of 5 bytes takes 9 in the record: a uint32_t length, then the bytes.
    void text(const text::TextValue &t)
    {
        raw(uint32_t(t.str().size()));
        out += t.str();
    }
    template <typename T, std::size_t N>
    void all(const std::array<T, N> &a)
    {
        for (const T &v : a) {
            if constexpr (std::is_arithmetic_v<T>)
                raw(v);
            else
                text(v);
        }
    }
    std::string out;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <typename T>
    T raw()
    {
        T v{};
        // A record that ends early yields zero values. at_ moves on regardless, so later reads of
        // numbers fail this test too.
        if (at_ + sizeof(T) <= in_.size())
            std::memcpy(&v, in_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    template <typename Field>
    void text(Field &f)
    {
        const uint32_t n = raw<uint32_t>();
        // substr() throws when it starts beyond the end; this test leaves the field unchanged
        // instead.
        if (at_ <= in_.size())
            f = in_.substr(at_, std::min<std::size_t>(n, in_.size() - at_));
        at_ += n;
    }
    template <typename T, std::size_t N>
    void all(std::array<T, N> &a)
    {
        for (T &v : a) {
            if constexpr (std::is_arithmetic_v<T>)
                v = raw<T>();
            else
                text(v);
        }
    }

private:
    std::string_view in_;
    std::size_t at_ = 0;
};

// One list of the fields for both directions.
template <typename Stream, typename Row>
void fields(Stream &s, Row &r)
{
    s.all(r.PROV_ULTC);
    s.all(r.PCIO_ULTC);
    s.all(r.FECHA_ULTC);
    s.all(r.NRO_OCULTC);
    s.all(r.IDTERCERO);
    s.all(r.RAZONSOCIAL);
    s.all(r.Q_OFR);
    s.all(r.PCIO_OFR);
    s.all(r.TOTAL);
    s.all(r.MONEDA_OFR);
    s.all(r.UNDCIAL);
    s.all(r.D_UNDCIAL);
    s.all(r.DIAS_ENTR);
    s.all(r.PAGO);
    s.all(r.DESCPAGO);
    s.all(r.NRO_CTZ);
    s.all(r.ITEM_CTZ);
    s.all(r.DIAS_DSCTO);
    s.all(r.PORC_DSCTO);
    s.all(r.TOTALFINAL);
    s.all(r.quotation);
}

} // namespace

int EvaluationRow::usedColumns() const
{
    // Index 0 is a real quotation, so only negative values count as free: {0, 2, -1, -1} gives 2.
    return int(std::count_if(quotation.begin(), quotation.end(), [](int q) { return q >= 0; }));
}

std::string EvaluationTable::encode(const EvaluationRow &row)
{
    Writer w;
    w.text(row.ARTICULO);
    w.text(row.DESCRIPCION);
    w.raw(row.LIMITE);
    fields(w, row);
    return std::move(w.out);
}

EvaluationRow EvaluationTable::decode(std::string_view record)
{
    EvaluationRow row;
    Reader r(record);
    r.text(row.ARTICULO);
    r.text(row.DESCRIPCION);
    row.LIMITE = r.raw<uint8_t>();
    fields(r, row);
    return row;
}

void EvaluationTable::clear()
{
    articles_.clear();
    closed_.clear();
    rows_ = 0;
}

EvaluationRow *EvaluationTable::openRow(std::string_view article)
{
    auto it = articles_.find(text::clipView(article));
    if (it == articles_.end() || !it->second.open)
        return nullptr;
    return &*it->second.open;
}

void EvaluationTable::closeRow(std::string_view article)
{
    auto it = articles_.find(text::clipView(article));
    if (it == articles_.end() || !it->second.open)
        return;
    Article &a = it->second;
    // Set before encoding so that the spooled copy carries it. rows_ stays as it is, since add()
    // has already counted the row.
    a.open->LIMITE = 1;
    a.closed.push_back(closed_.append(encode(*a.open)));
    a.open.reset();
}

EvaluationRow &EvaluationTable::add(EvaluationRow row)
{
    Article &a = articles_[key(row.ARTICULO.str())];
    // Must come before the move below, which takes the article out of row. The reference returned
    // at the end holds until this article's row is closed or the table is cleared.
    if (a.open)
        closeRow(row.ARTICULO.str());
    a.open = std::move(row);
    ++rows_;
    return *a.open;
}

void EvaluationTable::forEach(const std::function<bool(const EvaluationRow &row)> &each) const
{
    for (const auto &[article, a] : articles_) {
        // Closed rows are older than the open one, so they come first. Each is decoded into a
        // temporary that ends with the call; a callback must copy what it wants to keep.
        for (report::Spool::Id id : a.closed)
            if (!each(decode(closed_.read(id))))
                return;
        if (a.open && !each(*a.open))
            return;
    }
}

std::vector<EvaluationRow> EvaluationTable::rows() const
{
    std::vector<EvaluationRow> out;
    forEach([&out](const EvaluationRow &row) {
        out.push_back(row);
        return true;
    });
    return out;
}

} // namespace travo
