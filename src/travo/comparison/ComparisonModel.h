#pragma once
// The comparison as a table model: the article columns (article,
// description, requested quantity, unit, last purchase), one column per
// quotation, the article rows and under them the footer rows of each
// quotation's totals and delivery. Every value is read from the table and
// the choice held in memory; nothing is read from the database.
//
// An offer cell shows the converted unit price, the offered quantity (in
// the requested unit) and the delivery days, its marks in words ("parcial",
// "sin tasa": then the offer as offered, in its currency); the chosen offer
// carries a check and a blue background, the best of its article a green
// one and bold. The tooltip is the offer as offered and why it is marked.

#include "travo/comparison/Comparison.h"

#include <QAbstractTableModel>

namespace travo {

class ComparisonModel : public QAbstractTableModel {
public:
    enum ArticleColumn { Article, Description, Requested, Unit, LastPurchase, ArticleColumns };
    enum FooterRow { OffersTotal, Discount, Costs, GrandTotal, Delivery, FooterRows };

    static constexpr unsigned kBest = 0xC8E6C9;     // green
    static constexpr unsigned kChosen = 0xBBDEFB;   // blue

    using QAbstractTableModel::QAbstractTableModel;

    // The table and choice shown (null: an empty model); both outlive the model's use of them.
    void show(const ComparisonTable *table, const ComparisonChoice *choice);
    // The choice of an article row changed.
    void choiceChanged(int row);
    // Every row's choice changed.
    void choicesChanged();

    // The quotation of a model column; -1 for an article column.
    static int quotation(int column) { return column - ArticleColumns; }
    // The article row of a model row; -1 for a footer row.
    int articleRow(int row) const;
    int footerRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The texts as the model shows them, for the exports and the tests.
    static QString offerText(const ComparisonTable &t, std::size_t row, std::size_t column, bool chosen);
    static QString quotationHeader(const ComparisonColumn &c);
    static QString footerLabel(int footer);
    static QString footerText(const ComparisonTable &t, int footer, std::size_t column);
    static QString amount(double v);

private:
    QVariant articleData(int row, int column, int role) const;
    QVariant footerData(int footer, int column, int role) const;

    const ComparisonTable *table_ = nullptr;
    const ComparisonChoice *choice_ = nullptr;
};

} // namespace travo
