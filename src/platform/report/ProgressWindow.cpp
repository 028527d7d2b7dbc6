/*
 * Shows how far a report has come and lets the user stop it. The report calls step() from its own
 * loop; now and then step() updates the bar and runs the event loop, which is when a press of
 * Cancel arrives. Cancelling only sets a flag that step() returns, so the report itself has to
 * stop and the window stays open until finish() hides it.
 */
#include "platform/report/ProgressWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace report {

ProgressWindow::ProgressWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Report Progress...");
    setObjectName("Progress");
    auto *layout = new QVBoxLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("?Progress:Thermometer");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    user_ = new QLabel(this);
    user_->setObjectName("?Progress:UserString");
    user_->setAlignment(Qt::AlignCenter);
    percent_ = new QLabel(this);
    percent_->setObjectName("?Progress:PctText");
    percent_->setAlignment(Qt::AlignCenter);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("?Progress:Cancel");
    cancel_->setDefault(true);
    layout->addWidget(bar_);
    layout->addWidget(user_);
    layout->addWidget(percent_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::cancel);
    setMinimumWidth(320);
    // step() reads the elapsed time from its first call on, so the timer must already run.
    timer_.start();
}

void ProgressWindow::keyPressEvent(QKeyEvent *e)
{
    // The keypad flag is masked out, so Alt must be the only other modifier. Without a help
    // function the key goes on to QDialog.
    if (help_ && e->key() == Qt::Key_F11 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
        e->accept();
        help_();
        return;
    }
    QDialog::keyPressEvent(e);
}

void ProgressWindow::cancel()
{
    cancelled_ = true;
    user_->setText("Cancelando...");
}

bool ProgressWindow::step(long done, long total)
{
    // The last record and a hidden window skip the wait of 100 ms, so the end is shown and the
    // first call opens the window.
    if (timer_.elapsed() >= 100 || done == total || !isVisible()) {
        timer_.restart();
        if (total > 0) {
            // 37 of 150 gives 24; a count beyond the total is held at 100.
            int pct = int(done * 100 / total);
            bar_->setValue(std::min(100, pct));
            percent_->setText(QString("%1% completado").arg(std::min(100, pct)));
        } else {
            // An empty range turns the bar into a busy indicator, which is why finish() sets the
            // range again.
            bar_->setRange(0, 0);
        }
        if (!isVisible())
            show();
        QApplication::processEvents();
    }
    return !cancelled_;
}

void ProgressWindow::setText(const std::string &userString, const std::string &percentText)
{
    user_->setText(QString::fromStdString(userString));
    if (!percentText.empty())
        percent_->setText(QString::fromStdString(percentText));
}

void ProgressWindow::finish()
{
    bar_->setRange(0, 100);
    bar_->setValue(100);
    hide();
}

} // namespace report
