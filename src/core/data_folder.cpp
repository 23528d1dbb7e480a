/*
 * Looks up a folder or file by name, trying the exact spelling first and scanning the directory
 * without regard to case only when that fails. The entry must also be of the wanted kind.
 * Filesystem errors go into an error code, so a failed lookup gives an empty string, not an
 * exception.
 */
#include "core/data_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string FindEntry(const std::string& dir, const std::string& name, bool wantDir)
{
    std::error_code ec;
    const fs::path exact = fs::path(dir) / name;
    if (wantDir ? fs::is_directory(exact, ec) : fs::is_regular_file(exact, ec)) return exact.string();
    std::string found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (!SameIgnoringCase(p.filename().string(), name)) continue;
        if (wantDir ? it->is_directory(ec) : it->is_regular_file(ec)) {
            // Directory order is unspecified, so the smallest path wins: of BIN and Bin, BIN.
            if (found.empty() || p.string() < found) found = p.string();   // stable choice
        }
    }
    return found;
}

}  // namespace

std::string FindDataFolder(const std::string& workingDir)
{
    return FindEntry(workingDir, "bin", true);
}

std::string FindDataFile(const std::string& folder, const std::string& name)
{
    // An empty folder would otherwise turn the name into a path relative to the current directory.
    if (folder.empty()) return {};
    return FindEntry(folder, name, false);
}
