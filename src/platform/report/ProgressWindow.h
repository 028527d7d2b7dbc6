#pragma once
// The progress window of a report: "Report Progress...", a thermometer,
// two text lines and "Cancel". It repaints at most every tenth of a
// second, so a fast report is not slowed down by it.

#include "platform/report/Progress.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace report {

class ProgressWindow : public QDialog, public Progress {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *parent = nullptr);

    bool step(long done, long total) override;
    void setText(const std::string &userString, const std::string &percentText = {}) override;
    bool cancelled() const override { return cancelled_; }
    void finish() override;

    QPushButton *cancelButton() const { return cancel_; }
    void cancel();
    // Alt+F11 in the window calls `help` (the report's help document).
    void setHelp(std::function<void()> help) { help_ = std::move(help); }

protected:
    void reject() override { cancel(); }
    void keyPressEvent(QKeyEvent *e) override;

private:
    QProgressBar *bar_;
    QLabel *user_;
    QLabel *percent_;
    QPushButton *cancel_;
    QElapsedTimer timer_;
    bool cancelled_ = false;
    std::function<void()> help_;
};

} // namespace report
