/*
 * Keeps one run's trace as an append-only text file held under an advisory lock, so that two runs
 * on the same path do not mix their lines. reset() picks a free name, creates the file and locks
 * it; add() writes line by line through that descriptor, and showOrClear() either starts an empty
 * file or hands the text to the user. The path is tested before each opening for writing, and
 * failures come back as false with their text in error_. While discarding, only a byte count
 * moves.
 */
#include "travo/data/TraceFile.h"

#include "host/session/Session.h"
#include "platform/text/Text.h"
#include "platform/ui/Seams.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace travo {

namespace {

// Letters, digits, '-' and '_' of a name, for a file name.
std::string fileNamePart(std::string_view s)
{
    std::string out;
    for (char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += c;
    // Dropped characters can leave nothing, hence the "x"; otherwise "ana.b/1" gives "anab1", cut
    // at 40 bytes.
    return out.empty() ? std::string("x") : out.substr(0, 40);
}

std::string hex64(uint64_t v)
{
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the last digit back, four bits at a time. Leading zeros stay, so the width is
    // fixed at 16: 255 gives fourteen zeros and "ff".
    for (int i = 15; i >= 0; --i, v >>= 4)
        out[std::size_t(i)] = digits[v & 15];
    return out;
}

// FNV-1a: a stable short name for a database.
uint64_t fnv1a(std::string_view s)
{
    uint64_t h = 1469598103934665603ull;
    // Unsigned bytes, so that one above 127 is not sign-extended into the upper bits of h.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Whether a run holds the trace at path: each run keeps its file locked
// while it has it open.
bool heldByAnotherRun(const fs::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused with EWOULDBLOCK while another descriptor holds the exclusive one.
    // If it is granted, closing the probe gives it back.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// RRU.txt, RRU-2.txt, RRU-3.txt...: the name a run takes when the ones
// before are held by runs going on beside it.
fs::path numbered(const fs::path &path, int n)
{
    if (n <= 1)
        return path;
    fs::path p = path;
    p.replace_filename(path.stem().string() + "-" + std::to_string(n) + path.extension().string());
    return p;
}

constexpr int kMaxRunsBeside = 100;

} // namespace

TraceFile::TraceFile(fs::path path) : path_(std::move(path)) {}

TraceFile::~TraceFile() { close(); }

fs::path TraceFile::defaultPath(std::string_view user, std::string_view database)
{
    // An explicit path is used as it stands and no folder is made for it; an empty variable counts
    // as unset.
    if (const char *p = std::getenv("TRAVO_RRU"); p && *p)
        return p;
    fs::path dir;
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state)
        dir = fs::path(state) / "travo";
    else if (const char *home = std::getenv("HOME"); home && *home)
        dir = fs::path(home) / ".local" / "state" / "travo";
    else
        return {};
    // The program's own folder: made for the owner only when missing.
    std::error_code ec;
    // Errors are not reported here: if the folder cannot be made, the path is still answered and
    // check() finds the folder absent.
    if (!fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        ::chmod(dir.c_str(), 0700);
    }
    return dir / ("RRU-" + fileNamePart(text::clip(user)) + "-" + hex64(fnv1a(database)).substr(0, 12) + ".txt");
}

fs::path TraceFile::defaultPath(host::Session &session)
{
    return defaultPath(session.GLO.USUARIO.clipped(), session.db().identity());
}

bool TraceFile::exists() const
{
    struct stat st;
    return ::lstat(path_.c_str(), &st) == 0;
}

bool TraceFile::fail(const std::string &what)
{
    // Answers false so that callers can leave with it. The text stays until another failure
    // replaces it or a reset() succeeds.
    error_ = what;
    return false;
}

bool TraceFile::check(std::string *why) const
{
    auto refuse = [&](const std::string &text) {
        if (why)
            *why = text;
        return false;
    };
    if (path_.empty())
        return refuse("No hay archivo para la traza: indique uno");
    struct stat st;
    // lstat, not stat: a link to a regular file must be seen as a link and refused.
    if (::lstat(path_.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode))
            return true;
        const char *kind = S_ISDIR(st.st_mode)   ? "es una carpeta"
                           : S_ISLNK(st.st_mode) ? "es un enlace simbólico"
                                                 : "no es un archivo normal";
        return refuse("El archivo de traza " + path_.string() + " " + kind + ": no se usa");
    }
    // ENOENT can mean that the file is absent or that its folder is; the parent is looked at next
    // to tell which.
    if (errno != ENOENT)
        return refuse("El archivo de traza " + path_.string() + " no se puede usar: " + std::strerror(errno));
    const fs::path parent = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return refuse("No existe la carpeta " + parent.string() + " del archivo de traza " + path_.string());
    return true;
}

bool TraceFile::placeMissing() const
{
    if (path_.empty())
        return true;
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0)
        return false;
    const fs::path parent = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    return ::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

bool TraceFile::open()
{
    // While discarding this succeeds with fd_ still -1; add() returns before it would write there.
    if (fd_ >= 0 || discard_)
        return true;
    std::string why;
    if (!check(&why))
        return fail(why);
    // Things can change between check() and this call, so the flags repeat the refusal: O_NOFOLLOW
    // fails on a link, and O_NONBLOCK keeps a pipe without a reader from blocking. Nothing is
    // truncated, since earlier lines must stay.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return fail("No se puede escribir el archivo de traza " + path_.string() + ": " + std::strerror(errno));
    // Held again for the run; should another run have it now, the lines
    // still go to it, as they did before the lock.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    return true;
}

void TraceFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool TraceFile::reset()
{
    // Must come first: the lock belongs to the open descriptor, so one still held here would make
    // heldByAnotherRun() take this run's own trace for another's and move on to the next number.
    close();
    if (discard_) {
        discarded_ = 0;
        error_.clear();
        return true;
    }
    // Another run of the same user on the same file (two generations at
    // once) keeps its file: this run takes the next free numbered name.
    const fs::path first = base_.empty() ? path_ : base_;
    // Kept from the first reset on, so a run that ended on RRU-2.txt tries RRU.txt again instead
    // of numbering the numbered name.
    base_ = first;
    for (int n = 1; n <= kMaxRunsBeside; ++n) {
        path_ = numbered(first, n);
        std::string why;
        if (!check(&why))
            return fail(why);
        if (heldByAnotherRun(path_))
            continue;
        if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
            return fail("No se puede reemplazar el archivo de traza " + path_.string() + ": " + std::strerror(errno));
        // O_EXCL makes sure the file is new, so it gets mode 0600 and nothing that appeared after
        // the unlink is reused.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno == EEXIST)
            continue;   // a run beside this one made it meanwhile
        if (fd_ < 0)
            return fail("No se puede crear el archivo de traza " + path_.string() + ": " + std::strerror(errno));
        // Ours only once locked and still the file at the path.
        struct stat mine, there;
        // Between creation and lock another run may find the file unlocked and unlink it; the
        // lines would then go to a file no longer at the path. Comparing inode and device shows
        // this, and the next number is tried.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &mine) != 0 || ::lstat(path_.c_str(), &there) != 0 ||
            mine.st_ino != there.st_ino || mine.st_dev != there.st_dev) {
            close();
            continue;
        }
        error_.clear();
        return true;
    }
    path_ = first;
    return fail("El archivo de traza " + first.string() + " y sus variantes numeradas están en uso por otras generaciones");
}

