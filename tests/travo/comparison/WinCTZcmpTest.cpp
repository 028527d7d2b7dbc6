// The comparison window, opened offscreen on the fixture and driven by its controls.

#include "ComparisonFixture.h"
#include "support/OpenSecurity.h"

#include "travo/comparison/WinCTZcmp.h"
#include "travo/frame/Module.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace comparisontest;

namespace {

class WinCTZcmpTest : public ComparisonTest {
protected:
    void SetUp() override
    {
        ComparisonTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        // USD at 4000 from before the quotations' answers.
        host::TRAVO_TASARecord &r = s().rec.TRAVO_TASA;
        r.clear();
        r.MONEDA = "USD";
        r.DESDE = 81000;
        r.TASA = 4000;
        ASSERT_TRUE(s().Access.TRAVO_TASA.insert());
    }
    void click(travo::Procedure &p, const char *name)
    {
        auto *b = p.control<QPushButton>(name);
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    travo::Module module{""};
};

TEST_P(WinCTZcmpTest, aRangeIsComparedTheBestChosenAndAwardedAfterAsking)
{
    s().rec.CTZ.clear();
    travo::WinCTZcmp w(s(), module);
    ASSERT_TRUE(w.open());
    EXPECT_EQ(w.window().windowTitle(), QString::fromUtf8("Comparación de ofertas"));
    QTest::keyClicks(w.control<QLineEdit>("?LOC:DESDE"), "00000001");
    QTest::keyClicks(w.control<QLineEdit>("?LOC:HASTA"), "00000003");
    click(w, "?BUTTON1");
    ASSERT_TRUE(w.table());
    auto *list = w.control<QTableWidget>("?LIST");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->columnCount(), 4 + 3);
    EXPECT_EQ(list->item(0, 0)->text(), "ART1");
    EXPECT_EQ(list->item(0, 5)->text(), "100.00 *  (12.00, 4 d)");
    EXPECT_EQ(list->item(0, 5)->toolTip(), "0.30 USD por CJA (1.00 CJA)\nmejor oferta");
    EXPECT_TRUE(list->item(0, 6)->toolTip().contains("sin tasa de cambio de EUR"));
    EXPECT_EQ(list->item(1, 6), nullptr) << "a withdrawn offer is an empty cell";

    // A click on an offer chooses it; "Mejor Oferta" the best of every article.
    w.chooseCell(0, 0);
    EXPECT_EQ(w.choice()->chosen(0), 0);
    click(w, "?BUTTON2");
    EXPECT_EQ(w.choice()->chosen(0), 1);
    EXPECT_EQ(w.choice()->chosen(1), 0);
    EXPECT_TRUE(list->item(0, 5)->font().bold());

    // By keyboard: Enter on an offer chooses it, and keeps the table and its choice.
    w.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window()));
    list->setFocus();
    list->setCurrentCell(1, 5);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(w.choice()->chosen(1), 1);
    EXPECT_EQ(w.choice()->chosen(0), 1);
    w.chooseCell(1, 0);

    const std::string before = states();
    seams.answers.push_back(ui::No);
    click(w, "?BUTTON3");
    EXPECT_EQ(states(), before) << "answered No: nothing awarded";
    seams.answers.push_back(ui::Yes);
    click(w, "?BUTTON3");
    EXPECT_EQ(states(), "Q1=4 Q2=4 Q3=3 Q1/0001=3 Q1/0002=4 Q2/0001=4 Q2/0002=3 Q3/0001=3 Q3/0002=3 ");
    EXPECT_EQ(w.control<QLabel>("?STATUS")->text(), "2 items de 2 cotizaciones adjudicados; 2 cotizaciones pasan a "
                                                    "Adjudicada");
    w.close(ui::RequestCompleted);
}

TEST_P(WinCTZcmpTest, openedOnAQuotationItComparesItsRequisition)
{
    s().rec.CTZ.clear();
    s().rec.CTZ.CNSCTZ = "Q2";
    ASSERT_TRUE(s().Access.CTZ.fetch("CTZLLAVE0"));
    travo::WinCTZcmp w(s(), module);
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.table());
    EXPECT_EQ(w.table()->columns.size(), 3u);
    EXPECT_EQ(w.control<QLabel>("?STATUS")->text(), QString::fromUtf8("3 cotizaciones, 2 artículos"));
    w.close(ui::RequestCompleted);
}

TRAVO_INSTANTIATE_DB_TESTS(WinCTZcmpTest);

} // namespace
