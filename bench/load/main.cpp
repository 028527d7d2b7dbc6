// bench-load: many buyers at once on PostgreSQL. Each client is a thread
// running travo-batch, one process per step, over quotations of its own:
// answer (the response date and an item's offer), evaluation (to PDF),
// award, order generation and review (the assignment query); listers run
// `travo-batch status` beside them. The run lasts a bounded time; then the
// database is checked: every finished quotation keeps what its client
// stored (no lost update), no order number twice, no order without its
// items, as many orders as the generations reported, and every refusal
// was told (a crash, or a failure without a message, counts as a fault).
//
//   bench-load --pg-url URL [--pooler-url URL] [--clients 1,10,50]
//              [--seconds 60] [--scale 50000] [--work DIR] [--same-user]
//
// --pg-url names a database of the cluster for administration (default
// $TRAVO_TEST_PG_URL); --pooler-url, a connection string without dbname
// (TRAVO_TEST_PG_POOLER_URL of pg-test-cluster.sh pooler): every client
// count runs again through it. Data: `travo-batch init --scale Q`, copied
// fresh for every run; the quotations of company 01, warehouse 01 in
// status "1" or "2" are dealt to the clients in turn. Every client and
// lister signs on as a buyer of its own (COMPRADOR000, ... of the buyers'
// group, added to the copy); --same-user signs them all on as COMPRAS.
// --work holds the evaluation PDFs (each removed once written) and the
// children's trace and settings folders; without it a temporary folder is
// made and removed.

#include "common/Data.h"
#include "common/Databases.h"
#include "common/Harness.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn as the children's environment, so the variables parent sets with setenv
// reach every travo-batch process. Those calls come before the threads start, because changing the
// environment while other threads read it is a data race.
extern char **environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// exitCode keeps its -1 when no process ran at all, that is when the pipe or the spawn failed;
// output then holds the reason. step turns that into a fault such as "exit -1: cannot run ...".
struct Outcome {
    int exitCode = -1;   // 128 + signal when killed by one
    std::string output;  // standard output and error together
    double seconds = 0;
};