bool TraceFile::add(std::string_view line)
{
    if (discard_) {
        // The added 1 is the line break: a line of 10 bytes counts 11.
        discarded_ += std::min(line.size(), lineWidth) + 1;
        return true;
    }
    if (!open())
        return false;
    // One record per line: a driver message may carry line breaks of its own.
    std::string record = text::left(line, lineWidth);
    for (char &c : record)
        if (c == '\n' || c == '\r')
            c = ' ';
    record += '\n';
    std::string_view rest = record;
    // write may take only part of the record or be interrupted by a signal, so the remainder is
    // sent until none is left. A failure part way leaves the start of the line in the file.
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("No se puede escribir el archivo de traza " + path_.string() + ": " + std::strerror(errno));
        rest.remove_prefix(std::size_t(n));
    }
    return true;
}

std::uintmax_t TraceFile::size()
{
    if (discard_)
        return discarded_;
    struct stat st;
    // The descriptor is asked first: it is the file this run writes, whatever stands at the path
    // now.
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0)
        return std::uintmax_t(st.st_size);
    if (::lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return std::uintmax_t(st.st_size);
    return 0;
}

bool TraceFile::showOrClear(ui::Seams &seams, std::uintmax_t sizeAfterHeader)
{
    if (discard_) {
        discarded_ = 0;
        return false;
    }
    if (size() == sizeAfterHeader) {
        reset();
        return false;
    }
    if (!exists())
        return false;
    // Descriptor and lock are given up while the file is handed over; the open() below takes them
    // again, so later lines are appended after the shown ones.
    close();
    bool shown = seams.shellOpen(path_.string());
    if (!shown && viewer_)
        shown = viewer_(path_);
    if (!shown && viewer_) {
        seams.message("No se pudo mostrar el archivo de traza|" + path_.string(), "", ui::Icon::Exclamation);
    } else if (!shown) {
        // The desktop gives no reason; a missing file is the one we can tell.
        const int code = exists() ? 31 : 2;
        seams.message(std::string(shellErrorText(code)) + "|" + path_.string(), "", ui::Icon::Exclamation);
    }
    open();
    return shown;
}

std::string_view shellErrorText(int code)
{
    switch (code) {
    case 0: return "Out of memory or file is corrupt when running program";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 5: return "Sharing violation";
    case 6: return "Data segment error";
    case 8: return "Not enough memory to run program";
    case 10: return "Incorrect Windows version";
    case 11: return "Invalid program file.  Non Windows or corrupt .exe file";
    case 12: return "Not a Windows program";
    case 13: return "MS-DOS 4.0 program";
    case 14: return "Unknown program type";
    case 15: return "Can not run a real mode program";
    case 16: return "This program is already running and can only have one instance running";
    case 19: return "This is a compressed program file";
    case 20: return "One or more run time libraries are missing or corrupt";
    case 21: return "This program requires 32bit extension for Windows";
    case 31: return "No program associated with this file";
    default: return "";
    }
}

} // namespace travo
