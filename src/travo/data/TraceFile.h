#pragma once
// RRU: the order generation's trace, a text file of lines appended in
// order (each line at most 1500 characters). Recreated at the start of each
// run; at the end it is either emptied (nothing traced beyond the header)
// or handed to the desktop to be opened with its associated application.
//
// The trace holds prices and suppliers: it is created readable by its owner
// only (0600), and it only ever replaces a regular file. A directory, a
// device, a pipe or a symbolic link at its path, or a missing folder, is
// refused (check()) before anything is touched; no folder is made for a
// path given by the user.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ui { class Seams; }
namespace host { class Session; }

namespace travo {

class TraceFile {
public:
    static constexpr std::size_t lineWidth = 1500;   // characters

    explicit TraceFile(std::filesystem::path path);
    ~TraceFile();
    TraceFile(const TraceFile &) = delete;
    TraceFile &operator=(const TraceFile &) = delete;

    // Where the trace of a session lives unless the host names another
    // file: $TRAVO_RRU, else one file per database and signed-on user,
    // RRU-<user>-<database>.txt, in $XDG_STATE_HOME/travo or
    // $HOME/.local/state/travo (made, owner only, when missing). Empty when
    // there is no such folder.
    static std::filesystem::path defaultPath(host::Session &session);
    // The same folder and name rule for a database described by `database`.
    static std::filesystem::path defaultPath(std::string_view user, std::string_view database);

    const std::filesystem::path &name() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }
    bool exists() const;

    // Whether the path may take the trace: it is a regular file or absent
    // in an existing folder. *why gets the reason in Spanish when not.
    bool check(std::string *why = nullptr) const;
    // Closes, removes, creates empty and opens again; false (with
    // lastError()) when the path is refused or the file cannot be created.
    // The file stays locked while it is open: a run beside this one on the
    // same path (the same user generating twice at once) leaves it alone
    // and takes RRU-2.txt, RRU-3.txt... instead; name() tells which.
    bool reset();
    // Appends one line, cut at lineWidth characters, line breaks inside it
    // turned to blanks. Opens the file for appending when it is closed.
    bool add(std::string_view line);
    // Bytes in the file now; 0 when absent.
    std::uintmax_t size();

    bool open();     // for appending
    void close();

    // Whether the trace has no place: no path, or no folder for it (a home
    // folder that does not exist). Anything else check() refuses is a
    // place that must not be written.
    bool placeMissing() const;
    // A trace with nowhere to go: lines are counted, not written, and the
    // end of a run shows nothing. For a run without the trace switch, whose
    // failures its outcome tells as well, when the file cannot be made.
    void discardLines() { discard_ = true; }
    bool discarding() const { return discard_; }

    // Why the last reset, open or add failed (Spanish, with the file name).
    const std::string &lastError() const { return error_; }

    // The program's own viewer, used when the desktop has no program for
    // the file; true when it showed the file.
    using Viewer = std::function<bool(const std::filesystem::path &)>;
    void setViewer(Viewer viewer) { viewer_ = std::move(viewer); }

    // Start of a run: reset, then the caller adds its header lines and
    // notes size(). End of a run: if the size did not change since then the
    // file is reset; otherwise, if it exists, it is closed, opened for the
    // user through the shell seam (else the viewer; without one a refusal
    // is reported with its text and the file name) and opened again. True
    // when it was shown.
    bool showOrClear(ui::Seams &seams, std::uintmax_t sizeAfterHeader);

private:
    bool fail(const std::string &what);

    std::filesystem::path path_;
    std::filesystem::path base_;    // the path asked for, before any numbering
    int fd_ = -1;
    std::string error_;
    Viewer viewer_;
    bool discard_ = false;
    std::uintmax_t discarded_ = 0;   // bytes of the lines counted while discarding
};

// Text for a shell error code (codes 32 and below mean failure); empty for
// codes without a text.
std::string_view shellErrorText(int code);

} // namespace travo
