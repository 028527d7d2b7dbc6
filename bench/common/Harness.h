#pragma once
// Benchmark harness: every measured case runs in a child process of its
// own (this program started again with the case's arguments), so that its
// peak memory (ru_maxrss from wait4) is that case's alone.
//
// The child does its work, times the part that is measured and writes its
// figures as "@@name=value" lines on standard output; the parent collects
// them with the child's peak memory and wall time.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct ChildResult {
    bool started = false;
    int exitCode = -1;
    long maxRssKb = 0;
    double wallSeconds = 0;
    std::map<std::string, std::string> values;   // the child's "@@" figures
    std::string output;                          // everything else it printed

    bool ok() const { return started && exitCode == 0; }
    double number(const std::string &key, double fallback = 0) const;
    std::string value(const std::string &key) const;
};

// Runs a program with arguments; its standard output is collected (and
// its "@@" lines parsed), standard error passes through unless merged into
// the collected output.
ChildResult runProgram(const std::string &path, const std::vector<std::string> &args, bool mergeStderr = false);
// Runs this program again with the arguments.
ChildResult runSelf(const std::vector<std::string> &args);

// In a child: one figure for the parent.
void figure(const std::string &key, const std::string &value);
void figure(const std::string &key, double value);

std::string selfPath();
// Folder of this program (where the other binaries of the build are).
std::string binDir();

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// Median of the values (0 for none).
double median(std::vector<double> v);

std::string fmtSeconds(double s);       // "1.234 s" / "12.3 ms"
std::string fmtMiB(long kb);            // "45.2 MiB"
std::string fmtRatio(double r);         // "1.37x"
// The spread of per-run ratios: "min / median / max" ("1.37x" for one).
std::string fmtRatios(const std::vector<double> &ratios);
// a[i] / b[i] for the runs both have (runs taken in turn, pair by pair).
std::vector<double> ratiosOf(const std::vector<double> &a, const std::vector<double> &b);
std::string fmtCount(long long n);      // "100,000"

// A table printed as Markdown, so the output can go into RESULTS.md as it stands.
class Table {
public:
    explicit Table(std::vector<std::string> headers) : headers_(std::move(headers)) {}
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    std::string str() const;

private:
    std::vector<std::string> headers_;
    std::vector<std::vector<std::string>> rows_;
};

// Command-line options "--name value" / "--name=value"; positional ones
// are kept in order.
class Options {
public:
    Options(int argc, char **argv);
    bool has(const std::string &name) const { return values_.count(name) > 0; }
    std::string get(const std::string &name, const std::string &fallback = {}) const;
    int getInt(const std::string &name, int fallback) const;
    std::vector<std::string> list(const std::string &name, const std::string &fallback) const;   // comma-separated
    const std::vector<std::string> &positional() const { return positional_; }

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
};

// The machine: "nproc 15, AMD EPYC, 23 GiB, Linux 6.1, load average 3.1 2.0
// 1.5" for the reports.
std::string machineLine();

// A program's entry: with --child NAME, that child (an unknown one is an
// error, exit 2); otherwise the parent.
using Entry = int (*)(const Options &);
int dispatch(int argc, char **argv, const char *program, const std::map<std::string, Entry> &children,
             Entry parent);

// FNV-1a over texts, each closed by a separator, for comparing rows
// without keeping them.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const std::string &s)
    {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= 0x1f;
        h *= 1099511628211ull;
    }
    std::string hex() const;   // 16 hex digits
};

} // namespace bench
