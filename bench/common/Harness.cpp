/*
 * Runs programs as child processes on Linux: it forks, drains the child's output through a pipe,
 * reaps it with wait4 and splits the text into figures and ordinary output. dispatch is the other
 * end of that path: a rerun of the same binary carries --child, which picks the function to run,
 * and that function answers through figure. The rest turns numbers into report text, parses
 * options and describes the machine from /proc.
 */
#include "common/Harness.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// The fallback serves both a missing key and text that does not start with a number; trailing text
// is ignored, so "12ms" gives 12.
double ChildResult::number(const std::string &key, double fallback) const
{
    auto it = values.find(key);
    if (it == values.end())
        return fallback;
    char *end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    return end == it->second.c_str() ? fallback : v;
}

std::string ChildResult::value(const std::string &key) const
{
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

ChildResult runProgram(const std::string &path, const std::vector<std::string> &args, bool mergeStderr)
{
    ChildResult r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    std::vector<std::string> all;
    all.push_back(path);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // These pointers lead into the strings of all, so all must be complete first and stay
    // unchanged until execv.
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Text still buffered would be copied into the child by fork; flushing also puts the parent's
    // lines ahead of what the child writes to standard error.
    std::cout.flush();
    std::cerr.flush();
    Stopwatch clock;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return r;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        if (mergeStderr)
            dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        // execv returns only on failure. _exit then leaves without running the exit handlers and
        // stream flushes inherited from the parent. The caller sees started as true with exit code
        // 127, so ok() is false.
        execv(path.c_str(), argv.data());
        std::fprintf(stderr, "bench: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
        _exit(127);
    }
    // The parent must give up its write end, or read would never report end of file.
    close(fds[1]);
    r.started = true;
    std::string out;
    char buf[65536];
    // The pipe is emptied before waiting: a child with more output than the pipe holds would block
    // on writing and never exit.
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, std::size_t(n));
    }
    close(fds[0]);
    int status = 0;
    struct rusage ru {};
    while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    // Covers process start and exit too, so it is longer than what the child times itself.
    r.wallSeconds = clock.seconds();
    r.maxRssKb = ru.ru_maxrss;
    // A child killed by a signal gets 128 plus its number, as in a shell: signal 9 gives 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);

    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("@@", 0) == 0) {
            // The first equals sign splits, so a value may contain more of them: "@@seconds=0.5"
            // stores "0.5" under "seconds". A marked line without one falls through to the
            // ordinary output.
            auto eq = line.find('=');
            if (eq != std::string::npos) {
                r.values[line.substr(2, eq - 2)] = line.substr(eq + 1);
                continue;
            }
        }
        r.output += line + "\n";
    }
    return r;
}

ChildResult runSelf(const std::vector<std::string> &args) { return runProgram(selfPath(), args); }

void figure(const std::string &key, const std::string &value)
{
    // The reader works line by line, so neither part may hold a newline, nor the key an equals
    // sign.
    std::cout << "@@" << key << "=" << value << "\n" << std::flush;
}

void figure(const std::string &key, double value)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.9g", value);
    figure(key, std::string(b));
}

std::string selfPath()
{
    char b[4096];
    ssize_t n = readlink("/proc/self/exe", b, sizeof b - 1);
    if (n <= 0)
        return {};
    // readlink does not terminate the text, hence the byte held back in the size above.
    b[n] = '\0';
    return b;
}

std::string binDir()
{
    std::string p = selfPath();
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count averages the middle two: 1, 2, 3, 10 gives 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string fmtSeconds(double s)
{
    char b[64];
    if (s < 0.001)
        std::snprintf(b, sizeof b, "%.0f µs", s * 1e6);
    else if (s < 1)
        std::snprintf(b, sizeof b, "%.1f ms", s * 1e3);
    else
        std::snprintf(b, sizeof b, "%.2f s", s);
    return b;
}

std::string fmtMiB(long kb)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.1f MiB", double(kb) / 1024.0);
    return b;
}

std::string fmtRatio(double r)
{
    if (!std::isfinite(r))
        return "-";
    char b[64];
    std::snprintf(b, sizeof b, "%.2fx", r);
    return b;
}

