/*
 * Lets the user record a supplier's offer for the quotation item held in the session's CTZI
 * buffer. The controls are bound straight to that buffer, and the base form does the storing.
 * codeFields hands the base the two coded entries, unit and currency, with the means to check and
 * look up each, while ready fills in the requested unit's description. Once the row is stored,
 * afterStore applies the item rules. The control names link these steps, so a name must be spelled
 * alike in each method.
 */
#include "travo/responses/FrmCTZIrpt.h"

#include "travo/responses/ResponseEntry.h"
#include "travo/responses/ResponseRules.h"

#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace travo {

FrmCTZIrpt::FrmCTZIrpt(host::Session &s, Module &m)
    : ResponseForm(s, m, s.Access.CTZI, itemSecuredFields().table)
{
}

void FrmCTZIrpt::buildWindow()
{
    QDialog &w = window();
    host::CTZIRecord &i = session().rec.CTZI;
    w.setWindowTitle("Respuesta de Items de Cotizacion");
    auto *outer = new QVBoxLayout(&w);
    auto *box = new QVBoxLayout(addFirstPage(outer, "General"));

    auto *head = new QFormLayout;
    addQuotationHeader(head);
    addDisplay(head, "Item :", "?CTZI:ITEM_CTZ", ui::fieldOf(i.ITEM_CTZ), "@s4");
    addDisplay(head, "Articulo :", "?CTZI:ARTICULO", ui::fieldOf(i.ARTICULO), "@s16");
    addDisplay(head, "", "?CTZI:DESCRIPCION", ui::fieldOf(i.DESCRIPCION), "@s60");
    box->addLayout(head);

    // The request's quantity and unit, then the offer, one row each.
    auto *offer = new QGridLayout;
    offer->addWidget(add(new QLabel("Cantidad Solicitada :", &w), "?CTZI:Q_COTIZ:PROMPT"), 0, 0);
    auto *requested = new QHBoxLayout;
    requested->addWidget(addDisplay(nullptr, "", "?CTZI:Q_COTIZ", ui::fieldOf(i.Q_COTIZ), "@n12.2"));
    requested->addSpacing(16);
    requested->addWidget(add(new QLabel("Unidad :", &w), "?CTZI:UNDCIAL:PROMPT"));
    requested->addWidget(addDisplay(nullptr, "", "?CTZI:UNDCIAL", ui::fieldOf(i.UNDCIAL), "@s4"));
    requested->addWidget(addDisplay(nullptr, "", "?UNI:DESCRIPCION", ui::fieldOf(UNIDESC), "@s15"));
    requested->addStretch();
    offer->addLayout(requested, 0, 1, 1, 3);
    int row = 1;
    // Adds one offer row and moves row on; it starts at 1 because row 0 holds the requested
    // quantity. The prompt and edit come from addEntry, a button or unit word goes in column 2 and
    // a code's description in column 3. The width leaves four characters to spare, so a
    // 3-character code gets room for 7.
    auto entry = [&](const char *prompt, const char *name, ui::Field field, const char *picture,
                     const char *statusText, int chars, QWidget *after = nullptr, const char *description = nullptr) {
        QLineEdit *e = addEntry(offer, row, 0, QString::fromUtf8(prompt), name, field, picture);
        e->setStatusTip(QString::fromUtf8(statusText));
        e->setMaximumWidth(e->fontMetrics().averageCharWidth() * (chars + 4));
        if (after)
            offer->addWidget(after, row, 2, Qt::AlignLeft);
        if (description)   // what the code names
            offer->addWidget(add(new QLabel(&w), description), row, 3);
        ++row;
        return e;
    };
    auto lookupButton = [&](const char *name) {
        QPushButton *b = addButton(nullptr, "...", name, "Buscar (F4)");
        b->setMaximumWidth(32);
        return b;
    };
    entry("Cantidad Ofrecida :", "?CTZI:Q_OFRECIDA", ui::fieldOf(i.Q_OFRECIDA), "@n12.2",
          "Cantidad Ofrecida por el Proveedor", 12);
    // lookupButton is an argument, so the button is made before the body of entry runs; entry only
    // places it beside the edit.
    entry("Unidad :", "?CTZI:UND_OFR", ui::fieldOf(i.UND_OFR), "@s3", "Unidad Ofrecida por el Proveedor", 3,
          lookupButton("?CallLookup"), "?LOC:UND_OFR:DESCRIPCION");
    entry("Precio Unitario :", "?CTZI:PCIO_UNT_OFR", ui::fieldOf(i.PCIO_UNT_OFR), "@n13.2", "Precio Unitario Ofrecido",
          13);
    entry("Moneda :", "?CTZI:MONEDA_OFR", ui::fieldOf(i.MONEDA_OFR), "@s3", "Moneda de la Oferta", 3,
          lookupButton("?CallLookup:2"), "?MND:DESCRIPCION");
    entry("Entrega en :", "?CTZI:DIAS_ENTR", ui::fieldOf(i.DIAS_ENTR), "@n4", "Dias de Entrega", 4,
          add(new QLabel("Dias", &w), "?String:Dias"));
    entry("Nro Bultos :", "?CTZI:N_BULTOS", ui::fieldOf(i.N_BULTOS), "@n6.0", "Número de Bultos", 6);
    entry("Kg Brutos :", "?CTZI:KG_BRUTOS", ui::fieldOf(i.KG_BRUTOS), "@n8.0", "Kilogramos Brutos", 8);
    entry("Kg Netos :", "?CTZI:KG_NETOS", ui::fieldOf(i.KG_NETOS), "@n8.0", "Kilogramos", 8);
    offer->setColumnStretch(3, 1);
    box->addLayout(offer);
    addFormButtons(outer, true);
    w.resize(560, 460);
}

