/*
 * Looks for a data folder and its files without regard to letter case, and picks among several
 * candidate folders the one with the ROM image. Both lookups share one search of a single
 * directory level, which reports failure as an empty string and not as an exception. The choice
 * gathers the folders that exist in order of preference, then tests each for the ROM.
 */
#include "machine/data_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    // tolower needs the unsigned cast: a negative char is outside its range.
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
            // Directory order is unspecified, so the smallest path wins: of "BIN" and "Bin",
            // "BIN".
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
    // An empty folder joined with a name would be looked up in the working directory.
    if (folder.empty()) return {};
    return FindEntry(folder, name, false);
}

std::string ChooseDataFolder(const std::string& programDir, const std::string& workingDir)
{
    // A "bin" of the working directory that lacks the ROM image (a user's
    // own ~/bin, say) gives way to the installed folder.
    std::error_code ec;
    std::vector<std::string> candidates;
    if (std::string here = FindDataFolder(workingDir); !here.empty()) candidates.push_back(here);
    if (!programDir.empty()) {
        for (const fs::path& p : {fs::path(programDir) / "bin", fs::path(programDir) / ".." / "share" / "zorvan" / "bin"})
            if (fs::is_directory(p, ec)) candidates.push_back(fs::weakly_canonical(p, ec).string());
    }
    for (const std::string& c : candidates)
        if (!FindDataFile(c, "ZORVAN.rom").empty()) return c;
    return candidates.empty() ? std::string() : candidates.front();
}

std::string ProgramFolder()
{
    std::error_code ec;
    // The link is Linux's; where it can't be read the result is empty.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}
