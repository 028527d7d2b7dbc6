/*
 * Turns a comparison table and the choice made on it into cells for Qt views, holding pointers to
 * both and copying neither. Model rows start with the articles and end with the footers; columns
 * start with the article's own and go on with one per quotation. data() settles which kind of row
 * is asked for and passes the request to the article or footer branch, and both take their wording
 * from static text functions that work without a model. The model doesn't watch the choice, so
 * whoever alters it has to report it through choiceChanged() or choicesChanged().
 */
#include "travo/comparison/ComparisonModel.h"

#include "platform/date/Date.h"
#include "platform/text/Picture.h"
#include "platform/text/Text.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace travo {

namespace {

QString q(const std::string &s) { return QString::fromStdString(s); }

} // namespace

QString ComparisonModel::amount(double v)
{
    // Blanks at either end are removed, so callers can join the number to other text with just the
    // spacing they write.
    return q(text::clip(text::format(v, "@n-14.2"))).trimmed();
}

void ComparisonModel::show(const ComparisonTable *table, const ComparisonChoice *choice)
{
    // A full reset, because another table can change rows and columns alike. Views lose their
    // current cell with it, so the caller sets one again afterwards.
    beginResetModel();
    table_ = table;
    choice_ = table ? choice : nullptr;
    endResetModel();
}

void ComparisonModel::choiceChanged(int row)
{
    // Footer rows are ignored here too, as their numbers start at rows.size().
    if (!table_ || row < 0 || row >= int(table_->rows.size()))
        return;
    // The whole row of offers is refreshed, not one cell: when the choice moves, the old offer
    // loses its check as the new one gains it. Article columns don't depend on the choice.
    emit dataChanged(index(row, ArticleColumns), index(row, columnCount() - 1));
}

void ComparisonModel::choicesChanged()
{
    // The range stops at the last article, because the footer totals are read from the quotations
    // and not from the choice.
    if (table_ && !table_->rows.empty())
        emit dataChanged(index(0, ArticleColumns), index(int(table_->rows.size()) - 1, columnCount() - 1));
}

int ComparisonModel::articleRow(int row) const
{
    return table_ && row >= 0 && row < int(table_->rows.size()) ? row : -1;
}

int ComparisonModel::footerRow(int row) const
{
    if (!table_)
        return -1;
    // With 3 articles, model row 3 gives 0 (OffersTotal), row 7 gives 4 (Delivery), and row 2
    // gives -1 because it is an article.
    const int f = row - int(table_->rows.size());
    return f >= 0 && f < FooterRows ? f : -1;
}

int ComparisonModel::rowCount(const QModelIndex &parent) const
{
    // A table without articles still has its footer rows; only a missing table gives none.
    return parent.isValid() || !table_ ? 0 : int(table_->rows.size()) + FooterRows;
}

int ComparisonModel::columnCount(const QModelIndex &parent) const
{
    // The article columns exist even without a table, so their headers show in an empty window.
    return parent.isValid() ? 0 : ArticleColumns + (table_ ? int(table_->columns.size()) : 0);
}

QString ComparisonModel::offerText(const ComparisonTable &t, std::size_t row, std::size_t column, bool chosen)
{
    const ComparisonCell &c = t.cell(row, column);
    if (!c.offered)
        return {};
    QString s = chosen ? QString::fromUtf8("\u2714 ") : QString();
    s += amount(c.unitPrice);
    // Without a rate or a unit conversion the price is not per requested unit in the company's
    // currency, so both are spelled out. An empty currency stands for the company's, an empty unit
    // for the requested one.
    if (c.has(MarkNoRate) || c.has(MarkNoUnit))
        s += ' ' + q(c.currency.empty() ? t.companyCurrency : c.currency) + '/' +
             q(c.unit.empty() ? t.rows[row].unit : c.unit);
    s += "  " + amount(c.quantity) + QString::fromUtf8(" \u00b7 ") + QString::number(c.days) + " d";
    if (c.has(MarkPartial))
        s += " parcial";
    if (c.has(MarkNoRate))
        s += " sin tasa";
    if (c.has(MarkNoUnit))
        s += QString::fromUtf8(" sin conversión");
    return s;
}

QString ComparisonModel::quotationHeader(const ComparisonColumn &c)
{
    QStringList lines;
    // The supplier's code stands in for a missing name, as the payment code does two lines below.
    lines << q(c.supplierName.empty() ? c.supplier : c.supplierName);
    lines << q(c.number) + " (" + q(c.supplier) + ")";
    lines << "Pago: " + q(c.paymentName.empty() ? c.payment : c.paymentName);
    // The dash keeps the line in place, so that cost lines start on the fifth line of every
    // header.
    if (c.discountPercent > 0)
        lines << "Dto: " + amount(c.discountPercent) + QString::fromUtf8(" % a ") + QString::number(c.discountDays) +
                     QString::fromUtf8(" días");
    else
        lines << "Dto: -";
    // A credit gets a minus before its amount: 50 with "CR" reads -50.00.
    for (const ComparisonCost &k : c.costs)
        lines << q(k.imputation) + ": " + (k.dbcr == "CR" ? "-" : "") + amount(k.amount) +
                     (c.costCurrency.empty() ? QString() : ' ' + q(c.costCurrency));
    return lines.join('\n');
}

QString ComparisonModel::footerLabel(int footer)
{
    switch (footer) {
    case OffersTotal: return "Total ofertas";
    case Discount: return "Descuento";
    case Costs: return "Costos";
    case GrandTotal: return "Total";
    case Delivery: return QString::fromUtf8("Entrega (días)");
    }
    return {};
}

