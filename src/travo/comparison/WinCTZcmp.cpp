/*
 * Runs the window where quotations are compared, one offer per article can be picked, and the
 * picks are awarded or exported. buildWindow() creates the controls, prepare() may load a
 * requisition at once, and from then on TakeAccepted() directs each accepted control to the work
 * it stands for. compare() is the one way in for data: it reads a table, starts a new choice on it
 * and shows both through one model shared by two views side by side. The model points at the table
 * and the choice, so it is emptied before either is replaced. A failed read leaves the earlier
 * comparison as it was.
 */
#include "travo/comparison/WinCTZcmp.h"

#include "host/output/ExportDialog.h"
#include "travo/comparison/ComparisonAward.h"
#include "travo/comparison/ComparisonExport.h"
#include "travo/comparison/ComparisonModel.h"
#include "travo/criteria/winclaCTZ.h"
#include "travo/frame/Module.h"
#include "travo/rates/RateBook.h"

#include <QDialog>
#include <QFileInfo>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <set>

namespace travo {

namespace {

const char *const kCaption = "Comparación de ofertas";

// The offers' view: Space is the choice of the current offer, not a
// selection toggle.
class OfferView : public QTableView {
public:
    OfferView(QWidget *parent, std::function<void()> space) : QTableView(parent), space_(std::move(space)) {}

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Only a bare Space is taken; with a modifier it goes on to the table view's own handling.
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
            e->accept();
            space_();
            return;
        }
        QTableView::keyPressEvent(e);
    }

private:
    std::function<void()> space_;
};

// Calls `focused` whenever a watched control takes the focus.
class FocusWatch : public QObject {
public:
    FocusWatch(QObject *parent, std::function<void(QObject *)> focused) : QObject(parent), focused_(std::move(focused)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            focused_(o);
        // False lets the event go on to the control, which still has to take its focus.
        return false;
    }

private:
    std::function<void(QObject *)> focused_;
};

// Applied to both views alike: with equal row heights, the scroll position of one can be set on
// the other unchanged.
void setUpView(QTableView &v)
{
    v.setEditTriggers(QAbstractItemView::NoEditTriggers);
    v.setSelectionMode(QAbstractItemView::SingleSelection);
    v.setSelectionBehavior(QAbstractItemView::SelectItems);
    v.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v.setWordWrap(false);
    v.verticalHeader()->hide();
    // Rows of one height: the view never measures 2,000 rows.
    v.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v.verticalHeader()->setDefaultSectionSize(v.fontMetrics().height() + 6);
    // Quotation headers run to several lines, so titles start at the top and the article titles
    // stand level with the supplier names.
    v.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    v.horizontalHeader()->setHighlightSections(false);
    // Sizing a column to its contents looks at a limited number of rows rather than the whole
    // table, so a wider text far down may appear cut.
    v.horizontalHeader()->setResizeContentsPrecision(200);
}

} // namespace

WinCTZcmp::WinCTZcmp(host::Session &s, Module &m) : Procedure(s, m) {}

WinCTZcmp::~WinCTZcmp()
{
    // The views go with the window; they must not outlive the model.
    if (offers_)
        offers_->setModel(nullptr);
    if (articles_)
        articles_->setModel(nullptr);
}

