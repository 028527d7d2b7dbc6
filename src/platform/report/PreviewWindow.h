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

    // Zoom in per cent (25..400).
    void setZoom(int percent);
    int zoom() const { return zoom_; }
    void showPage(int page);
    int page() const { return page_; }
    int pageCount() const { return int(pages_.size()); }
    // The page as shown now (for tests and screenshots).
    const QImage &pageImage() const { return image_; }

    // Prints through the print dialog; false when cancelled.
    bool print();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void render();
    std::vector<std::string> pages_;
    PageSize size_;
    int zoom_ = 100;
    int page_ = 1;
    QImage image_;
    QLabel *view_;
    QScrollArea *scroll_;
    QSpinBox *pageBox_;
    QComboBox *zoomBox_;
    QLabel *count_;
    QHBoxLayout *commands_;
    std::string printer_;
    int copies_ = 1;
};

} // namespace report
