/*
 * Reads catalogue rows by primary key and works out the next cost line number, all in the
 * session's shared record buffers. Each lookup clears its buffer before filling in the key, so a
 * caller that still needs the earlier row must keep a copy.
 */
#include "travo/responses/ResponseEntry.h"

#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <set>


namespace travo {

namespace {
// The key values are taken from the record buffer, so the caller must have set them first.
bool fetch(file::FileManager &fm)
{
    return fm.tryFetch(*fm.def().primaryKey());
}
} // namespace

bool ResponseEntry::findUnit(std::string_view code)
{
    host::UNIRecord &u = s_.rec.UNI;
    u.clear();
    u.COMPANIA = s_.GLO.CIAUSR.clipped();
    u.BODEGA = s_.GLO.BODEGA.clipped();
    u.UNIDAD = text::clip(code);
    return fetch(s_.Access.UNI);
}

bool ResponseEntry::findCurrency(std::string_view code)
{
    s_.rec.MND.clear();
    s_.rec.MND.MONEDA = text::clip(code);
    return fetch(s_.Access.MND);
}

bool ResponseEntry::findImputation(std::string_view code)
{
    host::IPFRecord &i = s_.rec.IPF;
    i.clear();
    i.COMPANIA = s_.GLO.CIAUSR.clipped();
    i.IMPUTACION = text::clip(code);
    return fetch(s_.Access.IPF);
}

bool ResponseEntry::findVia(std::string_view code)
{
    s_.rec.VIA.clear();
    s_.rec.VIA.VIA = text::clip(code);
    return fetch(s_.Access.VIA);
}

bool ResponseEntry::findBuyer(std::string_view code)
{
    s_.rec.FUN.clear();
    s_.rec.FUN.IDFUNCIONARIO = text::clip(code);
    return fetch(s_.Access.FUN);
}

bool ResponseEntry::findPaymentForm(std::string_view code)
{
    s_.rec.FPF.clear();
    s_.rec.FPF.FORMAPAGO = text::clip(code);
    return fetch(s_.Access.FPF);
}

std::string ResponseEntry::primedCostNumber(std::string_view cnsctz)
{
    host::CTZCRecord &c = s_.rec.CTZC;
    file::FileManager &fm = s_.Access.CTZC;
    // Copied before the clear below, because cnsctz may be a view into this same buffer.
    const std::string quotation = text::clip(cnsctz);
    c.clear();
    c.CNSCTZ = quotation;
    fm.set("CTZCLLAVE");
    int count = 0;
    std::set<std::string> taken;
    // Relies on CTZCLLAVE keeping a quotation's lines together: the walk starts at CNSCTZ and
    // stops at the first row of another quotation.
    while (fm.next() && c.CNSCTZ.clipped() == quotation) {
        ++count;
        taken.insert(c.ITEM_CTZC.clipped());
    }
    c.clear();
    // After a deleted line the count can name a line that exists; the next
    // free number is taken then, so that the new line can be stored.
    std::string number = text::format(double(count + 1), "@n04");
    for (int n = count + 2; taken.count(number) && n <= 9999; ++n)
        number = text::format(double(n), "@n04");
    return number;
}

void ResponseEntry::readSupplier()
{
    host::PRORecord &p = s_.rec.PRO;
    p.clear();
    p.IDTERCERO = s_.rec.CTZ.IDTERCERO.clipped();
    // A failed read leaves the key behind, so the buffer is cleared again.
    if (!fetch(s_.Access.PRO))
        p.clear();
}

} // namespace travo
