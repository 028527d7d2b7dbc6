/*
 * Shows one page of a finished report at a time, as an image rendered from its page file. Buttons,
 * boxes and keys all end in showPage() or setZoom(), which clamp the request, store it in page_ or
 * zoom_, bring the matching box in line and call render(). While fitWidth_ is set, showing or
 * resizing the window works the zoom out again from the width of the scroll area. Printing passes
 * the page files themselves to PrintOutput, not the image on screen.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/report/PrintOutput.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace report {

namespace {
const int zooms[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
// The page image leaves this much of the view around it.
constexpr int kViewMargin = 8;
}

PreviewWindow::PreviewWindow(std::vector<std::string> pages, PageSize size, QWidget *parent)
    : QDialog(parent), pages_(std::move(pages)), size_(size)
{
    setWindowTitle("Vista Previa");
    setObjectName("Preview");
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [&](const char *text, const char *name, const char *tip = nullptr) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        if (tip)
            b->setToolTip(tip);
        // Push buttons in a dialog are auto-default; switched off, Enter in the page box does not
        // press one of them.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    auto *first = button("|<", "?First", "Primera página (Ctrl+Inicio)");
    auto *prior = button("<", "?Prior", "Página anterior (RePág)");
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName("?Page");
    pageBox_->setRange(1, std::max(1, pageCount()));
    bar->addWidget(pageBox_);
    count_ = new QLabel(QString("de %1").arg(pageCount()), this);
    bar->addWidget(count_);
    auto *next = button(">", "?Next", "Página siguiente (AvPág)");
    auto *last = button(">|", "?Last", "Última página (Ctrl+Fin)");
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName("?Zoom");
    zoomBox_->addItem(QString::fromUtf8("Ancho de página"), kPageWidth);
    for (int z : zooms)
        zoomBox_->addItem(QString("%1%").arg(z), z);
    bar->addWidget(zoomBox_);
    auto *printButton = button("Imprimir", "?Print");
    // Buttons from addCommand() go into this inner layout, so they stay between the print button
    // and the stretch however late they are added.
    commands_ = new QHBoxLayout;
    bar->addLayout(commands_);
    bar->addStretch();
    auto *close = button("Cerrar", "?Close");
    layout->addLayout(bar);

    view_ = new QLabel(this);
    view_->setAlignment(Qt::AlignCenter);
    view_->setBackgroundRole(QPalette::Dark);
    view_->setAutoFillBackground(true);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("?PageView");
    scroll_->setWidget(view_);
    // The label fills the view when the page is smaller, which lets its alignment centre the page;
    // a larger page brings scroll bars.
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Dark);
    layout->addWidget(scroll_, 1);

    // Connected only now because filling the boxes already emits signals: the first zoom entry
    // changes the current index and the page range moves the value from 0 to 1. The slots need
    // view_ and scroll_, which did not exist then.
    connect(first, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(prior, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last, &QPushButton::clicked, this, [this] { showPage(pageCount()); });
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int p) { showPage(p); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(zoomBox_->itemData(i).toInt()); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    zoomBox_->setCurrentIndex(0);
    resize(900, 700);
    if (auto *screen = QGuiApplication::primaryScreen()) {
        QSize avail = screen->availableSize();
        resize(std::min(1000, avail.width() * 9 / 10), std::min(900, avail.height() * 9 / 10));
    }
    render();
}

QPushButton *PreviewWindow::addCommand(const std::string &text, std::function<void()> run)
{
    auto *b = new QPushButton(QString::fromStdString(text), this);
    b->setObjectName(QString::fromStdString("?" + text));
    b->setAutoDefault(false);
    commands_->addWidget(b);
    connect(b, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
    return b;
}

void PreviewWindow::setPrinter(const std::string &name, int copies)
{
    printer_ = name;
    copies_ = copies;
}

void PreviewWindow::setZoom(int percent)
{
    const bool fit = percent == kPageWidth;
    percent = fit ? pageWidthZoom() : std::clamp(percent, 25, 400);
    // A resize that gives the same percentage ends here without rendering the page again.
    if (fit == fitWidth_ && percent == zoom_ && !image_.isNull())
        return;
    fitWidth_ = fit;
    zoom_ = percent;
    // Entry 0 is the page width, so a fixed zoom looks for the nearest entry from 1 on. At 80 the
    // box shows 75%, while zoom_ stays 80; at a tie, such as 175, the lower entry wins.
    int best = 0;
    if (!fit)
        for (int i = 1; i < zoomBox_->count(); ++i)
            if (best == 0 ||
                std::abs(zoomBox_->itemData(i).toInt() - percent) < std::abs(zoomBox_->itemData(best).toInt() - percent))
                best = i;
    // Without the blocker the box would call setZoom() with its own entry and turn a zoom of 80
    // into 75.
    QSignalBlocker block(zoomBox_);
    zoomBox_->setCurrentIndex(best);
    render();
}

int PreviewWindow::pageWidthZoom() const
{
    // Room is kept for the vertical scroll bar, which a page taller than
    // the view brings: taking it when it shows would cut the page again.
    const int room = scroll_->contentsRect().width() - scroll_->verticalScrollBar()->sizeHint().width() -
                     2 * kViewMargin;
    if (size_.width <= 0 || room <= 0)
        return zoom_;
    // The page at 96 dpi is width / 1000 * 96 pixels wide.
    const int percent = int(room * 1000.0 * 100.0 / (96.0 * size_.width));
    // With 850 pixels of room, a page 8500 mils wide gives 85000000 / 816000, cut to 104. The
    // lower limit is 10 here, not 25, so that a narrow window still shows the full width.
    return std::clamp(percent, 10, 400);
}

void PreviewWindow::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (fitWidth_)
        setZoom(kPageWidth);
}

// The view gets its laid-out width when the window is shown, so the zoom found before that is
// worked out again.
void PreviewWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (fitWidth_)
        setZoom(kPageWidth);
}

void PreviewWindow::showPage(int page)
{
    // Paging past either end lands on the first or last page. This also keeps page_ a valid index
    // for render() whenever there are pages.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page == page_ && !image_.isNull())
        return;
    page_ = page;
    QSignalBlocker block(pageBox_);
    pageBox_->setValue(page);
    render();
}

void PreviewWindow::render()
{
    if (pages_.empty()) {
        image_ = QImage();
        view_->setText("No hay páginas");
        return;
    }
    // Zoom 100 means 96 pixels to the inch; at 125 it is 120, which makes a page of 8500 mils 1020
    // pixels wide.
    image_ = PageFile::render(pages_[std::size_t(page_ - 1)], size_, 96.0 * zoom_ / 100.0);
    view_->setPixmap(QPixmap::fromImage(image_));
}

bool PreviewWindow::print()
{
    std::string error;
    if (PrintOutput::printWithDialog(pages_, size_, this, copies_, printer_, jobName_, &error))
        return true;
    // An empty error means the user cancelled the dialog, which needs no message. The '|' that
    // printChosen() puts between its two texts becomes a line break.
    if (!error.empty())
        QMessageBox::warning(this, "Imprimir", QString::fromStdString(error).replace('|', '\n'));
    return false;
}

void PreviewWindow::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_PageDown: showPage(page_ + 1); return;
    case Qt::Key_PageUp: showPage(page_ - 1); return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) { showPage(1); return; }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) { showPage(pageCount()); return; }
        break;
    // Steps start from the zoom shown, also at page width, and leave that mode: 100 goes to 125 or
    // 80. setZoom() stops them at 25 and 400.
    case Qt::Key_Plus: setZoom(zoom_ * 5 / 4); return;
    case Qt::Key_Minus: setZoom(zoom_ * 4 / 5); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

} // namespace report
