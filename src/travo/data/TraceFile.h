#pragma once
// RRU: the order generation's trace, a text file of lines appended in
// order (each line at most 1500 characters). Recreated at the start of each
// run; at the end it is either emptied (nothing traced beyond the header)
// or handed to the desktop to be opened with its associated application.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ui { class Seams; }

namespace travo {

class TraceFile {
public:
    static constexpr std::size_t lineWidth = 1500;   // characters

    explicit TraceFile(std::filesystem::path path = defaultPath());
    ~TraceFile();
    TraceFile(const TraceFile &) = delete;
    TraceFile &operator=(const TraceFile &) = delete;

    // Where the trace lives unless the host names another file:
    // $TRAVO_RRU, else $HOME/.local/state/travo/RRU.txt, else the temp folder.
    static std::filesystem::path defaultPath();

    const std::filesystem::path &name() const { return path_; }
    bool isOpen() const { return out_.is_open(); }
    bool exists() const;

    // Closes, removes, creates empty and opens again; false when the file
    // cannot be created (its folder is made when missing).
    bool reset();
    // Appends one line, cut at lineWidth characters, line breaks inside it
    // turned to blanks. Opens the file for appending when it is closed.
    bool add(std::string_view line);
    // Bytes in the file now (what was added is flushed first); 0 when absent.
    std::uintmax_t size();

    bool open();     // for appending
    void close();

    // Start of a run: reset, then the caller adds its header lines and
    // notes size(). End of a run: if the size did not change since then the
    // file is reset; otherwise, if it exists, it is closed, opened for the
    // user through the shell seam (a refusal is reported with its text and
    // the file name) and opened again. True when it was shown.
    bool showOrClear(ui::Seams &seams, std::uintmax_t sizeAfterHeader);

private:
    std::filesystem::path path_;
    std::ofstream out_;
};

// Text for a shell error code (codes 32 and below mean failure); empty for
// codes without a text.
std::string_view shellErrorText(int code);

} // namespace travo