void FrmCTZIrpt::ready()
{
    // The requested unit's description, read aside so that the UNI buffer
    // keeps what the lookups leave there.
    host::Session &s = session();
    // findUnit leaves its result in the shared UNI record, so the record is copied first and put
    // back afterwards. Otherwise the requested unit could be described as the offered one, because
    // codeFields reads the offered unit's description from that same record.
    const host::UNIRecord keep = s.rec.UNI;
    // A unit that is not found gives an empty text. The label is bound to UNIDESC, so putting UNI
    // back does not change what it shows.
    UNIDESC = ResponseEntry(s).findUnit(s.rec.CTZI.UNDCIAL.str()) ? s.rec.UNI.DESCRIPCION.str() : std::string();
    s.rec.UNI = keep;
    display("?UNI:DESCRIPCION");
    ResponseForm::ready();
}

// Each value points into the session's own CTZI record, not at a copy. chosen and described read
// whatever record the last find or lookup left in UNI or MND, so they are meaningful only after
// one of those has run.
std::vector<ResponseForm::CodeField> FrmCTZIrpt::codeFields()
{
    host::Session &s = session();
    CodeField unit;
    unit.control = "?CTZI:UND_OFR";
    unit.button = "?CallLookup";
    unit.lookup = "BRWUNI";
    unit.value = &s.rec.CTZI.UND_OFR;
    unit.width = 3;
    unit.find = [this](const std::string &code) { return ResponseEntry(session()).findUnit(code); };
    unit.chosen = [this] { return session().rec.UNI.UNIDAD.clipped(); };
    unit.description = "?LOC:UND_OFR:DESCRIPCION";
    unit.described = [this] { return session().rec.UNI.DESCRIPCION.clipped(); };
    CodeField currency;
    currency.control = "?CTZI:MONEDA_OFR";
    currency.button = "?CallLookup:2";
    currency.lookup = "BRWMND";
    currency.value = &s.rec.CTZI.MONEDA_OFR;
    currency.width = 3;
    currency.find = [this](const std::string &code) { return ResponseEntry(session()).findCurrency(code); };
    currency.chosen = [this] { return session().rec.MND.MONEDA.clipped(); };
    currency.description = "?MND:DESCRIPCION";
    currency.described = [this] { return session().rec.MND.DESCRIPCION.clipped(); };
    return {unit, currency};
}

// The item is identified by the quotation key and item number still in the buffer.
// ResponseAnswer::storeItem ends with the same rule, so an offer stored either way has the same
// consequences.
bool FrmCTZIrpt::afterStore()
{
    // The award-flag and status rules of the answered item.
    host::CTZIRecord &i = session().rec.CTZI;
    return ResponseRules(session(), seams()).afterItem(i.CNSCTZ.str(), i.ITEM_CTZ.str());
}

TRAVO_REGISTER_PROCEDURE(FrmCTZIrpt)

} // namespace travo