// One travo-batch process. The pipe is close-on-exec, so the children the
// other threads start at the same time do not hold it open.
Outcome runBatch(const std::vector<std::string> &args)
{
    static const std::string path = bench::binDir() + "/travo-batch";
    Outcome r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.output = "pipe failed";
        return r;
    }
    // argv holds pointers into the strings of this vector, so it must be complete before the
    // pointers are taken and stay unchanged until posix_spawn has returned. The first entry is the
    // program's own path, as argv[0].
    std::vector<std::string> all{path};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard input is /dev/null, so a child that tries to read gets end of file at once instead
    // of waiting on the terminal of the bench.
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps descriptors 1 and 2
    // while both original pipe ends close at its exec. Sharing one pipe keeps the two streams in
    // the order they were written.
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDERR_FILENO);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up its own write end before it reads: while that end stays open, read
    // would never report end of file and the loop below would hang after the child's exit.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        r.output = "cannot run " + path;
        return r;
    }
    char buf[16384];
    // The pipe is drained before waitpid. Waiting first could deadlock, since a child whose output
    // fills the pipe blocks in write and never exits. The loop ends at end of file or at an error
    // other than an interrupted call.
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        r.output.append(buf, std::size_t(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The time covers the spawn, the child's whole life and its collection by waitpid, so program
    // start and sign-on count in it, not just the work on the database.
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A child killed by SIGKILL (9) gives 137, which step recognises as 128 or more and turns back
    // into signal 9.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return r;
}

// The values index kStepNames and the times arrays of ClientLog and RunResult, so a new step goes
// before StepCount and needs its name at the same place in kStepNames.
enum Step { Answer, Evaluate, Award, Generate, Review, Status, StepCount };
const char *const kStepNames[StepCount] = {"answer", "evaluate", "award", "generate-orders", "review (assignments)",
                                           "status (listers)"};

// What a finished quotation should hold.
struct Done {
    std::string number;
    std::string date;   // DD.MM.AAAA given to answer
    double qty = 0;
    double price = 0;
};

// Each thread writes to one ClientLog of its own, so there is no lock; runOnce reads the logs only
// after joining the threads.
struct ClientLog {
    std::string user;                       // who the client signs on as
    std::vector<double> times[StepCount];   // each step until it succeeded, refusals and waits included
    std::vector<Done> done;
    long long refusals = 0;                 // told "en uso por otro proceso"; the step is tried again
    long long ordersReported = 0;           // the "N órdenes" generate-orders printed
    std::vector<std::string> faults;        // a crash, an untold failure, another refusal
};

// This matches the wording of travo-batch's message. If that text changes, refusals are no longer
// retried and step records them as faults.
bool busy(const std::string &out) { return out.find("en uso por otro proceso") != std::string::npos; }

// "N órdenes, ..." ("1 orden, ...") from generate-orders' result line; -1
// when missing.
long long reportedOrders(const std::string &out)
{
    // The plural is looked for first, then the singular. The number is what stands between the
    // start of that line and the match: in a line "3 órdenes, ..." the text taken is "3", and
    // lines printed before it do not matter.
    auto at = out.find(" órdenes, ");
    if (at == std::string::npos)
        at = out.find(" orden, ");
    if (at == std::string::npos)
        return -1;
    auto from = out.rfind('\n', at);
    from = from == std::string::npos ? 0 : from + 1;
    return std::atoll(out.substr(from, at - from).c_str());
}

// Shared read-only by all client and lister threads of a run. The url may lead through the pooler,
// while sampler and check use connections of their own.
struct RunSetup {
    std::string url;
    std::string pdfDir;
    Clock::time_point deadline;
};

// One step, tried again while it is refused as busy, until it succeeds or
// the time is over. False when it did not succeed.
bool step(const RunSetup &s, ClientLog &log, Step which, const std::vector<std::string> &args, Outcome *last = nullptr)
{
    std::vector<std::string> all{"--db", s.url, "--user", log.user};
    all.insert(all.end(), args.begin(), args.end());
    // Taken once, outside the loop, so the time stored on success includes the refused attempts
    // and the sleeps between them.
    const auto start = Clock::now();
    for (int attempt = 0;; ++attempt) {
        Outcome o = runBatch(all);
        if (o.exitCode == 0) {
            log.times[which].push_back(std::chrono::duration<double>(Clock::now() - start).count());
            if (last)
                *last = std::move(o);
            return true;
        }
        // Only the text for a fault message is shortened and trimmed; the test for a busy refusal
        // below reads the full output, so a long message cannot hide the refusal.
        std::string text = o.output.substr(0, 400);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        // Both signs are needed: exit code 1 and the busy text. Any other failure falls through to
        // the faults and ends the step without another try.
        if (o.exitCode == 1 && busy(o.output)) {
            ++log.refusals;
            // Checked only after a refusal, so a step under way at the deadline may still finish
            // and count. Giving up here returns false but leaves no fault, since the refusal was
            // told.
            if (Clock::now() >= s.deadline)
                return false;
            // The wait grows with each refusal from 5 ms to 10, 15 and so on, up to 55 ms from the
            // eleventh on, which keeps waiting clients from hammering the server with new
            // processes.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + 5 * std::min(attempt, 10)));
            continue;
        }
        if (o.exitCode >= 128)
            log.faults.push_back(std::string(kStepNames[which]) + ": killed by signal " +
                                 std::to_string(o.exitCode - 128) + ": " + text);
        else if (text.empty())
            log.faults.push_back(std::string(kStepNames[which]) + ": exit " + std::to_string(o.exitCode) +
                                 " without a message");
        else
            log.faults.push_back(std::string(kStepNames[which]) + ": exit " + std::to_string(o.exitCode) + ": " + text);
        return false;
    }
}

// Takes the client's quotations one after another through the whole cycle. A step that does not
// succeed ends the client for the rest of the run, and the quotation it was on is not added to
// done, so check never expects anything of a half-finished one.
void client(const RunSetup &s, int index, const std::vector<std::string> &mine, ClientLog &log)
{
    int k = 0;
    for (const std::string &q : mine) {
        // The deadline only stops new quotations. One already begun goes on to its last step
        // unless a busy refusal comes after the deadline, so a run can last longer than asked.
        if (Clock::now() >= s.deadline)
            return;
        ++k;
        Done d;
        d.number = q;
        char date[16];
        // The values differ by client and by quotation, so that check can tell a mixed-up or
        // overwritten answer. Client 3 at its second quotation (k = 2) sends 03.04.2025, quantity
        // 1 + 17 = 18 and price 4002.25. Days stay within 1 to 28, which every month has.
        std::snprintf(date, sizeof date, "%02d.%02d.2025", 1 + k % 28, 1 + index % 12);
        d.date = date;
        d.qty = 1 + (k * 7 + index) % 97;
        // The quarter is exact in binary and in the two decimals printed below, so the price the
        // child is given is the very number kept in Done for the comparison.
        d.price = 1000 + index * 1000 + k + 0.25;
        char qty[32], price[32];
        std::snprintf(qty, sizeof qty, "%g", d.qty);
        std::snprintf(price, sizeof price, "%.2f", d.price);
        const std::string range = "NroCotizacion=" + q + ".." + q;
        // One file name per client, used again for each quotation; --overwrite allows for a file
        // left behind, and clients never write to the same PDF.
        const std::string pdf = s.pdfDir + "/c" + std::to_string(index) + ".pdf";
        Outcome generated;
        const auto answerStart = Clock::now();
        // The answer is two commands (the header's date, an item's offer); its time is theirs together.
        if (!step(s, log, Answer, {"answer", q, "--response-date", d.date}) ||
            !step(s, log, Answer, {"answer", q, "--item", "0001", "--qty", qty, "--price", price}))
            return;
        // Both successful commands pushed a time of their own. The second is removed and the first
        // replaced by the time from answerStart, which leaves one entry per quotation.
        log.times[Answer].pop_back();
        log.times[Answer].back() = std::chrono::duration<double>(Clock::now() - answerStart).count();
        if (!step(s, log, Evaluate, {"evaluate", "--from", q, "--to", q, "--pdf", pdf, "--overwrite"}))
            return;
        std::error_code ec;
        fs::remove(pdf, ec);
        if (!step(s, log, Award, {"award", q}) ||
            !step(s, log, Generate, {"generate-orders", "--criteria", range}, &generated))
            return;
        // The count is compared in parent with the orders really stored, so a missing or zero
        // count is a fault by itself. Even then the client goes on to the review.
        const long long n = reportedOrders(generated.output);
        if (n < 1)
            log.faults.push_back("generate-orders " + q + ": no order reported: " + generated.output.substr(0, 300));
        else
            log.ordersReported += n;
        if (!step(s, log, Review, {"assignments", q}))
            return;
        // Reached only when all steps succeeded. Only these quotations are checked and counted as
        // finished.
        log.done.push_back(d);
    }
}

// Runs status without a pause until the deadline, as a steady reading load beside the writers. A
// failed status ends this lister for the rest of the run.
void lister(const RunSetup &s, ClientLog &log)
{
    while (Clock::now() < s.deadline)
        if (!step(s, log, Status, {"status"}))
            return;
}

// Nearest rank: the smallest stored value that at least the share p of the values does not exceed.
// With 10 values, p 0.5 takes the 5th and p 0.99 the 10th, the largest. The vector comes by value
// because sorting must not reorder the caller's. An empty one gives 0, which the target test in
// parent takes as no measurement.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    std::size_t rank = std::size_t(std::ceil(p * double(v.size())));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// A non-empty error means the checks could not be completed and the other fields must not be
// relied on; runOnce then returns false and parent stops.
struct Checks {
    long long lost = 0;            // finished quotations not holding what their client stored
    long long duplicates = 0;      // order numbers stored twice
    long long emptyOrders = 0;     // orders without items
    long long orders = 0;          // orders in the database after the run
    std::vector<std::string> lostSamples;
    std::string error;
};

// Reads the run's database after all clients have ended, over the address from Databases and not
// the run's route, so a pooler plays no part in the checks. ordersBefore is the number of orders
// the copy held at the start.
Checks check(bench::Databases &dbs, const std::string &name, const std::vector<Done> &done, long long ordersBefore)
{
    Checks c;
    std::string error;
    auto db = db::Connection::open(dbs.url(name), &error);
    if (!db) {
        c.error = error;
        return c;
    }
    // Runs a query that yields a single number. A failure leaves its text in c.error and gives -1;
    // the remaining counts are still tried, and the error makes the whole result invalid.
    auto one = [&](const std::string &sql) -> long long {
        auto cur = db->query(sql);
        if (!cur || !cur->next()) {
            c.error = sql + ": " + db->error().message;
            return -1;
        }
        return cur->integer(0);
    };
    // Counts the numbers that occur more than once, not the surplus rows: a number stored three
    // times adds 1. The same number in another company or warehouse is no duplicate. Orders
    // already in the copied data are included here and in the next count.
    c.duplicates = one("SELECT COUNT(*) FROM (SELECT COMPANIA, BODEGA, NRO_OC FROM OCP GROUP BY COMPANIA, BODEGA, NRO_OC"
                       " HAVING COUNT(*) > 1) d");
    c.emptyOrders = one("SELECT COUNT(*) FROM OCP WHERE NOT EXISTS (SELECT 1 FROM OCPI WHERE OCPI.CNSOCP = OCP.CNSOCP)");
    c.orders = one("SELECT COUNT(*) FROM OCP") - ordersBefore;
    for (const Done &d : done) {
        // One row holds all that the client's steps should have left: quotation status, response
        // date, offer and award of item 0001, and how many order lines were made from that item at
        // the offered price.
        auto cur = db->query("SELECT CTZ.STATUS, CTZ.F_RESPUESTA, CTZI.Q_OFRECIDA, CTZI.PCIO_UNT_OFR, CTZI.ADJUDICADO,"
                             " (SELECT COUNT(*) FROM OCPI WHERE OCPI.CNSCTZ = CTZI.CNSCTZ AND OCPI.ITEM_CTZ = CTZI.ITEM_CTZ"
                             " AND OCPI.PCIO_UNT = CTZI.PCIO_UNT_OFR)"
                             " FROM CTZ JOIN CTZI ON CTZI.CNSCTZ = CTZ.CNSCTZ"
                             " WHERE CTZ.COMPANIA = '01' AND CTZ.BODEGA = '01' AND CTZ.NRO_CTZ = ? AND CTZI.ITEM_CTZ = '0001'",
                             {d.number});
        if (!cur) {
            c.error = db->error().message;
            return c;
        }
        std::string why;
        if (!cur->next()) {
            why = "gone";
        } else {
            // The date comes back as year-month-day and is turned round to the form given to
            // answer: "2025-04-03" becomes "03.04.2025". A shorter text, such as an empty one, is
            // kept as it is and shows up as a difference.
            const std::string iso = cur->text(1);
            const std::string dmy =
                iso.size() >= 10 ? iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4) : iso;
            if (cur->text(0) != "5")
                why += " status " + cur->text(0);
            if (dmy != d.date)
                why += " response date " + dmy + " for " + d.date;
            // Compared with a small tolerance, because the values pass through text and the
            // database's number type before they return as doubles.
            if (std::abs(cur->real(2) - d.qty) > 1e-9 || std::abs(cur->real(3) - d.price) > 1e-6)
                why += " offer " + cur->text(2) + " at " + cur->text(3);
            if (cur->text(4) != "5")
                why += " item awarded " + cur->text(4);
            // Exactly one line is right: 0 means that no order took the item at this price, 2 that
            // the item was ordered twice.
            if (cur->integer(5) != 1)
                why += " " + std::to_string(cur->integer(5)) + " order lines";
        }
        // A quotation counts once however many differences it has; why gathers them all for the
        // sample line, of which at most five are kept.
        if (!why.empty()) {
            ++c.lost;
            if (c.lostSamples.size() < 5)
                c.lostSamples.push_back(d.number + ":" + why);
        }
    }
    return c;
}

