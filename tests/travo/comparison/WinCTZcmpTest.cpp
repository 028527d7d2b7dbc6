// The comparison window, opened offscreen on the fixture and driven by keys.

#include "ComparisonFixture.h"
#include "support/OpenSecurity.h"
#include "support/RateRows.h"

#include "travo/comparison/ComparisonAward.h"
#include "travo/comparison/ComparisonModel.h"
#include "travo/comparison/WinCTZcmp.h"
#include "travo/criteria/CriteriaQueue.h"
#include "travo/frame/Module.h"

#include "platform/file/XlsxReader.h"

#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace comparisontest;
using travo::ComparisonModel;

namespace {

// The model puts the article columns first and the quotations after them in table order. A
// quotation's model column less kQ1 is therefore its column in the ComparisonTable.
constexpr int kQ1 = ComparisonModel::ArticleColumns, kQ2 = kQ1 + 1, kQ3 = kQ1 + 2;

// Drives the real window through its focused widget, while questions, called procedures and export
// choices are answered from the scripted seams. A test queues its answers before the key that
// leads to the question.
class WinCTZcmpTest : public ComparisonTest {
protected:
    void SetUp() override
    {
        ComparisonTest::SetUp();
        // A return inside the base SetUp does not stop this one, so the skip or failure has to be
        // looked at again before anything touches the session.
        if (IsSkipped() || HasFatalFailure())
            return;
        // seams is a member of the base class, so it is built before module and destroyed after
        // it, and the pointer handed over here stays valid for the module's whole life.
        module.setSeams(&seams);
        module.setSecurityFactory(testsupport::openSecurityFactory());
        // USD at 4000 from before the quotations' answers.
        testsupport::insertRate(s(), "USD", 81000, 4000);
    }
    // The quotation the window opens on, read into its buffer as the browse leaves it.
    void current(const std::string &cns)
    {
        // Clearing first keeps fields of an earlier record out of the key. Tests that open the
        // window as from the menu clear the buffer and fetch nothing, which is how the window
        // tells the two cases apart.
        s().rec.CTZ.clear();
        s().rec.CTZ.CNSCTZ = cns;
        ASSERT_TRUE(s().Access.CTZ.fetch("CTZLLAVE0"));
    }
    static void show(travo::Procedure &p)
    {
        p.window().show();
        p.window().activateWindow();
        // Focus is dependable once the window is active, and the key helpers send their keys to
        // whichever widget holds it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window()));
    }
    static void key(travo::Procedure &p, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The key goes to the widget that has the focus, not to a named one, so a wrong focus
        // order shows up as a failing test.
        QWidget *f = p.window().focusWidget();
        ASSERT_TRUE(f);
        QTest::keyClick(f, Qt::Key(key), mods);
    }
    // A button's accelerator clicks it a moment later.
    static void alt(travo::Procedure &p, int key, const std::function<bool()> &done)
    {
        QTest::keyClick(p.window().focusWidget(), Qt::Key(key), Qt::AltModifier);
        // The condition must still be false when the key is pressed; if it already holds, the wait
        // ends at once and proves nothing.
        EXPECT_TRUE(QTest::qWaitFor(done, 5000));
    }
    static QString shown(const travo::WinCTZcmp &w, int row, int column, int role = Qt::DisplayRole)
    {
        return w.model()->index(row, column).data(role).toString();
    }
    static QColor background(const travo::WinCTZcmp &w, int row, int column)
    {
        return w.model()->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
    }
    static QPoint current(const travo::WinCTZcmp &w)
    {
        const QModelIndex i = w.offers()->currentIndex();
        // The point is (column, row), the reverse of the order that QModelIndex and shown() take.
        return {i.column(), i.row()};
    }
    travo::Module module{""};
};

TEST_P(WinCTZcmpTest, aRangeIsComparedChosenByKeysAndAwardedAfterAsking)
{
    // An empty buffer means no quotation to start from, so the window opens on the range fields
    // and compares nothing yet.
    s().rec.CTZ.clear();
    travo::WinCTZcmp w(s(), module);
    ASSERT_TRUE(w.open());
    show(w);
    EXPECT_EQ(w.window().windowTitle(), QString::fromUtf8("Comparación de ofertas"));
    EXPECT_EQ(w.window().focusWidget(), w.control("?LOC:DESDE"));
    QTest::keyClicks(w.window().focusWidget(), "00000001");
    key(w, Qt::Key_Tab);
    QTest::keyClicks(w.window().focusWidget(), "00000003");
    key(w, Qt::Key_Return);   // Enter in the range compares
    ASSERT_TRUE(w.table());
    EXPECT_EQ(w.window().focusWidget(), w.offers()) << "the focus goes to the offers";
    EXPECT_EQ(w.control<QLabel>("?STATUS")->text(), QString::fromUtf8("3 cotizaciones, 2 artículos, en COP"));

    // What the cells show: the converted offer, its marks, the original in the tooltip.
    EXPECT_EQ(w.model()->columnCount(), kQ1 + 3);
    // The footer lines are rows of the same model, below the two articles.
    EXPECT_EQ(w.model()->rowCount(), 2 + ComparisonModel::FooterRows);
    EXPECT_EQ(shown(w, 0, ComparisonModel::Article), "ART1");
    EXPECT_EQ(shown(w, 0, ComparisonModel::LastPurchase), "95.00");
    // The cell gives the converted unit price, the quantity in the requested unit and the days:
    // 0.30 USD a CJA shows as 100.00, and 1 CJA as 12.00 UND.
    EXPECT_EQ(shown(w, 0, kQ2), QString::fromUtf8("100.00  12.00 · 4 d"));
    EXPECT_EQ(shown(w, 0, kQ2, Qt::ToolTipRole), "0.30 USD por CJA (1.00 CJA)\nmejor oferta");
    EXPECT_EQ(background(w, 0, kQ2), QColor::fromRgb(ComparisonModel::kBest));
    EXPECT_TRUE(w.model()->index(0, kQ2).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(shown(w, 1, kQ2), QString::fromUtf8("80.00  4.00 · 2 d parcial"));
    // Without a rate the figure would pass for COP, so the cell names the currency and unit it was
    // offered in.
    EXPECT_EQ(shown(w, 0, kQ3), QString::fromUtf8("1.00 EUR/UND  10.00 · 7 d sin tasa")) << "unconverted, as offered";
    EXPECT_TRUE(shown(w, 0, kQ3, Qt::ToolTipRole).contains("sin tasa de cambio de EUR"));
    EXPECT_EQ(shown(w, 1, kQ3), "") << "a withdrawn offer is an empty cell";
    EXPECT_TRUE(w.model()->headerData(kQ1, Qt::Horizontal).toString().startsWith(
        QString::fromUtf8("Uno\n00000001 (P1)\nPago: Credito 30 dias\nDto: 10.00 % a 15 días\nFLETE: 1,000.00")));
    const int footer = 2;
    EXPECT_EQ(shown(w, footer + ComparisonModel::GrandTotal, ComparisonModel::Article), "Total");
    // The column is taken from the table, so the label is checked against the reader's own result.
    // Here that is Q1 for the lowest total and, on the delivery row, Q2 for the fastest.
    EXPECT_TRUE(shown(w, footer + ComparisonModel::GrandTotal, kQ1 + w.table()->cheapest).endsWith(" menor total"));
    EXPECT_TRUE(shown(w, footer + ComparisonModel::Delivery, kQ1 + w.table()->fastest).endsWith(QString::fromUtf8(" más rápida")));

    // The arrows move from offer to offer; Space chooses, Space again unchooses.
    EXPECT_EQ(current(w), QPoint(kQ1, 0));
    key(w, Qt::Key_Space);
    EXPECT_EQ(w.choice()->chosen(0), 0);
    EXPECT_TRUE(shown(w, 0, kQ1).startsWith(QString::fromUtf8("\u2714 ")));
    EXPECT_EQ(background(w, 0, kQ1), QColor::fromRgb(ComparisonModel::kChosen));
    key(w, Qt::Key_Right);
    key(w, Qt::Key_Space);
    // Choosing Q2 takes the place of Q1's choice in the same row; the user does not have to
    // unchoose first.
    EXPECT_EQ(w.choice()->chosen(0), 1) << "one offer per article";
    key(w, Qt::Key_Space);
    EXPECT_EQ(w.choice()->chosen(0), -1);
    key(w, Qt::Key_Down);
    key(w, Qt::Key_Right);
    EXPECT_EQ(current(w), QPoint(kQ3, 1));
    key(w, Qt::Key_Space);
    EXPECT_EQ(w.choice()->chosen(1), -1) << "an empty cell is not chosen";

    // "Elegir lo mejor" by its Alt key, then Q2's partial offer instead of Q1's best.
    alt(w, Qt::Key_E, [&] { return w.choice()->count() == 2; });
    EXPECT_EQ(w.choice()->chosen(0), 1);
    EXPECT_EQ(w.choice()->chosen(1), 0);
    // Choosing the best has left the cursor on Q3's empty cell of the second row, so one step left
    // reaches Q2's partial offer.
    key(w, Qt::Key_Left);
    key(w, Qt::Key_Space);
    EXPECT_EQ(w.choice()->chosen(1), 1);

    // Enter asks first: No stores nothing.
    const std::string before = states();
    // Queued before the key, because the question is asked and answered while Enter is being
    // handled.
    seams.answers.push_back(ui::No);
    key(w, Qt::Key_Return);
    ASSERT_FALSE(seams.messages.empty());
    EXPECT_EQ(seams.messages.back().text, "¿Adjudicar 2 items de 1 cotización?|Las otras ofertas de esos artículos se "
                                          "desadjudican.");
    EXPECT_EQ(states(), before) << "answered No: nothing awarded";

    // Yes: the engine's award of the same choice, told, and the table read again.
    travo::ComparisonChoice same(*w.table());
    same.choose(0, 1);
    same.choose(1, 1);
    seams.answers.push_back(ui::Yes);
    key(w, Qt::Key_Return);
    // Status and flag "4" appear on Q2 and both of its items. Q1 and Q3 keep "3" throughout, since
    // their offers were evaluated but never awarded.
    EXPECT_EQ(states(), "Q1=3 Q2=4 Q3=3 Q1/0001=3 Q1/0002=3 Q2/0001=4 Q2/0002=4 Q3/0001=3 Q3/0002=3 ");
    const QString told = w.control<QLabel>("?STATUS")->text();
    EXPECT_EQ(told, "2 items de 1 cotización adjudicados (00000002); 1 cotización pasa a Adjudicada");
    EXPECT_EQ(seams.messages.back().text, told.toStdString());
    ASSERT_TRUE(w.table());
    EXPECT_EQ(w.table()->cell(0, 1).flag, "4") << "read again after the award";
    // The choice belonged to the table before the award, so the new reading starts with nothing
    // chosen.
    EXPECT_EQ(w.choice()->count(), 0);
    // The engine's award of the same choice changes nothing more.
    EXPECT_EQ(travo::ComparisonAward(s(), seams).award(same).awarded, 0);

    key(w, Qt::Key_Escape);
    // Escape ends the window as cancelled even though an award was stored earlier; the result
    // tells how it was left, not whether data changed.
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
}

TEST_P(WinCTZcmpTest, aRefusedAwardNamesTheItemAndStoresNothing)
{
    // Q1's item 0002 is the best offer for ART2, so choosing the best picks an item that already
    // stands on an order.
    putOnOrder("Q1", "0002");
    ASSERT_NO_FATAL_FAILURE(current("Q2"));
    travo::WinCTZcmp w(s(), module);
    ASSERT_TRUE(w.open());
    show(w);
    ASSERT_TRUE(w.table());
    EXPECT_EQ(w.window().focusWidget(), w.offers());
    alt(w, Qt::Key_E, [&] { return w.choice()->count() == 2; });
    const std::string before = states();
    seams.answers.push_back(ui::Yes);
    key(w, Qt::Key_Return);
    // Q2's item 0001 could have been awarded by itself, but the award is all or nothing: one
    // blocked item holds back the other.
    EXPECT_EQ(states(), before);
    const QString told = w.control<QLabel>("?STATUS")->text();
    EXPECT_TRUE(told.startsWith(QString::fromUtf8("No se adjudicó nada: "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8("el item 0002 de la Cotización 00000001 está en una orden de compra")))
        << told.toStdString();
    EXPECT_EQ(w.choice()->count(), 2) << "the choice stays for another try";
    w.close(ui::RequestCompleted);
}

TEST_P(WinCTZcmpTest, openedOnAQuotationItComparesItsRequisition)
{
    // The helper's ASSERT leaves the helper alone, so the test has to check for its failure here
    // before it opens the window on a wrong buffer.
    ASSERT_NO_FATAL_FAILURE(current("Q2"));
    travo::WinCTZcmp w(s(), module);
    ASSERT_TRUE(w.open());
    // No key has been pressed: opening on a quotation compares at once, and Q2 brings in all 3
    // quotations of requisition R1.
    ASSERT_TRUE(w.table());
    EXPECT_EQ(w.table()->columns.size(), 3u);
    EXPECT_EQ(w.control<QLabel>("?STATUS")->text(), QString::fromUtf8("3 cotizaciones, 2 artículos, en COP"));
    // The range shows what is compared: no bounds, the quotation named;
    // "Comparar" so compares the same requisition again.
    EXPECT_EQ(w.LOC.DESDE.clipped(), "");
    EXPECT_EQ(w.LOC.HASTA.clipped(), "");
    auto *origin = w.control<QLabel>("?ORIGIN");
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->text(), QString::fromUtf8("Requisición de la cotización 00000002"));
    show(w);
    w.control<QWidget>("?LOC:DESDE")->setFocus();
    // Enter with both bounds empty must not be read as an empty range; it falls back to the
    // quotation the window was opened on.
    key(w, Qt::Key_Return);
    ASSERT_TRUE(w.table());
    EXPECT_EQ(w.table()->columns.size(), 3u);
    EXPECT_EQ(origin->text(), QString::fromUtf8("Requisición de la cotización 00000002"));

    // A range typed is the range, and the quotation is no longer named.
    w.control<QWidget>("?LOC:DESDE")->setFocus();
    QTest::keyClicks(w.window().focusWidget(), "00000002");
    key(w, Qt::Key_Tab);
    QTest::keyClicks(w.window().focusWidget(), "00000002");
    key(w, Qt::Key_Return);
    ASSERT_TRUE(w.table());
    // Both bounds are 00000002, so Q2 stands alone although its requisition has three quotations.
    EXPECT_EQ(w.table()->columns.size(), 1u);
    EXPECT_EQ(origin->text(), "");
    w.close(ui::RequestCompleted);
}

// From the menu, "Utiliza Criterios ?" compares the quotations the criteria
// window leaves; a criteria window left without Aceptar unticks it.
TEST_P(WinCTZcmpTest, theCriteriaWindowChoosesTheQuotationsCompared)
{
    s().rec.CTZ.clear();
    travo::WinCTZcmp w(s(), module);
    ASSERT_TRUE(w.open());
    show(w);
    // Plays the part of the criteria window: it leaves its rows in the session's queue and reports
    // its end through GlobalResponse, the two things the comparison window reads afterwards.
    seams.onProcedure["winclaCTZ"] = [&] {
        std::string error;
        travo::CriteriaQueue &q = s().GLO.QCL;
        q.clear();
        travo::fillStandardRows(q);
        ASSERT_TRUE(travo::applyCriterion(q, "NroCotizacion=00000002..00000003", 1, &error)) << error;
        s().GlobalResponse = ui::RequestCompleted;
    };
    auto *check = w.control<QCheckBox>("?LOC:CRITERIOS");
    ASSERT_TRUE(check);
    check->setFocus();
    key(w, Qt::Key_Space);
    EXPECT_EQ(seams.procedures, std::vector<std::string>{"winclaCTZ"});
    ASSERT_TRUE(w.table());
    ASSERT_EQ(w.table()->columns.size(), 2u);
    EXPECT_EQ(w.table()->columns[0].number, "00000002");
    EXPECT_EQ(w.window().focusWidget(), w.offers());

    // This time the procedure touches no rows and just reports that it was cancelled.
    seams.onProcedure["winclaCTZ"] = [&] { s().GlobalResponse = ui::RequestCancelled; };
    check->setFocus();
    key(w, Qt::Key_Space);   // unticked: nothing asked
    key(w, Qt::Key_Space);
    // One call from the first tick and one from the last; the untick between them opened nothing.
    EXPECT_EQ(seams.procedures.size(), 2u);
    EXPECT_EQ(seams.messages.back().text, "Proceso no Continuado ");
    EXPECT_FALSE(check->isChecked());
    // The rows left by the first visit must go too, or a later comparison could still be narrowed
    // by criteria that the box no longer shows.
    EXPECT_TRUE(s().GLO.QCL.empty());
    w.close(ui::RequestCompleted);
}

// The articles stay in sight: the article view holds only their columns,
// the offers' view the quotations' and both scroll down together.
TEST_P(WinCTZcmpTest, theArticleColumnsStayWhileTheQuotationsScroll)
{
    ASSERT_NO_FATAL_FAILURE(current("Q1"));
    travo::WinCTZcmp w(s(), module);
    ASSERT_TRUE(w.open());
    show(w);
    // Both views show one model and each hides the other's columns, so every column must be
    // visible in exactly one of them.
    for (int c = 0; c < w.model()->columnCount(); ++c) {
        const bool article = c < ComparisonModel::ArticleColumns;
        EXPECT_EQ(w.articles()->isColumnHidden(c), !article) << c;
        EXPECT_EQ(w.offers()->isColumnHidden(c), article) << c;
    }
    // Keys belong to the offers' view. The article view follows through the shared selection
    // model, which keeps both on the same row.
    EXPECT_EQ(w.articles()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.articles()->selectionModel(), w.offers()->selectionModel());
    // Header texts of quotations run over several lines. If the two headers differed in height, an
    // article would no longer stand beside its own offers.
    EXPECT_EQ(w.articles()->horizontalHeader()->height(), w.offers()->horizontalHeader()->height());
    // Made low enough that the rows do not fit; the events are then processed so that the scroll
    // bars get their new ranges.
    w.window().resize(700, 160);
    QApplication::processEvents();
    // Without anything to scroll both bars would stay at 0 and the comparison below would pass for
    // no reason.
    ASSERT_GT(w.offers()->verticalScrollBar()->maximum(), 0);
    w.offers()->verticalScrollBar()->setValue(w.offers()->verticalScrollBar()->maximum());
    EXPECT_EQ(w.articles()->verticalScrollBar()->value(), w.offers()->verticalScrollBar()->value());
    w.close(ui::RequestCompleted);
}

// "Excel" and "PDF" write the comparison to the file chosen, asking before
// replacing one; answered No, the file stays as it was.
TEST_P(WinCTZcmpTest, theExportsWriteTheChosenFileAndAskBeforeReplacingOne)
{
    ASSERT_NO_FATAL_FAILURE(current("Q1"));
    travo::WinCTZcmp w(s(), module);
    ASSERT_TRUE(w.open());
    show(w);
    // Two offers are chosen first because the status text after each export counts them.
    alt(w, Qt::Key_E, [&] { return w.choice()->count() == 2; });
    QTemporaryDir dir;
    // The workbook's name is given without an extension and the export adds ".xlsx"; the PDF's
    // name already has its own and is used as it stands.
    const std::string book = dir.filePath("comparacion").toStdString(), pdf = dir.filePath("c.pdf").toStdString();
    seams.exportAnswers.push_back({{"EXCEL"}, "EXCEL", book});
    alt(w, Qt::Key_X, [&] { return QFile::exists(QString::fromStdString(book + ".xlsx")); });
    ASSERT_EQ(seams.exportsAsked.size(), 1u);
    EXPECT_EQ(seams.exportsAsked[0].targets, std::vector<std::string>{"EXCEL"});
    EXPECT_EQ(w.control<QLabel>("?STATUS")->text().toStdString(),
              "Comparación escrita en " + book + ".xlsx, con 2 ofertas elegidas");
    file::XlsxBook read;
    // Opening the file again shows that it is a readable workbook and not merely that a file of
    // that name exists.
    ASSERT_TRUE(read.open(QString::fromStdString(book + ".xlsx"))) << read.error();
    ASSERT_TRUE(read.sheet("Comparacion"));

    seams.exportAnswers.push_back({{"PDF"}, "PDF", pdf});
    alt(w, Qt::Key_P, [&] { return QFile::exists(QString::fromStdString(pdf)); });
    EXPECT_EQ(w.control<QLabel>("?STATUS")->text().toStdString(),
              "Comparación escrita en " + pdf + " (1 página), con 2 ofertas elegidas");

    // Again on the same file: asked, answered No.
    QFile f(QString::fromStdString(pdf));
    const qint64 size = f.size();
    seams.exportAnswers.push_back({{"PDF"}, "PDF", pdf});
    seams.answers.push_back(ui::No);
    const std::size_t asked = seams.messages.size();
    // The PDF is already there from the first export, so waiting for the file would end at once. A
    // new message is the sign that the key was handled.
    alt(w, Qt::Key_P, [&] { return seams.messages.size() > asked; });
    EXPECT_EQ(seams.messages.back().text, "El archivo " + pdf + " ya existe.|¿Desea reemplazarlo?");
    EXPECT_EQ(w.control<QLabel>("?STATUS")->text().toStdString(), "No se escribió nada: " + pdf + " queda como estaba");
    // A new QFile asks the disk again, so the size compared is the one after the refused
    // replacement.
    EXPECT_EQ(QFile(QString::fromStdString(pdf)).size(), size);
    key(w, Qt::Key_Escape);
    EXPECT_EQ(w.finish(), ui::RequestCancelled);
}

// Gives the window's tests their database parameters, as the TEST_P cases above need in order to
// run.
TRAVO_INSTANTIATE_DB_TESTS(WinCTZcmpTest);

} // namespace