QString ComparisonModel::footerText(const ComparisonTable &t, int footer, std::size_t column)
{
    const ComparisonColumn &c = t.columns[column];
    switch (footer) {
    case OffersTotal: return amount(c.offersTotal);
    // The sign is turned for display: a stored 120 reads -120.00.
    case Discount: return amount(-c.discount);
    case Costs: return amount(c.costsTotal) + (c.costsConverted ? QString() : QString(" sin tasa"));
    case GrandTotal: return amount(c.grandTotal) + (int(column) == t.cheapest ? QString(" menor total") : QString());
    case Delivery:
        // A quotation with no offers shows a blank rather than a number of days.
        return c.offers == 0 ? QString()
                             : QString::number(c.slowest) +
                                   (int(column) == t.fastest ? QString::fromUtf8(" más rápida") : QString());
    }
    return {};
}

QVariant ComparisonModel::data(const QModelIndex &index, int role) const
{
    if (!table_ || !index.isValid())
        return {};
    if (const int f = footerRow(index.row()); f >= 0)
        return footerData(f, index.column(), role);
    // Whatever is not a footer row must be an article row: articleData() indexes the rows without
    // checking, relying on an index within rowCount().
    return articleData(index.row(), index.column(), role);
}

QVariant ComparisonModel::articleData(int row, int column, int role) const
{
    const ComparisonRow &r = table_->rows[std::size_t(row)];
    // Negative for an article column, from -5 for Article to -1 for LastPurchase, hence the test
    // for below zero.
    const int k = quotation(column);
    if (k < 0) {
        if (role == Qt::DisplayRole) {
            switch (column) {
            case Article: return q(r.article);
            case Description: return q(r.description);
            case Requested: return amount(r.requested);
            case Unit: return q(r.unit);
            case LastPurchase:
                return r.last.found ? amount(r.last.converted) + (r.last.noRate ? QString(" sin tasa") : QString())
                                    : QString();
            }
        } else if (role == Qt::ToolTipRole && column == LastPurchase && r.last.found) {
            // The cell shows the converted price; the tooltip gives the price in the order's own
            // currency.
            return QString::fromUtf8("Orden ") + q(r.last.order) + " del " + q(date::formatDmy(r.last.date)) +
                   ", proveedor " + q(r.last.supplier) + ": " + amount(r.last.price) + ' ' +
                   q(r.last.currency.empty() ? table_->companyCurrency : r.last.currency);
        } else if (role == Qt::ToolTipRole && column == Description) {
            return q(r.description);
        } else if (role == Qt::TextAlignmentRole && (column == Requested || column == LastPurchase)) {
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    }
    const ComparisonCell &c = r.cells[std::size_t(k)];
    // A negative chosen() means no choice and can't equal k, which is zero or more here.
    const bool chosen = choice_ && choice_->chosen(std::size_t(row)) == k;
    switch (role) {
    case Qt::DisplayRole:
        return offerText(*table_, std::size_t(row), std::size_t(k), chosen);
    case Qt::ToolTipRole: {
        // A cell that is blank on screen still explains itself when it carries an item.
        if (!c.offered && c.item.empty())
            return {};
        std::string tip = table_->originalText(std::size_t(row), std::size_t(k));
        if (c.marks)
            tip += "\n" + table_->markText(std::size_t(row), std::size_t(k));
        return q(tip);
    }
    case Qt::BackgroundRole:
        // Chosen is tested before best: an offer that is both turns blue, and its bold type still
        // tells that it is the best.
        if (chosen)
            return QBrush(QColor::fromRgb(kChosen));
        if (c.has(MarkBest))
            return QBrush(QColor::fromRgb(kBest));
        return {};
    case Qt::FontRole:
        if (c.has(MarkBest) || chosen) {
            QFont f;
            f.setBold(c.has(MarkBest));
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ComparisonModel::footerData(int footer, int column, int role) const
{
    const int k = quotation(column);
    // Testing k first keeps article columns, whose k is negative, from matching a negative
    // cheapest or fastest.
    const bool marked = k >= 0 && ((footer == GrandTotal && k == table_->cheapest) ||
                                   (footer == Delivery && k == table_->fastest));
    switch (role) {
    case Qt::DisplayRole:
        if (column == Article)
            return footerLabel(footer);
        return k >= 0 ? footerText(*table_, footer, std::size_t(k)) : QVariant();
    case Qt::ToolTipRole:
        if (k >= 0 && footer == Costs && !table_->columns[std::size_t(k)].costsConverted)
            return QString::fromUtf8("Sin tasa de cambio de ") + q(table_->columns[std::size_t(k)].costCurrency) +
                   QString::fromUtf8(": los costos no entran en el total");
        return {};
    case Qt::BackgroundRole:
        return marked ? QVariant(QBrush(QColor::fromRgb(kBest))) : QVariant();
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        // Bold covers the whole Total row, the row labels and the marked cells.
        return footer == GrandTotal || marked || column == Article ? QVariant(f) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return k >= 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    return {};
}

QVariant ComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Article: return QString::fromUtf8("Artículo");
    case Description: return QString::fromUtf8("Descripción");
    case Requested: return "Pedido";
    case Unit: return "Und";
    case LastPurchase: return QString::fromUtf8("Últ. compra");
    }
    const int k = quotation(section);
    if (!table_ || k < 0 || k >= int(table_->columns.size()))
        return {};
    return quotationHeader(table_->columns[std::size_t(k)]);
}

} // namespace travo