void WinCTZcmp::buildWindow()
{
    QDialog &w = window();
    w.setWindowTitle(QString::fromUtf8(kCaption));
    auto *outer = new QVBoxLayout(&w);
    auto *range = new QHBoxLayout;
    auto *grid = new QGridLayout;
    addEntry(grid, 0, 0, "Desde", "?LOC:DESDE", ui::fieldOf(LOC.DESDE), "@s16", QString::fromUtf8("Primera cotización"));
    addEntry(grid, 0, 2, "Hasta", "?LOC:HASTA", ui::fieldOf(LOC.HASTA), "@s16", QString::fromUtf8("Última cotización"));
    range->addLayout(grid);
    addCheck(range, "Utiliza Criterios ?", "?LOC:CRITERIOS", LOC.CRITERIOS)
        ->setToolTip(QString::fromUtf8("Compara las cotizaciones de los criterios de clasificación"));
    addButton(range, kCompareText, "?BUTTON1", QString::fromUtf8("Compara las cotizaciones del rango o de los criterios"));
    range->addWidget(add(new QLabel(&w), "?ORIGIN"));
    range->addStretch();
    outer->addLayout(range);

    // The model exists before the views that are given it, and serves both of them.
    model_ = std::make_unique<ComparisonModel>();
    auto *tables = new QHBoxLayout;
    tables->setSpacing(0);
    articles_ = add(new QTableView(&w), "?LIST:2");
    offers_ = add(new OfferView(&w, [this] { chooseCurrent(); }), "?LIST");
    // The model is set on both views before the selection is shared below, because setModel()
    // gives a view a new selection model of its own.
    for (QTableView *v : {articles_, offers_}) {
        setUpView(*v);
        v->setModel(model_.get());
    }
    // One selection for both: the article of the current offer shows selected.
    articles_->setSelectionModel(offers_->selectionModel());
    // Without focus here the keys stay with the offers, where Space and Enter have their meaning.
    articles_->setFocusPolicy(Qt::NoFocus);
    articles_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views show a horizontal bar at all times, so their visible heights match and the last
    // rows stay level.
    articles_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    articles_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    offers_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bars drive each other in both directions. This doesn't loop, because a scroll bar emits
    // nothing when set to the value it already has.
    QObject::connect(offers_->verticalScrollBar(), &QScrollBar::valueChanged, articles_->verticalScrollBar(),
                     &QScrollBar::setValue);
    QObject::connect(articles_->verticalScrollBar(), &QScrollBar::valueChanged, offers_->verticalScrollBar(),
                     &QScrollBar::setValue);
    // A double click does the same as Space; chooseCell() drops clicks on footer rows.
    QObject::connect(offers_, &QAbstractItemView::doubleClicked, [this](const QModelIndex &i) {
        chooseCell(i.row(), ComparisonModel::quotation(i.column()));
    });
    tables->addWidget(articles_);
    tables->addWidget(offers_, 1);
    outer->addLayout(tables, 1);
    outer->addWidget(add(new QLabel(&w), "?STATUS"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    addButton(buttons, kBestText, "?BUTTON2", QString::fromUtf8("Elige la mejor oferta de cada artículo"));
    addButton(buttons, kAwardText, "?BUTTON3", QString::fromUtf8("Adjudica las ofertas elegidas (Enter)"));
    addButton(buttons, kExcelText, "?BUTTON4", QString::fromUtf8("Escribe la comparación en un libro .xlsx"));
    addButton(buttons, kPdfText, "?BUTTON5", QString::fromUtf8("Escribe la comparación en un PDF"));
    addButton(buttons, "Salir", "?CLOSE");
    outer->addLayout(buttons);

    // Enter compares from the range and awards from the offers.
    auto *watch = new FocusWatch(&w, [this](QObject *o) {
        setDefaultControl(o == offers_ ? "?BUTTON3" : "?BUTTON1");
    });
    for (QWidget *c : std::initializer_list<QWidget *>{control<QWidget>("?LOC:DESDE"), control<QWidget>("?LOC:HASTA"),
                                                        control<QWidget>("?LOC:CRITERIOS"), offers_})
        if (c)
            c->installEventFilter(watch);
    // Set by hand for the start, before a watched control has taken the focus.
    setDefaultControl("?BUTTON1");
    w.resize(1100, 620);
}

// Needs the controls already built, since it writes to a label and fills the views. It returns
// true even when the comparison could not be read: the message has been shown, and the window
// opens without data.
bool WinCTZcmp::prepare()
{
    const std::string cnsctz = session().rec.CTZ.CNSCTZ.clipped();
    // A quotation number held in the session's CTZ record decides between opening with a
    // comparison and opening empty.
    if (!cnsctz.empty()) {
        // Its requisition is compared, not a range: the bounds stay empty
        // and the line names the quotation.
        setText("?ORIGIN", QString::fromUtf8("Requisición de la cotización ") +
                               QString::fromStdString(session().rec.CTZ.NRO_CTZ.clipped()));
        compare(ComparisonSelection::requisitionOf(cnsctz));
    }
    return true;
}

// Moving the focus to the offers also makes Enter award instead of compare, through the focus
// watch. With no articles the focus is left alone.
void WinCTZcmp::ready()
{
    if (table_ && !table_->rows.empty())
        offers_->setFocus();
}

void WinCTZcmp::compare(const ComparisonSelection &selection)
{
    // Rates are loaded anew for each comparison, so repeating one also picks up changed rates.
    RateBook book;
    std::string error;
    if (!RateBook::load(session().db(), &book, &error)) {
        seams().message("No se pueden leer las tasas de cambio: " + error, kCaption, ui::Icon::Exclamation);
        return;
    }
    ComparisonReader reader(session(), ComparisonRates::of(book));
    // Read into a local first: until this succeeds, nothing on screen or in the members has been
    // touched.
    std::optional<ComparisonTable> read = reader.read(selection);
    if (!read) {
        seams().message(reader.error(), kCaption, ui::Icon::Exclamation);
        return;
    }
    // The order matters: the model lets go of the table and the choice, the choice goes, and only
    // then is the table overwritten.
    model_->show(nullptr, nullptr);
    choice_.reset();
    table_ = std::move(read);
    // The origin line names a quotation's requisition, so it is cleared for a range or criteria.
    if (selection.kind != ComparisonSelection::Kind::Requisition)
        setText("?ORIGIN", QString());
    // Kept so that the same comparison can be read again. The argument may be *selection_ itself,
    // as award() and the compare button pass it, so selection_ must not be reset earlier in this
    // method.
    selection_ = selection;
    // Built on table_, not on the local that was moved from.
    choice_ = std::make_unique<ComparisonChoice>(*table_);
    showTable();
    tell(table_->columns.empty() ? QString("No hay cotizaciones para comparar")
                                 : QString::number(table_->columns.size()) + " cotizaciones, " +
                                       QString::number(table_->rows.size()) + QString::fromUtf8(" artículos, en ") +
                                       QString::fromStdString(table_->companyCurrency));
}

void WinCTZcmp::showTable()
{
    model_->show(&*table_, choice_.get());
    const int columns = model_->columnCount();
    // Each view holds all the columns and hides the other's. This is done again for each table, as
    // the number of quotations varies.
    for (int c = 0; c < columns; ++c) {
        const bool article = c < ComparisonModel::ArticleColumns;
        articles_->setColumnHidden(c, !article);
        offers_->setColumnHidden(c, article);
    }
    articles_->resizeColumnsToContents();
    offers_->resizeColumnsToContents();
    // Long descriptions are held to about 30 average characters; the cell's tooltip has the full
    // text.
    articles_->setColumnWidth(ComparisonModel::Description,
                              std::min(articles_->columnWidth(ComparisonModel::Description),
                                       articles_->fontMetrics().averageCharWidth() * 30));
    // Both headers as tall as the quotations' (their lines: supplier, payment, costs).
    const int height = std::max(offers_->horizontalHeader()->sizeHint().height(),
                                articles_->horizontalHeader()->sizeHint().height());
    for (QTableView *v : {articles_, offers_})
        v->horizontalHeader()->setFixedHeight(height);
    // Comes after the columns have their widths: the view is made exactly as wide as its visible
    // columns and its frame, and the offers take the rest.
    articles_->setFixedWidth(articles_->horizontalHeader()->length() + 2 * articles_->frameWidth());
    // The model reset dropped the current cell, so the first offer becomes current, provided there
    // is both an article and a quotation.
    if (!table_->rows.empty() && !table_->columns.empty())
        offers_->setCurrentIndex(model_->index(0, ComparisonModel::ArticleColumns));
}

void WinCTZcmp::tell(const QString &line)
{
    setText("?STATUS", line);
}

void WinCTZcmp::chooseCurrent()
{
    const QModelIndex i = offers_->currentIndex();
    if (i.isValid())
        chooseCell(i.row(), ComparisonModel::quotation(i.column()));
}

// Works as a toggle: picking the offer that is already chosen clears the article's choice, and
// picking another one chooses that instead.
void WinCTZcmp::chooseCell(int row, int column)
{
    // Article columns arrive as negative numbers (LastPurchase as -1) and footer rows as
    // rows.size() or more, so both end here, as does a pick before the first comparison.
    if (!choice_ || row < 0 || column < 0 || row >= int(table_->rows.size()) ||
        column >= int(table_->columns.size()))
        return;
    const std::size_t r = std::size_t(row), k = std::size_t(column);
    if (choice_->chosen(r) == column)
        choice_->clear(r);
    else if (!choice_->choose(r, k))
        return;   // an empty cell
    model_->choiceChanged(row);
    tell(QString::number(choice_->count()) + " de " + QString::number(table_->rows.size()) +
         QString::fromUtf8(" artículos elegidos"));
}

void WinCTZcmp::criteriaChanged()
{
    // Clearing the tick does no more than that: the comparison on screen stays until the next one
    // is asked for.
    if (!LOC.CRITERIOS)
        return;
    const int response = winclaCTZ::runFor(*this);
    // On cancel the filter is emptied and the tick taken back together, so that the compare button
    // doesn't later use criteria that were given up.
    if (response != ui::RequestCompleted) {
        session().GLO.QCL.clear();
        seams().message("Proceso no Continuado ", "Cancelado en Clasificacion", ui::Icon::Information);
        LOC.CRITERIOS = 0;
        display();
        select("?LOC:CRITERIOS");
        return;
    }
    display();
    // The criteria window leaves its filter in GLO.QCL, which is read right after it completes.
    compare(ComparisonSelection::byCriteria(session().GLO.QCL));
    if (table_ && !table_->rows.empty())
        offers_->setFocus();
}

void WinCTZcmp::award()
{
    if (!choice_ || choice_->count() == 0) {
        seams().message("No se eligió ninguna oferta", kCaption, ui::Icon::Information);
        return;
    }
    // A set, so that a quotation winning several articles counts once: choices in columns 0, 0, 2,
    // 2 and 2 ask about 5 items of 2 quotations.
    std::set<int> quotations;
    for (std::size_t r = 0; r < table_->rows.size(); ++r)
        if (choice_->chosen(r) >= 0)
            quotations.insert(choice_->chosen(r));
    const int items = choice_->count();
    const std::string question = "¿Adjudicar " + std::to_string(items) + (items == 1 ? " item" : " items") + " de " +
                                 std::to_string(quotations.size()) +
                                 (quotations.size() == 1 ? " cotización" : " cotizaciones") +
                                 "?|Las otras ofertas de esos artículos se desadjudican.";
    // No is the default answer, so a hasty Enter changes nothing.
    if (seams().message(question, kCaption, ui::Icon::Question, ui::Yes | ui::No, ui::No) != ui::Yes) {
        tell(QString::fromUtf8("Adjudicación cancelada, nada cambió"));
        return;
    }
    const ComparisonAwardResult r = ComparisonAward(session(), seams()).award(*choice_);
    seams().message(r.text, kCaption, r.stored ? ui::Icon::Information : ui::Icon::Exclamation);
    // Only a stored award is read back. When it was not stored, the table and the user's choice
    // stay, and the award can be tried again.
    if (r.stored && selection_) {
        // The flags as stored now; the choice starts again.
        compare(*selection_);
        offers_->setFocus();
    }
    // Comes last because compare() has just written its own counts to the status line.
    tell(QString::fromStdString(r.text));
}

void WinCTZcmp::exportTo(bool pdf)
{
    // Only quotations are required; a comparison with nothing chosen can be exported too.
    if (!choice_ || table_->columns.empty()) {
        seams().message("No hay cotizaciones para comparar", kCaption, ui::Icon::Information);
        return;
    }
    const std::string extension = pdf ? ".pdf" : ".xlsx";
    ui::ExportChoice choice;
    choice.targets = {pdf ? "PDF" : "EXCEL"};
    choice.target = choice.targets.front();
    choice.path = "comparacion" + extension;
    if (!seams().chooseExport(choice, [](ui::ExportChoice &c) { return host::output::ExportDialog::run(c, kCaption); }))
        return;
    std::string path = choice.path;
    // A name without a suffix gets the right one, "ofertas" becoming "ofertas.xlsx"; a suffix the
    // user typed is kept, whatever it is.
    if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty())
        path += extension;
    // Asked after the extension is added, so the question is about the file that would really be
    // written.
    if (QFileInfo::exists(QString::fromStdString(path)) &&
        seams().message("El archivo " + path + " ya existe.|¿Desea reemplazarlo?", kCaption, ui::Icon::Question,
                        ui::Yes | ui::No, ui::No) != ui::Yes) {
        tell(QString::fromStdString("No se escribió nada: " + path + " queda como estaba"));
        return;
    }
    std::string error;
    // Only the PDF writer fills this in; the workbook's message leaves pages out.
    int pages = 0;
    const std::string title = kCaption;
    const bool written = pdf ? ComparisonExport::writePdf(*choice_, path, title, &error, &pages)
                             : ComparisonExport::writeXlsx(*choice_, path, title, &error);
    if (!written) {
        seams().message(error, kCaption, ui::Icon::Exclamation);
        return;
    }
    tell(QString::fromStdString("Comparación escrita en " + path +
                                (pdf ? " (" + std::to_string(pages) + (pages == 1 ? " página)" : " páginas)") : "") +
                                ", con " + std::to_string(choice_->count()) + " ofertas elegidas"));
}

// Controls handled here answer Notify; the rest, such as the close button, go to the base class.
ui::Level WinCTZcmp::TakeAccepted(const ui::Event &e)
{
    if (e.is("?BUTTON4") || e.is("?BUTTON5")) {
        exportTo(e.is("?BUTTON5"));
        return ui::Level::Notify;
    }
    if (e.is("?LOC:CRITERIOS")) {
        criteriaChanged();
        return ui::Level::Notify;
    }
    if (e.is("?BUTTON1")) {
        // Must come before the decisions below, which read the bounds and the tick from LOC.
        update();
        const bool requisition = selection_ && selection_->kind == ComparisonSelection::Kind::Requisition;
        // Criteria win when ticked and not empty. Next, a requisition is read again while both
        // bounds are blank; typing either bound turns to the range instead.
        if (LOC.CRITERIOS && !session().GLO.QCL.empty())
            compare(ComparisonSelection::byCriteria(session().GLO.QCL));
        else if (requisition && LOC.DESDE.clipped().empty() && LOC.HASTA.clipped().empty())
            compare(*selection_);   // the quotation's requisition again
        else
            compare(ComparisonSelection::range(LOC.DESDE.clipped(), LOC.HASTA.clipped()));
        if (table_ && !table_->rows.empty())
            offers_->setFocus();
        return ui::Level::Notify;
    }
    if (e.is("?BUTTON2")) {
        // There is no choice until a first comparison has been read, and the button then does
        // nothing.
        if (choice_) {
            choice_->chooseBest();
            // chooseBest() can alter any article, so all the offer rows are refreshed instead of
            // one.
            model_->choicesChanged();
            tell(QString::number(choice_->count()) + " de " + QString::number(table_->rows.size()) +
                 QString::fromUtf8(" artículos elegidos: la mejor oferta de cada uno"));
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
