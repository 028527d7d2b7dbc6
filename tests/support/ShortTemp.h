#pragma once
// Temporary folders with short paths. A report's base path holds at most
// 60 characters (the device dialog refuses a longer one), so the folders
// that tests write report output in are made where their paths stay short:
// in TMPDIR when its own path is short, else in /tmp. Each is a folder of
// its own with a unique name, removed by its owner.

#include <filesystem>
#include <string>

namespace testsupport {

// The folder to make short temporary folders in.
inline std::filesystem::path shortTempRoot()
{
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec || tmp.string().size() > 20)
        tmp = "/tmp";
    return tmp;
}

} // namespace testsupport
