// The article table keeps closed rows on disk: they come back whole, by
// article, each article's rows in the order they were opened.

#include "travo/evaluation/EvaluationTable.h"

#include <gtest/gtest.h>

using travo::EvaluationRow;
using travo::EvaluationTable;

namespace {

// A row with only its first column filled, which is enough to tell rows apart by quotation number.
EvaluationRow row(const std::string &article, const std::string &quotation)
{
    EvaluationRow r;
    r.ARTICULO = article;
    r.DESCRIPCION = "Descripción de " + article;
    r.NRO_CTZ[0] = quotation;
    r.quotation[0] = 0;
    return r;
}

TEST(EvaluationTableTest, rowsComeOutByArticleInOpeningOrder)
{
    EvaluationTable t;
    t.add(row("ART2", "1"));
    // The trailing blanks must not make another article: this row and the later "ART1" count as
    // one.
    t.add(row("ART1   ", "2"));
    t.closeRow("ART2");
    t.add(row("ART2", "3"));
    t.closeRow("ART2");
    t.add(row("ART2", "4"));
    // Closing when an open row is added keeps it too.
    t.add(row("ART1", "5"));
    // Three rows of ART2 and two of ART1, closed and open counted together.
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(t.articles(), 2);
    ASSERT_NE(t.openRow("ART2  "), nullptr);
    // Of the three ART2 rows only the last added is still open; the lookup ignores trailing blanks
    // too.
    EXPECT_EQ(t.openRow("ART2")->NRO_CTZ[0].str(), "4");
    EXPECT_EQ(t.openRow("ART3"), nullptr);

    std::vector<std::string> order;
    for (const EvaluationRow &r : t.rows())
        order.push_back(r.ARTICULO.clipped() + ":" + r.NRO_CTZ[0].str() + ":" + std::to_string(r.LIMITE));
    // ART1 comes first although ART2 was added first. LIMITE is 1 on each closed row and 0 on the
    // open row that ends each article.
    EXPECT_EQ(order, (std::vector<std::string>{"ART1:2:1", "ART1:5:0", "ART2:1:1", "ART2:3:1", "ART2:4:0"}));

    t.clear();
    EXPECT_TRUE(t.empty());
    EXPECT_TRUE(t.rows().empty());
}

// Most fields get a value that depends on the column, so a swapped or shifted column shows up
// after decoding.
TEST(EvaluationTableTest, aRowSurvivesTheSpoolWhole)
{
    EvaluationRow r = row("FER001", "00000002");
    r.LIMITE = 1;
    for (std::size_t c = 0; c < 4; ++c) {
        r.PROV_ULTC[c] = "P" + std::to_string(c);
        r.PCIO_ULTC[c] = 10990.125 + double(c);
        r.FECHA_ULTC[c] = 80000 + int32_t(c);
        r.NRO_OCULTC[c] = "OC" + std::to_string(c);
        r.IDTERCERO[c] = "T" + std::to_string(c);
        r.RAZONSOCIAL[c] = "Ferretería El Tornillo Ltda. " + std::to_string(c);
        r.Q_OFR[c] = 1.5 * double(c);
        r.PCIO_OFR[c] = -2.25;
        r.TOTAL[c] = 1e15;
        r.MONEDA_OFR[c] = "COP";
        r.UNDCIAL[c] = "UND";
        r.D_UNDCIAL[c] = "Unidad larga";
        r.DIAS_ENTR[c] = 7;
        r.PAGO[c] = "CR30";
        r.DESCPAGO[c] = "Crédito 30 días";
        r.NRO_CTZ[c] = "0000000" + std::to_string(c);
        r.ITEM_CTZ[c] = "000" + std::to_string(c);
        r.DIAS_DSCTO[c] = 10;
        r.PORC_DSCTO[c] = 2.5;
        r.TOTALFINAL[c] = 0.1;
        r.quotation[c] = int(c) + 40;
    }
    const EvaluationRow back = EvaluationTable::decode(EvaluationTable::encode(r));
    // Comparing the two encodings covers every field that is written, without a check for each;
    // the lines below then test some values directly.
    EXPECT_EQ(EvaluationTable::encode(back), EvaluationTable::encode(r));
    EXPECT_EQ(back.DESCRIPCION.str(), "Descripción de FER001");
    EXPECT_EQ(back.LIMITE, 1);
    EXPECT_EQ(back.RAZONSOCIAL[3].str(), "Ferretería El Tornillo Ltda. 3");
    // 10990.125 + 2 is exact in binary, so plain equality is enough.
    EXPECT_EQ(back.PCIO_ULTC[2], 10992.125);
    EXPECT_EQ(back.FECHA_ULTC[1], 80001);
    EXPECT_EQ(back.quotation[3], 43);
    EXPECT_EQ(back.usedColumns(), 4);
}

} // namespace
