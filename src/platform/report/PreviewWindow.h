#pragma once
// The print preview: one page at a time from the page files, zoom, paging
// (buttons, PgUp/PgDn, Home/End), printing through the print dialog, and
// extra commands a report adds ("Exportacion"). Esc closes.

#include "platform/report/PageFile.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QHBoxLayout;
class QPushButton;

namespace report {

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(std::vector<std::string> pages, PageSize size, QWidget *parent = nullptr);

    // A button after the standard ones; `run` is called each time it is pressed.
    QPushButton *addCommand(const std::string &text, std::function<void()> run);
    // Printer and copies the print dialog starts with.
    void setPrinter(const std::string &name, int copies);
    // The name of the print job the queue shows.
    void setJobName(const std::string &name) { jobName_ = name; }

    // Zoom in per cent (25..400), or kPageWidth: the page as wide as the
    // view, following the window's width (how the preview opens).
    static constexpr int kPageWidth = 0;
    void setZoom(int percent);
    // The zoom shown, in per cent (at page width, what the width gives).
    int zoom() const { return zoom_; }
    bool fitsWidth() const { return fitWidth_; }
    void showPage(int page);
    int page() const { return page_; }
    int pageCount() const { return int(pages_.size()); }
    // The page as shown now (for tests and screenshots).
    const QImage &pageImage() const { return image_; }

    // Prints through the print dialog; false when cancelled.
    bool print();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void render();
    // The zoom at which the page is as wide as the view.
    int pageWidthZoom() const;
    std::vector<std::string> pages_;
    PageSize size_;
    int zoom_ = 100;
    bool fitWidth_ = true;
    int page_ = 1;
    QImage image_;
    QLabel *view_;
    QScrollArea *scroll_;
    QSpinBox *pageBox_;
    QComboBox *zoomBox_;
    QLabel *count_;
    QHBoxLayout *commands_;
    std::string printer_;
    std::string jobName_;
    int copies_ = 1;
};

} // namespace report