std::string fmtRatios(const std::vector<double> &ratios)
{
    if (ratios.empty())
        return "-";
    if (ratios.size() == 1)
        return fmtRatio(ratios[0]);
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    return fmtRatio(*lo) + " / " + fmtRatio(median(ratios)) + " / " + fmtRatio(*hi);
}

std::vector<double> ratiosOf(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    // A pair with a zero or negative divisor is dropped, so the result can be shorter than both
    // inputs.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            r.push_back(a[i] / b[i]);
    return r;
}

std::string fmtCount(long long n)
{
    std::string s = std::to_string(n < 0 ? -n : n);
    // Works from the right so that earlier positions stay valid: 1234567 becomes 1234,567 and then
    // 1,234,567. Stopping above 0 keeps 123 free of a leading comma.
    for (int i = int(s.size()) - 3; i > 0; i -= 3)
        s.insert(std::size_t(i), ",");
    return n < 0 ? "-" + s : s;
}

std::string Table::str() const
{
    std::ostringstream o;
    auto row = [&](const std::vector<std::string> &cells) {
        o << "|";
        // The headers set the width: a short row is filled with empty cells and surplus cells are
        // left out.
        for (std::size_t i = 0; i < headers_.size(); ++i)
            o << " " << (i < cells.size() ? cells[i] : std::string()) << " |";
        o << "\n";
    };
    row(headers_);
    o << "|";
    for (std::size_t i = 0; i < headers_.size(); ++i)
        o << (i == 0 ? "---|" : "---:|");
    o << "\n";
    for (const auto &r : rows_)
        row(r);
    return o.str();
}

Options::Options(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            positional_.push_back(a);
            continue;
        }
        auto eq = a.find('=');
        if (eq != std::string::npos) {
            // The next argument is taken as the value unless it starts with two dashes, so
            // "--repeat -1" works, but a bare flag placed before a positional argument swallows
            // it. A flag with no value stores "1".
            values_[a.substr(2, eq - 2)] = a.substr(eq + 1);
        } else if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
            values_[a.substr(2)] = argv[++i];
        } else {
            values_[a.substr(2)] = "1";
        }
    }
}

std::string Options::get(const std::string &name, const std::string &fallback) const
{
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

int Options::getInt(const std::string &name, int fallback) const
{
    auto it = values_.find(name);
    return it == values_.end() ? fallback : std::atoi(it->second.c_str());
}

std::vector<std::string> Options::list(const std::string &name, const std::string &fallback) const
{
    std::vector<std::string> out;
    std::stringstream s(get(name, fallback));
    std::string item;
    while (std::getline(s, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::string machineLine()
{
    std::string cpu;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    struct utsname u {};
    uname(&u);
    long memKb = 0;
    std::ifstream mi("/proc/meminfo");
    while (std::getline(mi, line))
        if (line.rfind("MemTotal:", 0) == 0) {
            memKb = std::atol(line.c_str() + 9);
            break;
        }
    std::ostringstream o;
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts the CPUs this process may use, which can be fewer than the machine
    // has.
    const int usable = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(sysconf(_SC_NPROCESSORS_ONLN));
    o << "nproc " << usable << ", "
      << (cpu.empty() ? "unknown CPU" : cpu) << ", " << (memKb / 1024 / 1024) << " GiB, " << u.sysname << " "
      << u.release;
    // How busy the machine is as the section starts (others' builds show here).
    std::ifstream la("/proc/loadavg");
    double l1 = 0, l5 = 0, l15 = 0;
    if (la >> l1 >> l5 >> l15)
        o << ", load average " << l1 << " " << l5 << " " << l15;
    return o.str();
}

int dispatch(int argc, char **argv, const char *program, const std::map<std::string, Entry> &children,
             Entry parent)
{
    Options o(argc, argv);
    if (!o.has("child"))
        return parent(o);
    const std::string what = o.get("child");
    auto it = children.find(what);
    if (it == children.end()) {
        std::cerr << program << ": unknown child " << what << "\n";
        return 2;
    }
    return it->second(o);
}

std::string Fnv::hex() const
{
    char b[32];
    std::snprintf(b, sizeof b, "%016llx", (unsigned long long)h);
    return b;
}

} // namespace bench
