#include "travo/comparison/WinCTZcmp.h"

#include "platform/text/Picture.h"
#include "platform/text/Text.h"
#include "travo/comparison/ComparisonAward.h"
#include "travo/frame/Module.h"
#include "travo/rates/RateBook.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace travo {

namespace {

constexpr int kFixed = 4;   // article, requested, unit, last purchase

QString q(const std::string &s) { return QString::fromStdString(s); }
QString amount(double v) { return q(text::clip(text::format(v, "@n-14.2"))).trimmed(); }

QString marks(const ComparisonCell &c)
{
    QString m;
    if (c.has(MarkBest))
        m += '*';
    if (c.has(MarkPartial))
        m += 'p';
    if (c.has(MarkNoRate))
        m += '?';
    if (c.has(MarkNoUnit))
        m += 'u';
    return m;
}

} // namespace

WinCTZcmp::WinCTZcmp(host::Session &s, Module &m) : Procedure(s, m) {}
WinCTZcmp::~WinCTZcmp() = default;

void WinCTZcmp::buildWindow()
{
    QDialog &w = window();
    w.setWindowTitle(QString::fromUtf8("Comparación de ofertas"));
    auto *outer = new QVBoxLayout(&w);
    auto *range = new QHBoxLayout;
    auto *grid = new QGridLayout;
    addEntry(grid, 0, 0, "Desde", "?LOC:DESDE", ui::fieldOf(LOC.DESDE), "@s16", QString::fromUtf8("Primera cotización"));
    addEntry(grid, 0, 2, "Hasta", "?LOC:HASTA", ui::fieldOf(LOC.HASTA), "@s16", QString::fromUtf8("Última cotización"));
    range->addLayout(grid);
    addButton(range, "Comparar", "?BUTTON1");
    range->addStretch();
    outer->addLayout(range);

    list_ = add(new QTableWidget(&w), "?LIST");
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectItems);
    QObject::connect(list_, &QTableWidget::cellActivated, [this](int r, int c) { chooseCell(r, c - kFixed); });
    QObject::connect(list_, &QTableWidget::cellClicked, [this](int r, int c) { chooseCell(r, c - kFixed); });
    outer->addWidget(list_, 1);
    outer->addWidget(add(new QLabel(&w), "?STATUS"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, "Mejor Oferta", "?BUTTON2", QString::fromUtf8("Elige la mejor oferta de cada artículo"));
    addButton(buttons, "Adjudicar", "?BUTTON3", QString::fromUtf8("Adjudica las ofertas elegidas"));
    addButton(buttons, "Salir", "?CLOSE");
    outer->addLayout(buttons);
    setDefaultControl("?BUTTON1");
    w.resize(1000, 600);
}

bool WinCTZcmp::prepare()
{
    const std::string cnsctz = session().rec.CTZ.CNSCTZ.clipped();
    if (!cnsctz.empty()) {
        LOC.DESDE = session().rec.CTZ.NRO_CTZ;
        LOC.HASTA = session().rec.CTZ.NRO_CTZ;
        compare(ComparisonSelection::requisitionOf(cnsctz));
    }
    return true;
}

void WinCTZcmp::compare(const ComparisonSelection &selection)
{
    RateBook book;
    std::string error;
    if (!RateBook::load(session().db(), &book, &error)) {
        seams().message("No se pueden leer las tasas de cambio: " + error, "Comparación de ofertas",
                        ui::Icon::Exclamation);
        return;
    }
    ComparisonReader reader(session(), ComparisonRates::of(book));
    choice_.reset();
    table_ = reader.read(selection);
    if (!table_) {
        seams().message(reader.error(), "Comparación de ofertas", ui::Icon::Exclamation);
        return;
    }
    choice_ = std::make_unique<ComparisonChoice>(*table_);
    fill();
    setText("?STATUS", table_->columns.empty() ? QString("No hay cotizaciones para comparar")
                                               : QString::number(table_->columns.size()) + " cotizaciones, " +
                                                     QString::number(table_->rows.size()) + QString::fromUtf8(" artículos"));
}

