#pragma once
// The progress window of a report: "Report Progress...", a thermometer,
// two text lines and "Cancel". It repaints at most every tenth of a
// second, so a fast report is not slowed down by it.

#include "platform/report/Progress.h"

#include <QDialog>
#include <QElapsedTimer>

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

protected:
    void reject() override { cancel(); }

private:
    QProgressBar *bar_;
    QLabel *user_;
    QLabel *percent_;
    QPushButton *cancel_;
    QElapsedTimer timer_;
    bool cancelled_ = false;
};

} // namespace report
