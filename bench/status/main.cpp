// bench-status: `travo-batch status` (the quotations of company 01,
// warehouse 01 that the status query lists for "All", one line each)
// against the same lines printed from one hand-written statement streamed
// in a read transaction.
//
//   bench-status --engine sqlite|postgres [--work DIR] [--pg-url URL]
//                [--scale 60000,100000] [--repeat 5]
//
// Data: `travo-batch init --scale Q` (reused when a database of that scale
// was loaded already, e.g. by bench-lists). Both read the same database
// (status changes nothing); they run in turn, each in a process of its
// own, and their printed lines are compared by digest.

#include "common/Data.h"
#include "common/Databases.h"
#include "common/Harness.h"

#include "platform/date/Date.h"
#include "platform/db/Dates.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

// ISO "YYYY-MM-DD" as @d6. shows it; blank for no date.
std::string dmy(const std::string &iso)
{
    // Only the first ten characters are used, so "2024-03-07" and a longer text starting with it
    // both give "07.03.2024". The length test also keeps every substr below within range.
    if (iso.size() < 10)
        return {};
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

// Removes trailing blanks only; leading ones stay. The status tests below compare exact text, so a
// padded code has to pass through here first.
std::string clip(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Expects a clipped code. "3" picks names[2], "Evaluada"; an empty code is "Generada"; everything
// else, such as "6", "12" or a padded "1 ", falls through to "Recibida".
std::string words(const std::string &code)
{
    if (code.empty())
        return "Generada";
    static const char *const names[] = {"Impresa", "Respuesta", "Evaluada", "Adjudicada", "Con Orden"};
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '5')
        return names[code[0] - '1'];
    return "Recibida";
}

// The reference: one statement, streamed in a read transaction, its lines
// printed as the command prints them.
int reference(const bench::Options &o)
{
    std::string error;
    auto db = db::Connection::open(o.get("url"), &error);
    if (!db) {
        std::cerr << "bench-status: " << error << "\n";
        return 1;
    }
    // Declared before the cursor, so the cursor is destroyed first and the transaction after it,
    // while the connection is still there.
    db::ReadTransaction snapshot(*db);
    // The EXISTS leaves out quotations without a CTZI row. CNSCTZ in the ORDER BY settles equal
    // numbers: the digest depends on line order, so ties must not fall differently from run to
    // run.
    std::unique_ptr<db::Cursor> c =
        db->stream("SELECT NRO_CTZ, IDTERCERO, F_EMISION, F_RESPUESTA, VIA, STATUS, F_CIERRE FROM CTZ"
                   " WHERE COMPANIA = ? AND BODEGA = ? AND EXISTS (SELECT 1 FROM CTZI WHERE CTZI.CNSCTZ = CTZ.CNSCTZ)"
                   " ORDER BY NRO_CTZ, CNSCTZ",
                   2000, db::Connection::Outside::FetchWhole, {std::string("01"), std::string("01")});
    if (!snapshot.active() || !c) {
        std::cerr << "bench-status: " << db->error().message << "\n";
        return 1;
    }
    // "Vencida": printed ("1"), closed before today, no response date.
    const std::string today = db::isoFromDay(date::today());
    std::string out;
    while (c->next()) {
        // Dates in ISO form compare as text in date order. With today "2024-05-10", a closing date
        // of "2024-05-09" is overdue and "2024-05-10" itself is not. A null closing date is never
        // overdue.
        const std::string code = clip(c->text(5));
        const bool overdue = code == "1" && !c->isNull(6) && c->text(6).substr(0, 10) < today && c->isNull(3);
        out += clip(c->text(0)) + '\t' + clip(c->text(1)) + '\t' + dmy(c->text(2)) + '\t' + dmy(c->text(3)) + '\t' +
               clip(c->text(4)) + '\t' + code + '\t' + words(code) + (overdue ? "\tVencida" : "") + '\n';
        // Lines are gathered and written once they pass 65,536 bytes, so memory stays flat however
        // long the list is. What remains after the last row goes out below the loop.
        if (out.size() > (1 << 16)) {
            std::cout << out;
            out.clear();
        }
    }
    std::cout << out;
    // Rows may already have been printed when a read fails, so the error is looked at after the
    // loop; the exit code is what marks the output as incomplete.
    if (c->error()) {
        std::cerr << "bench-status: " << c->error().message << "\n";
        return 1;
    }
    return 0;
}

// The figures of one measured process. An empty digest means that no run has been taken yet, which
// parent() relies on when it compares a run with the one before.
struct Run {
    double seconds = 0;
    long rss = 0;
    long long lines = 0;
    std::string digest;
};

// Leaves r untouched when the process failed. The digest takes each line without its newline, so a
// missing newline at the very end makes no difference.
bool measure(const bench::ChildResult &c, Run &r)
{
    if (!c.ok())
        return false;
    bench::Fnv f;
    std::istringstream in(c.output);
    std::string line;
    r.lines = 0;
    while (std::getline(in, line)) {
        f.add(line);
        ++r.lines;
    }
    r.digest = f.hex();
    r.seconds = c.wallSeconds;
    r.rss = c.maxRssKb;
    return true;
}

// Loads or reuses one database per scale, then times both programs on it. Returns 2 when the
// databases cannot be opened, 1 when a load or run fails or any lines differ, and 0 otherwise.
int parent(const bench::Options &o)
{
    auto dbs = bench::openDatabases(o, "bench-status");
    if (!dbs)
        return 2;
    // At least one repetition, so that the medians and digests below have a run to work from.
    const int repeat = std::max(1, o.getInt("repeat", 5));
    std::cout << "## Status list, " << dbs->engineName() << "\n\nMachine: " << bench::machineLine() << "\n\n";
    bench::Table table({"list", "data set", "rows", "travo-batch status", "one streamed statement",
                        "ratio min / median / max", "peak RSS status / reference", "same lines"});
    std::vector<std::string> notes;
    bool allSame = true;
    for (const std::string &scaleText : o.list("scale", "60000,100000")) {
        const int scale = std::atoi(scaleText.c_str());
        const std::string big = "big_q" + std::to_string(scale);
        bench::LoadResult load = bench::prepareScaled(*dbs, big, scale);
        if (!load.ok) {
            std::cerr << "bench-status: " << load.error << "\n";
            return 1;
        }
        notes.push_back("`init --scale " + std::to_string(scale) + "`: " +
                        (load.reused ? "reused" : bench::fmtSeconds(load.seconds)));
        const std::string url = dbs->url(big);
        std::vector<double> batchTimes, refTimes;
        Run batch, ref;
        long batchRss = 0, refRss = 0;
        bool same = true;
        for (int rep = 0; rep < repeat; ++rep) {
            // A B, B A, ...: the ratio of a turn is its two runs'.
            for (int turn = 0; turn < 2; ++turn) {
                // Repetition 0 runs travo-batch first, repetition 1 the reference first. Each
                // repetition adds one time to both lists, so equal positions in batchTimes and
                // refTimes belong to the same repetition and can be divided.
                const bool first = (rep + turn) % 2 == 0;
                Run r;
                if (first) {
                    bench::ChildResult c = bench::runProgram(bench::binDir() + "/travo-batch",
                                                             {"--db", url, "--user", "ADMIN", "status"});
                    if (!measure(c, r)) {
                        std::cerr << "bench-status: travo-batch status failed (exit " << c.exitCode << ")\n"
                                  << c.output.substr(0, 2000) << "\n";
                        return 1;
                    }
                    batchTimes.push_back(r.seconds);
                    batchRss = std::max(batchRss, r.rss);
                    // Each run is compared with the previous one of its own kind; the first has
                    // none to match. Together with the check after the loop, this ties all runs to
                    // a single digest.
                    same = same && (batch.digest.empty() || batch.digest == r.digest);
                    batch = r;
                } else {
                    // Starts this same program again in its reference role, which main() maps to
                    // reference(). The child opens its own connection, hence the URL.
                    bench::ChildResult c = bench::runSelf({"--child", "reference", "--url", url});
                    if (!measure(c, r)) {
                        std::cerr << "bench-status: the reference failed (exit " << c.exitCode << ")\n";
                        return 1;
                    }
                    refTimes.push_back(r.seconds);
                    refRss = std::max(refRss, r.rss);
                    same = same && (ref.digest.empty() || ref.digest == r.digest);
                    ref = r;
                }
            }
        }
        same = same && batch.digest == ref.digest && batch.lines == ref.lines;
        // A mismatch does not stop the remaining scales: the row shows it and the exit status
        // reports it at the end.
        allSame = allSame && same;
        const double tb = bench::median(batchTimes), tr = bench::median(refTimes);
        table.add({"`status` (selection All, company 01, warehouse 01)",
                   "`init --scale " + bench::fmtCount(scale) + "`", bench::fmtCount(batch.lines),
                   bench::fmtSeconds(tb), bench::fmtSeconds(tr), bench::fmtRatios(bench::ratiosOf(batchTimes, refTimes)),
                   bench::fmtMiB(batchRss) + " / " + bench::fmtMiB(refRss), same ? "yes" : "**no**"});
    }
    std::cout << table.str() << "\n";
    for (const std::string &n : notes)
        std::cout << "- data: " << n << "\n";
    std::cout << "- travo-batch status: the whole process (sign-on, rights, the list in one read-only snapshot: the "
                 "quotations as one streamed statement, their suppliers read per batch), its lines on standard "
                 "output; median of "
              << repeat << "\n"
              << "- one streamed statement: a process of its own printing the same lines from one hand-written "
                 "SELECT with the same condition, streamed in a read transaction; median of "
              << repeat << ", the two in turn (A B, B A, ...); the ratio is min / median / max of the turns' "
                 "ratios\n"
              << "- same lines: digest of every printed line equal for both\n\n";
    return allSame ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::dispatch(argc, argv, "bench-status", {{"reference", reference}}, parent);
}
