#include "travo/data/TraceFile.h"

#include "platform/text/Text.h"
#include "platform/ui/Seams.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace travo {

TraceFile::TraceFile(fs::path path) : path_(std::move(path)) {}

TraceFile::~TraceFile() { close(); }

fs::path TraceFile::defaultPath()
{
    if (const char *p = std::getenv("TRAVO_RRU"); p && *p)
        return p;
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state)
        return fs::path(state) / "travo" / "RRU.txt";
    if (const char *home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "state" / "travo" / "RRU.txt";
    std::error_code ec;
    return fs::temp_directory_path(ec) / "travo-RRU.txt";
}

bool TraceFile::exists() const
{
    std::error_code ec;
    return fs::exists(path_, ec);
}

bool TraceFile::open()
{
    if (out_.is_open())
        return true;
    out_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
    return out_.is_open();
}

void TraceFile::close()
{
    if (out_.is_open())
        out_.close();
    out_.clear();
}

bool TraceFile::reset()
{
    close();
    std::error_code ec;
    fs::remove(path_, ec);
    if (path_.has_parent_path())
        fs::create_directories(path_.parent_path(), ec);
    out_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
    return out_.is_open();
}

bool TraceFile::add(std::string_view line)
{
    if (!open())
        return false;
    // One record per line: a driver message may carry line breaks of its own.
    std::string record = text::left(line, lineWidth);
    for (char &c : record)
        if (c == '\n' || c == '\r')
            c = ' ';
    out_ << record << '\n';
    out_.flush();
    return bool(out_);
}

std::uintmax_t TraceFile::size()
{
    if (out_.is_open())
        out_.flush();
    std::error_code ec;
    const auto n = fs::file_size(path_, ec);
    return ec ? 0 : n;
}

bool TraceFile::showOrClear(ui::Seams &seams, std::uintmax_t sizeAfterHeader)
{
    if (size() == sizeAfterHeader) {
        reset();
        return false;
    }
    if (!exists())
        return false;
    close();
    const bool shown = seams.shellOpen(path_.string());
    if (!shown) {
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
