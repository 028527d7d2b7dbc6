#pragma once
// Progress of a long report: what the report procedure tells, and whether
// the user asked to cancel. ProgressWindow shows it; a null progress or
// NoProgress shows nothing and never cancels.

#include <string>

namespace report {

class Progress {
public:
    virtual ~Progress() = default;
    // done of total records (total <= 0: unknown). False once cancelled.
    virtual bool step(long done, long total) = 0;
    // The first and second text lines.
    virtual void setText(const std::string &userString, const std::string &percentText = {}) = 0;
    virtual bool cancelled() const = 0;
    virtual void finish() {}
};

class NoProgress : public Progress {
public:
    bool step(long, long) override { return !cancelled_; }
    void setText(const std::string &, const std::string &) override {}
    bool cancelled() const override { return cancelled_; }
    void cancel() { cancelled_ = true; }

private:
    bool cancelled_ = false;
};

} // namespace report
