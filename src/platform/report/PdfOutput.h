#pragma once
// A PDF document assembled from page files with QPdfWriter. The file is
// written under a temporary name and takes its own only when every page
// is in: a cancelled or failed run leaves no file behind (and an older
// file of that name untouched).

#include "platform/report/OutputFile.h"
#include "platform/report/PageFile.h"
#include "platform/report/Progress.h"

#include <string>
#include <vector>

namespace report {

class PdfOutput {
public:
    // False with `error` set when the file could not be written or the
    // progress was cancelled. Unusable page files are skipped.
    static bool write(const std::vector<std::string> &pages, const PageSize &size, const std::string &path,
                      std::string *error = nullptr, Progress *progress = nullptr, const std::string &title = {});
    // The document into an output file opened by the caller, which names
    // it (commit) when it chooses. False with `error` set as above.
    static bool write(const std::vector<std::string> &pages, const PageSize &size, OutputFile &file,
                      std::string *error = nullptr, Progress *progress = nullptr, const std::string &title = {});
};

} // namespace report