void WinCTZcmp::fill()
{
    list_->clear();
    if (!table_)
        return;
    const ComparisonTable &t = *table_;
    const int totals = 4;
    list_->setRowCount(int(t.rows.size()) + totals);
    list_->setColumnCount(kFixed + int(t.columns.size()));
    QStringList heads{QString::fromUtf8("Artículo"), "Pedido", "Und", "Ult. compra"};
    for (const ComparisonColumn &c : t.columns)
        heads << q(c.number + "\n" + c.supplierName);
    list_->setHorizontalHeaderLabels(heads);
    auto put = [&](int r, int c, const QString &s, const QString &tip = {}) {
        auto *item = new QTableWidgetItem(s);
        if (!tip.isEmpty())
            item->setToolTip(tip);
        list_->setItem(r, c, item);
        return item;
    };
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const ComparisonRow &row = t.rows[r];
        put(int(r), 0, q(row.article), q(row.description));
        put(int(r), 1, amount(row.requested));
        put(int(r), 2, q(row.unit));
        if (row.last.found)
            put(int(r), 3, amount(row.last.converted) + (row.last.noRate ? " ?" : ""), q(row.last.order));
        for (std::size_t k = 0; k < t.columns.size(); ++k) {
            const ComparisonCell &c = row.cells[k];
            if (!c.offered)
                continue;
            QTableWidgetItem *item = put(int(r), kFixed + int(k),
                                         amount(c.unitPrice) + " " + marks(c) + "  (" + amount(c.quantity) + ", " +
                                             QString::number(c.days) + " d)",
                                         q(t.originalText(r, k) + (c.marks ? "\n" + t.markText(r, k) : "")));
            QFont f = item->font();
            f.setBold(choice_ && choice_->chosen(r) == int(k));
            item->setFont(f);
        }
    }
    const int base = int(t.rows.size());
    const char *labels[totals] = {"Total ofertas", "Descuento", "Costos", "Total"};
    for (int i = 0; i < totals; ++i)
        put(base + i, 0, labels[i]);
    for (std::size_t k = 0; k < t.columns.size(); ++k) {
        const ComparisonColumn &c = t.columns[k];
        put(base, kFixed + int(k), amount(c.offersTotal));
        put(base + 1, kFixed + int(k), amount(-c.discount));
        put(base + 2, kFixed + int(k), amount(c.costsTotal) + (c.costsConverted ? "" : " ?"));
        put(base + 3, kFixed + int(k),
            amount(c.grandTotal) + (int(k) == t.cheapest ? QString::fromUtf8(" menor total") : QString()) +
                (int(k) == t.fastest ? QString::fromUtf8(" más rápida") : QString()));
    }
    list_->resizeColumnsToContents();
}

void WinCTZcmp::chooseCell(int row, int column)
{
    if (!choice_ || row < 0 || column < 0 || row >= int(table_->rows.size()))
        return;
    if (choice_->chosen(std::size_t(row)) == column)
        choice_->clear(std::size_t(row));
    else
        choice_->choose(std::size_t(row), std::size_t(column));
    fill();
}

void WinCTZcmp::award()
{
    if (!choice_ || choice_->count() == 0) {
        seams().message("No se eligió ninguna oferta", "Comparación de ofertas", ui::Icon::Information);
        return;
    }
    if (seams().message("¿Adjudicar las " + std::to_string(choice_->count()) +
                            " ofertas elegidas? Las otras ofertas de esos artículos se desadjudican.",
                        "Comparación de ofertas", ui::Icon::Question, ui::Yes | ui::No, ui::No) != ui::Yes)
        return;
    const ComparisonAwardResult r = ComparisonAward(session(), seams()).award(*choice_);
    seams().message(r.text, "Comparación de ofertas", r.stored ? ui::Icon::Information : ui::Icon::Exclamation);
    setText("?STATUS", q(r.text));
}

ui::Level WinCTZcmp::TakeAccepted(const ui::Event &e)
{
    if (e.is("?BUTTON1")) {
        // Enter on an offer chooses it (the list's activation); it does not
        // compare again, which would drop the choice.
        if (list_->hasFocus())
            return ui::Level::Notify;
        update();
        compare(ComparisonSelection::range(LOC.DESDE.clipped(), LOC.HASTA.clipped()));
        return ui::Level::Notify;
    }
    if (e.is("?BUTTON2")) {
        if (choice_) {
            choice_->chooseBest();
            fill();
        }
        return ui::Level::Notify;
    }
    if (e.is("?BUTTON3")) {
        award();
        return ui::Level::Notify;
    }
    return Procedure::TakeAccepted(e);
}

TRAVO_REGISTER_PROCEDURE(WinCTZcmp)

} // namespace travo