// Filled from two sides: sampler writes the server figures while the run lasts, and runOnce writes
// the rest only after sampler's thread has been joined, so the two never touch it at the same
// time.
struct RunResult {
    std::string route;
    int clients = 0;
    int listers = 0;
    double seconds = 0;
    long long finished = 0;
    long long refusals = 0;
    long long ordersReported = 0;
    std::vector<double> times[StepCount];
    std::vector<std::string> faults;
    Checks checks;
    bool ranOut = false;
    // The server seen every 100 ms: the run's backends, those active and
    // those waiting for a lock (of them, advisory ones).
    long samples = 0;
    // Sums over all samples, not means; parent divides them by samples when it prints. turnWaits
    // comes from pg_locks, the others from pg_stat_activity.
    double backends = 0, active = 0, idleInTransaction = 0, lockWaits = 0, advisoryWaits = 0, turnWaits = 0;
    long maxLockWaits = 0;
    double childCpu = 0;   // user + system seconds of the travo-batch processes
    std::string load;      // load average at the end
};

// Samples pg_stat_activity for the database until stop is set.
void sampler(const std::string &adminUrl, const std::string &name, const std::atomic<bool> &stop, RunResult &out)
{
    std::string error;
    auto db = db::Connection::open(adminUrl, &error);
    if (!db)
        return;
    while (!stop) {
        // The orders' turn (Connection::takeTurn) is the advisory lock of
        // class 29811: its waits are counted apart.
        auto c = db->query("SELECT COUNT(*), COUNT(*) FILTER (WHERE state = 'active'),"
                           " COUNT(*) FILTER (WHERE state = 'idle in transaction'),"
                           " COUNT(*) FILTER (WHERE wait_event_type = 'Lock'),"
                           " COUNT(*) FILTER (WHERE wait_event_type = 'Lock' AND wait_event = 'advisory'),"
                           " (SELECT COUNT(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database"
                           "  WHERE d.datname = ? AND l.locktype = 'advisory' AND NOT l.granted"
                           "  AND l.classid = 29811)"
                           " FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()",
                           {name, name});
        // A sample whose query fails is left out and not counted, so it does not pull the means
        // down.
        if (c && c->next()) {
            ++out.samples;
            out.backends += double(c->integer(0));
            out.active += double(c->integer(1));
            out.idleInTransaction += double(c->integer(2));
            out.lockWaits += double(c->integer(3));
            out.advisoryWaits += double(c->integer(4));
            out.turnWaits += double(c->integer(5));
            out.maxLockWaits = std::max<long>(out.maxLockWaits, long(c->integer(3)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The system counts only children that have ended and been waited for, and adds them up over the
// life of the bench. runOnce therefore takes the difference of two readings, the second after all
// threads have joined.
double childCpuSeconds()
{
    struct rusage ru {};
    getrusage(RUSAGE_CHILDREN, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// Must give the same names as the INSERT in runOnce builds with LPAD: number 7 is COMPRADOR007 in
// both.
std::string buyer(int i)
{
    char b[32];
    std::snprintf(b, sizeof b, "COMPRADOR%03d", i);
    return b;
}

// One complete run: copy the base, deal out the quotations, let the threads work until the
// deadline, gather the logs, check and drop the copy. It returns false when the setup or the
// checks could not be carried out; lost updates or faults still return true and are judged in
// parent.
bool runOnce(bench::Databases &dbs, const std::string &adminUrl, const std::string &base, const std::string &name,
             const std::string &url, const std::string &route, int clients, double seconds, const std::string &pdfDir,
             bool sameUser, RunResult &out)
{
    if (!dbs.copy(base, name)) {
        std::cerr << "bench-load: " << dbs.error() << "\n";
        return false;
    }
    // One list of quotations per client. Dealing by i % clients keeps the lists apart and their
    // lengths within one of each other: with 10 clients, the first gets rows 0, 10, 20 and so on.
    // No two clients write to the same quotation, so a difference found later cannot be another
    // client's rightful change.
    std::vector<std::vector<std::string>> mine(static_cast<std::size_t>(clients));
    long long ordersBefore = 0;
    {
        std::string error;
        auto db = db::Connection::open(dbs.url(name), &error);
        auto cur = db ? db->query("SELECT NRO_CTZ FROM CTZ WHERE COMPANIA = '01' AND BODEGA = '01'"
                                  " AND STATUS IN ('1', '2') ORDER BY NRO_CTZ")
                      : nullptr;
        if (!cur) {
            std::cerr << "bench-load: " << (db ? db->error().message : error) << "\n";
            return false;
        }
        for (std::size_t i = 0; cur->next(); ++i)
            mine[i % mine.size()].push_back(cur->text(0));
        // A user of the buyers' group for every client and lister, as the
        // loaded buyer is.
        if (!sameUser && !db->exec("INSERT INTO ZUSR (USUARIO, NOMBRE, GRUPO, CLAVE, ADMIN, ACTIVO)"
                                   " SELECT 'COMPRADOR' || LPAD(n::text, 3, '0'), 'Comprador ' || n, GRUPO, CLAVE, ADMIN, ACTIVO"
                                   " FROM ZUSR, generate_series(0, ?) AS n WHERE USUARIO = 'COMPRAS'",
                                   {int64_t(clients + std::max(1, clients / 10) - 1)})) {
            std::cerr << "bench-load: " << db->error().message << "\n";
            return false;
        }
        auto n = db->query("SELECT COUNT(*) FROM OCP");
        ordersBefore = n && n->next() ? n->integer(0) : 0;
    }
    RunSetup s;
    s.url = url;
    s.pdfDir = pdfDir;
    const int listers = std::max(1, clients / 10);
    // Clients take the first places and listers the rest, which also gives the buyer numbers: with
    // 50 clients and 5 listers, COMPRADOR050 to COMPRADOR054 are listers. The vector keeps its
    // size from here on, because the threads hold references into it.
    std::vector<ClientLog> logs(std::size_t(clients + listers));
    for (std::size_t i = 0; i < logs.size(); ++i)
        logs[i].user = sameUser ? std::string("COMPRAS") : buyer(int(i));
    const double cpuBefore = childCpuSeconds();
    const auto start = Clock::now();
    s.deadline = start + std::chrono::milliseconds(long(seconds * 1000));
    {
        // stop is set only once all clients and listers have ended, so sampling also covers work
        // that runs past the deadline. The block keeps stop alive until watch has been joined.
        std::atomic<bool> stop{false};
        std::thread watch(sampler, std::cref(adminUrl), std::cref(name), std::cref(stop), std::ref(out));
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back(client, std::cref(s), i, std::cref(mine[std::size_t(i)]), std::ref(logs[std::size_t(i)]));
        for (int i = 0; i < listers; ++i)
            threads.emplace_back(lister, std::cref(s), std::ref(logs[std::size_t(clients + i)]));
        for (std::thread &t : threads)
            t.join();
        stop = true;
        watch.join();
    }
    out.childCpu = childCpuSeconds() - cpuBefore;
    {
        std::ifstream f("/proc/loadavg");
        std::string one;
        f >> one;
        out.load = one;
    }
    out.route = route;
    out.clients = clients;
    out.listers = listers;
    // The time really taken, not the one asked for, because steps begun before the deadline may
    // end after it; the rates in the tables divide by this.
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<Done> done;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        ClientLog &l = logs[i];
        for (int k = 0; k < StepCount; ++k)
            out.times[k].insert(out.times[k].end(), l.times[k].begin(), l.times[k].end());
        done.insert(done.end(), l.done.begin(), l.done.end());
        out.refusals += l.refusals;
        out.ordersReported += l.ordersReported;
        out.faults.insert(out.faults.end(), l.faults.begin(), l.faults.end());
        // A client that finished all it was dealt had nothing left to do, so the rate may be held
        // down by the data and not by the server. The table marks such a run "(ran out)".
        if (i < std::size_t(clients) && l.done.size() == mine[i].size())
            out.ranOut = true;
    }
    out.finished = (long long)done.size();
    out.checks = check(dbs, name, done, ordersBefore);
    // The next run copies the base to this same name, so the copy has to go first.
    dbs.drop(name);
    return out.checks.error.empty();
}

// Takes seconds, gives milliseconds: 0.0834 becomes "83.4" and 0.25 becomes "250", the decimal
// being kept only below 100 ms.
std::string ms(double s)
{
    char b[32];
    std::snprintf(b, sizeof b, s < 0.1 ? "%.1f" : "%.0f", s * 1000);
    return b;
}

// Returns 0 only when every run passed its checks, 1 when a check or a run failed, and 2 when the
// databases cannot be set up. A missed target for the step times is printed but does not change
// the exit code.
int parent(const bench::Options &o)
{
    std::string pgUrl = o.get("pg-url");
    if (pgUrl.empty() && std::getenv("TRAVO_TEST_PG_URL"))
        pgUrl = std::getenv("TRAVO_TEST_PG_URL");
    std::string error;
    auto dbs = bench::Databases::make("postgres", "", pgUrl, &error);
    if (!dbs) {
        std::cerr << "bench-load: " << error << "\n";
        return 2;
    }
    const std::string poolerUrl = o.get("pooler-url");
    std::vector<int> counts;
    // A count that is zero, negative or not a number becomes 1, since runOnce deals the quotations
    // by the remainder of a division by it.
    for (const std::string &c : o.list("clients", "1,10,50"))
        counts.push_back(std::max(1, std::atoi(c.c_str())));
    const double seconds = std::max(1, o.getInt("seconds", 60));
    const int scale = o.getInt("scale", 50000);
    const bool sameUser = o.has("same-user");

    fs::path work;
    bool ownWork = false;
    if (o.has("work")) {
        // A subfolder, so that the cleanup below never touches the folder the user named.
        work = fs::path(o.get("work")) / "load";
    } else {
        char tmpl[] = "/tmp/travo-bench-load.XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::cerr << "bench-load: cannot make a temporary folder\n";
            return 1;
        }
        work = tmpl;
        ownWork = true;
    }
    std::error_code ec;
    fs::create_directories(work, ec);
    // Runs on every way out of parent. A temporary folder goes with all its contents; under --work
    // only an empty folder is removed, so the children's files stay there to be read.
    struct Cleanup {
        fs::path dir;
        bool own;
        ~Cleanup()
        {
            std::error_code e;
            if (own)
                fs::remove_all(dir, e);
            else
                fs::remove(dir, e);
        }
    } cleanup{work, ownWork};
    // The children's trace files, saved settings and runtime folder stay
    // in the work folder.
    for (const char *name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
        const fs::path dir = work / name;
        fs::create_directories(dir, ec);
        // The XDG base directory specification asks for a runtime folder that only its owner can
        // enter, which is mode 0700.
        fs::permissions(dir, fs::perms::owner_all, ec);
        setenv(name, dir.c_str(), 1);
    }
    // Lets Qt run without a display. The last argument 0 keeps a value the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    std::cout << "## Many clients at once, PostgreSQL\n\nMachine: " << bench::machineLine() << "\n\n";
    // Names of this run's own, dropped at the end, so that runs on one
    // cluster never meet.
    const std::string tag = std::to_string(getpid());
    const std::string base = "load_q" + std::to_string(scale) + "_" + tag, run = "load_run_" + tag;
    // Also covers the early returns, where runOnce may have left its copy behind. It is declared
    // after dbs and cleanup and so destroyed before them: the databases are dropped while dbs
    // still exists.
    struct Drop {
        bench::Databases &dbs;
        std::string base, run;
        ~Drop()
        {
            dbs.drop(run);
            dbs.drop(base);
        }
    } drop{*dbs, base, run};
    bench::LoadResult load = bench::prepareScaled(*dbs, base, scale);
    if (!load.ok) {
        std::cerr << "bench-load: " << load.error << "\n";
        return 1;
    }
    struct Route {
        std::string name;
        std::string url;
    };
    // Every route leads to the same database name, which runOnce creates anew each time. The
    // pooler's address must be in key=value form, because dbname is simply appended to it.
    std::vector<Route> routes{{"direct", dbs->url(run)}};
    if (!poolerUrl.empty())
        routes.push_back({"pgbouncer", poolerUrl + " dbname=" + run});

    std::vector<RunResult> results;
    for (const Route &r : routes)
        for (int n : counts) {
            RunResult res;
            const bool ok = runOnce(*dbs, pgUrl, base, run, r.url, r.name, n, seconds, work.string(), sameUser, res);
            // Stored before ok is tested, so that the message below can read the error from
            // results.back(). One failed run ends the bench, and no tables are printed.
            results.push_back(std::move(res));
            if (!ok) {
                std::cerr << "bench-load: the checks failed: " << results.back().checks.error << "\n";
                return 1;
            }
        }

    std::vector<std::string> headers{"route", "clients + listers", "quotations / min", "refusals told", "faults"};
    for (int k = 0; k < StepCount; ++k)
        headers.push_back(std::string(kStepNames[k]) + " p50 / p99 ms");
    bench::Table table(headers);
    for (const RunResult &r : results) {
        // The rate is scaled to a minute by the real length of the run: 300 quotations in 62 s
        // give 290.
        std::vector<std::string> row{r.route, std::to_string(r.clients) + " + " + std::to_string(r.listers),
                                     bench::fmtCount((long long)std::llround(double(r.finished) * 60 / r.seconds)) +
                                         (r.ranOut ? " (ran out)" : ""),
                                     bench::fmtCount(r.refusals), r.faults.empty() ? "0" : "**" + std::to_string(r.faults.size()) + "**"};
        for (int k = 0; k < StepCount; ++k)
            row.push_back(r.times[k].empty() ? "-"
                                             : ms(percentile(r.times[k], 0.5)) + " / " + ms(percentile(r.times[k], 0.99)));
        table.add(row);
    }
    std::cout << table.str() << "\n";

    bench::Table checks({"route", "clients", "quotations finished", "lost updates", "duplicate order numbers",
                         "orders without items", "orders stored / reported"});
    bool clean = true;
    for (const RunResult &r : results) {
        const Checks &c = r.checks;
        const bool same = c.orders == r.ordersReported;
        // A run that finished nothing fails, since its zero errors would prove nothing. The result
        // gathers all runs, so a single bad one decides the exit code.
        clean = clean && r.finished > 0 && c.lost == 0 && c.duplicates == 0 && c.emptyOrders == 0 && same &&
                r.faults.empty();
        checks.add({r.route, std::to_string(r.clients), bench::fmtCount(r.finished), std::to_string(c.lost),
                    std::to_string(c.duplicates), std::to_string(c.emptyOrders),
                    bench::fmtCount(c.orders) + " / " + bench::fmtCount(r.ordersReported) + (same ? "" : " **differ**")});
    }
    std::cout << checks.str() << "\n";

    bench::Table server({"route", "clients", "backends (mean)", "active (mean)", "idle in transaction (mean)",
                         "waiting for a lock (mean / most)", "of them advisory (mean)",
                         "of them the orders' turn (mean)", "travo-batch CPU, cores", "CPU ms per quotation",
                         "load average at the end"});
    for (const RunResult &r : results) {
        // At least 1, so that a run without samples shows zeros instead of dividing by zero.
        const double n = double(std::max(1L, r.samples));
        char b[7][32];
        std::snprintf(b[0], sizeof b[0], "%.1f", r.backends / n);
        std::snprintf(b[1], sizeof b[1], "%.1f", r.active / n);
        std::snprintf(b[2], sizeof b[2], "%.1f", r.idleInTransaction / n);
        std::snprintf(b[3], sizeof b[3], "%.2f / %ld", r.lockWaits / n, r.maxLockWaits);
        std::snprintf(b[4], sizeof b[4], "%.2f", r.advisoryWaits / n);
        std::snprintf(b[5], sizeof b[5], "%.2f", r.turnWaits / n);
        // CPU seconds per second of the run: 120 CPU seconds over 60 s are 2.0 cores. The listers'
        // processes are included, here and in the time per quotation.
        std::snprintf(b[6], sizeof b[6], "%.1f", r.childCpu / r.seconds);
        server.add({r.route, std::to_string(r.clients), b[0], b[1], b[2], b[3], b[4], b[5], b[6],
                    r.finished ? ms(r.childCpu / double(r.finished)) : "-", r.load});
    }
    std::cout << server.str() << "\n";
    for (const RunResult &r : results) {
        for (const std::string &s : r.checks.lostSamples)
            std::cout << "- " << r.route << ", " << r.clients << " clients, not as stored: " << s << "\n";
        for (std::size_t i = 0; i < r.faults.size() && i < 5; ++i)
            std::cout << "- " << r.route << ", " << r.clients << " clients, fault: " << r.faults[i] << "\n";
    }

    // The target: at the most clients (through the pooler when it ran), no
    // step's p99 above 5 times its median at one client on the same route.
    const RunResult *single = nullptr, *most = nullptr;
    // The pooler's route is added last, so it is chosen when present and the direct one otherwise.
    const std::string route = routes.back().name;
    for (const RunResult &r : results)
        if (r.route == route) {
            // The baseline is the smallest client count given, which is one client only if the
            // list has a 1. Strict comparisons keep the first of equal counts, so with a single
            // distinct count both pointers meet and no target line is printed.
            if (!single || r.clients < single->clients)
                single = &r;
            if (!most || r.clients > most->clients)
                most = &r;
        }
    std::cout << "\n- data: `travo-batch init --scale " << scale << "` ("
              << bench::fmtSeconds(load.seconds)
              << "), copied fresh for every run; each client's quotations are its own (status \"1\" or \"2\", dealt in "
                 "turn)\n"
              << "- every client and lister is a thread starting one travo-batch process per command, "
              << (sameUser ? "all signed on as COMPRAS" : "each signed on as a buyer of its own")
              << "; the answer is two commands (the response date, an offer for item 0001), the evaluation writes a PDF, "
                 "the review is `assignments`, the listers run `status` over the whole data set\n"
              << "- each run lasts " << seconds
              << " s; a step's time runs from its first try until it succeeds: a refusal told as busy (\"en uso por "
                 "otro proceso\") is tried again after a short wait, its waits counted in the step\n";
    if (single && most && single != most) {
        std::string over;
        for (int k = 0; k < StepCount; ++k) {
            const double base1 = percentile(single->times[k], 0.5), p99 = percentile(most->times[k], 0.99);
            // A step without times at the smallest count has a median of 0 and is passed over.
            // With a median of 40 ms the limit is 200 ms, so a p99 of 260 ms is listed as over, at
            // a ratio of 6.5.
            if (base1 > 0 && p99 > 5 * base1)
                over += std::string(over.empty() ? "" : ", ") + kStepNames[k] + " " + ms(p99) + " ms against " +
                        ms(base1) + " ms (" + bench::fmtRatio(p99 / base1) + ")";
        }
        std::cout << "- target (" << route << ", " << most->clients << " clients: every step's p99 at most 5x its median at "
                  << single->clients << " client, nothing lost or duplicated): "
                  << (over.empty() && clean ? "**met**" : "**not met**") << (over.empty() ? "" : "; over: " + over)
                  << (clean ? "" : "; the checks found faults") << "\n";
    }
    std::cout << "\n";
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) { return bench::dispatch(argc, argv, "bench-load", {}, parent); }
