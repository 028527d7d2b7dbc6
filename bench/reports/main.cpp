// bench-reports: the evaluation report (`travo-batch evaluate`) and the
// request printing (`travo-batch print-requests --reprint`) to PDF over N
// quotations, N = 200, 2,000, 20,000: time per quotation and the peak
// memory of the travo-batch process.
//
//   bench-reports --engine sqlite|postgres [--work DIR] [--pg-url URL]
//                 [--scale 24000] [--sizes 200,2000,20000] [--repeat 1]
//
// Data: `travo-batch init --scale Q` (reused when a database of that scale
// was loaded already, e.g. by bench-lists). Each run goes on a fresh copy
// (both commands change statuses) and selects its quotations with
// --criteria "NroCotizacion=00000001..LAST", LAST chosen so that exactly N
// quotations are selected.

#include "common/Data.h"
#include "common/Databases.h"
#include "common/Harness.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>

namespace {

struct Report {
    const char *name;
    const char *label;
    const char *condition;   // which quotations the command selects
    std::vector<std::string> args(const std::string &criterion, const std::string &pdf) const
    {
        if (std::string(name) == "evaluate")
            return {"evaluate", "--criteria", criterion, "--pdf", pdf, "--overwrite"};
        return {"print-requests", "--reprint", "--criteria", criterion, "--pdf", pdf, "--overwrite"};
    }
};

const Report kReports[] = {
    {"evaluate", "evaluation report (`evaluate --criteria`, status \"2\" and above)", "STATUS >= '2'"},
    {"print", "request printing (`print-requests --reprint --criteria`, status \"1\" and above)", "STATUS >= '1'"},
};

// The number of the N-th quotation the command selects; empty when there
// are fewer.
std::string lastNumber(bench::Databases &dbs, const std::string &name, const Report &r, long long n)
{
    std::string error;
    auto db = db::Connection::open(dbs.url(name), &error);
    if (!db)
        return {};
    // The ordering makes the N-th row well defined, and OFFSET counts from zero: for N = 200 it
    // skips 199 rows and reads the 200th. When the query fails or has no such row the result is
    // empty, and parent() then writes a note in the table instead of running.
    auto c = db->query("SELECT NRO_CTZ FROM CTZ WHERE COMPANIA = '01' AND BODEGA = '01' AND " +
                       std::string(r.condition) + " ORDER BY NRO_CTZ LIMIT 1 OFFSET " + std::to_string(n - 1));
    if (!c || !c->next())
        return {};
    // The trailing blanks go because the number is appended to the criterion text as the end of
    // its range.
    std::string t = c->text(0);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// Counts pages by reading the output of pdfinfo up to its "Pages:" line. It gives -1 when the pipe
// cannot be opened or no such line comes, as when the tool is not installed; the table then shows
// "?" and the run still counts as good.
int pdfPages(const std::string &pdf)
{
    FILE *p = popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r");
    if (!p)
        return -1;
    char line[512];
    int pages = -1;
    while (fgets(line, sizeof line, p))
        if (std::sscanf(line, "Pages: %d", &pages) == 1)
            break;
    pclose(p);
    return pages;
}

int parent(const bench::Options &o)
{
    auto dbs = bench::openDatabases(o, "bench-reports");
    if (!dbs)
        return 2;
    const int scale = o.getInt("scale", 24000);
    const int repeat = std::max(1, o.getInt("repeat", 1));
    std::vector<long long> sizes;
    for (const std::string &s : o.list("sizes", "200,2000,20000"))
        sizes.push_back(std::atoll(s.c_str()));
    const std::filesystem::path out =
        std::filesystem::absolute(std::filesystem::path(o.get("work", "/tmp/travo-bench")) / "reports");
    std::filesystem::create_directories(out);
    // travo-batch keeps its print settings (TRAVO.INI) in the current
    // folder: the runs go in the output folder, not wherever this started.
    std::filesystem::current_path(std::filesystem::absolute(out));

    std::cout << "## Reports, " << dbs->engineName() << "\n\nMachine: " << bench::machineLine() << "\n\n";
    const std::string big = "big_q" + std::to_string(scale);
    bench::LoadResult load = bench::prepareScaled(*dbs, big, scale);
    if (!load.ok) {
        std::cerr << "bench-reports: " << load.error << "\n";
        return 1;
    }

    bench::Table table({"report", "N quotations", "pages", "PDF", "wall time", "per quotation", "vs smallest N",
                        "marginal per quotation (from the N before)", "marginal vs the first step (min / median / max)",
                        "peak RSS travo-batch"});
    bool allOk = true;
    struct Size {
        long long n = 0;
        std::string criterion;   // empty: fewer quotations in the data
        std::vector<double> times;   // by turn
        long rss = 0;
        int pages = -1;
        long long bytes = 0;
        bool failed = false;
    };
    std::vector<std::vector<Size>> bySize;
    for (const Report &r : kReports) {
        std::vector<Size> row;
        for (long long n : sizes) {
            Size z;
            z.n = n;
            const std::string last = lastNumber(*dbs, big, r, n);
            if (!last.empty())
                z.criterion = "NroCotizacion=00000001.." + last;
            row.push_back(z);
        }
        bySize.push_back(std::move(row));
    }
    // Turn by turn every report at every size, the sizes' order reversed
    // every other turn, so that a turn's sizes meet the same machine.
    for (int rep = 0; rep < repeat && allOk; ++rep) {
        for (std::size_t ri = 0; ri < std::size(kReports) && allOk; ++ri) {
            const Report &r = kReports[ri];
            std::vector<std::size_t> order;
            for (std::size_t k = 0; k < sizes.size(); ++k)
                order.push_back(rep % 2 ? sizes.size() - 1 - k : k);
            for (std::size_t k : order) {
                Size &z = bySize[ri][k];
                if (z.criterion.empty() || z.failed)
                    continue;
                const std::string run = "rep_run";
                if (!dbs->copy(big, run)) {
                    std::cerr << "bench-reports: " << dbs->error() << "\n";
                    return 1;
                }
                const std::string pdf = (out / (std::string(r.name) + "-" + std::to_string(z.n) + ".pdf")).string();
                // As the data set's administrator.
                std::vector<std::string> args = {"--db", dbs->url(run), "--user", "ADMIN"};
                for (const std::string &a : r.args(z.criterion, pdf))
                    args.push_back(a);
                bench::ChildResult c = bench::runProgram(bench::binDir() + "/travo-batch", args, true);
                dbs->drop(run);
                if (!c.ok()) {
                    std::cerr << "bench-reports: travo-batch " << r.name << " over " << z.n << " failed (exit "
                              << c.exitCode << "):\n"
                              << c.output.substr(0, 2000) << "\n";
                    z.failed = true;
                    allOk = false;
                    continue;
                }
                z.times.push_back(c.wallSeconds);
                z.rss = std::max(z.rss, c.maxRssKb);
                z.pages = pdfPages(pdf);
                struct stat st {};
                if (::stat(pdf.c_str(), &st) == 0)
                    z.bytes = st.st_size;
                std::filesystem::remove(pdf);
            }
        }
    }
    for (std::size_t ri = 0; ri < std::size(kReports); ++ri) {
        const Report &r = kReports[ri];
        const std::vector<Size> &row = bySize[ri];
        double firstPer = 0;
        // Per turn: the marginal cost of the first step (between the two
        // smallest N), against which the later steps are set.
        std::vector<double> firstMarginal;
        const Size *before = nullptr;
        for (const Size &z : row) {
            if (z.criterion.empty()) {
                table.add({r.label, bench::fmtCount(z.n), "-", "-", "fewer quotations in the data", "", "", "", "", ""});
                continue;
            }
            if (z.times.empty()) {
                table.add({r.label, bench::fmtCount(z.n), "-", "-", "failed", "", "", "", "", ""});
                continue;
            }
            const double t = bench::median(z.times), per = t / double(z.n);
            if (firstPer == 0)
                firstPer = per;
            std::string marginal = "-", versus = "-";
            if (before) {
                std::vector<double> m;
                for (std::size_t i = 0; i < z.times.size() && i < before->times.size(); ++i)
                    m.push_back((z.times[i] - before->times[i]) / double(z.n - before->n));
                marginal = bench::fmtSeconds(bench::median(m));
                if (firstMarginal.empty())
                    firstMarginal = m;
                else
                    versus = bench::fmtRatios(bench::ratiosOf(m, firstMarginal));
            }
            table.add({r.label, bench::fmtCount(z.n), z.pages < 0 ? "?" : bench::fmtCount(z.pages),
                       bench::fmtMiB(long(z.bytes / 1024)), bench::fmtSeconds(t), bench::fmtSeconds(per),
                       bench::fmtRatio(per / firstPer), marginal, versus, bench::fmtMiB(z.rss)});
            before = &z;
        }
    }
    std::cout << table.str() << "\n"
              << "- data: `travo-batch init --scale " << scale << "` ("
              << (load.reused ? "reused" : bench::fmtSeconds(load.seconds)) << "); each run on a fresh copy\n"
              << "- N counts the quotations the command selects (criteria NroCotizacion 00000001..LAST, LAST the "
                 "N-th quotation of company 01, warehouse 01 in the status the command takes)\n"
              << "- wall time is the whole travo-batch process (sign-on, selection, report, PDF, status updates), "
                 "median of "
              << repeat << " (every report at every size in turn, the sizes' order reversed every other turn); per "
                 "quotation = wall time / N; marginal per quotation = the extra time over the N before divided by "
                 "the extra quotations (the fixed cost of sign-on and start taken out), the median of the turns'; "
                 "marginal vs the first step = a step's marginal cost against the first step's (between the two "
                 "smallest N) in the same turn; peak RSS is the largest ru_maxrss of the travo-batch process at that "
                 "size (its VmHWM, from wait4)\n\n";
    return allOk ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) { return bench::dispatch(argc, argv, "bench-reports", {}, parent); }
