#pragma once
// Helpers shared by the file tests: a scratch folder per test, its listing,
// and a write cut short by the file size limit.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace file_fixture {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Path = fs::temp_directory_path() /
               ("zorvan-files-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (Path / name).string(); }
    fs::path Path;
};

inline std::vector<std::string> Listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs write() with files limited to 4096 bytes (the limit holds for root as
// well) and SIGXFSZ ignored, then puts both back. False, and write() not
// run, where the hard limit is already below that.
template <class TWrite>
bool WithSmallFileLimit(TWrite write)
{
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) {
        ADD_FAILURE() << "getrlimit failed";
        return false;
    }
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 4096) return false;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = saved;
    low.rlim_cur = 4096;
    const bool limited = setrlimit(RLIMIT_FSIZE, &low) == 0;
    if (limited) write();
    else ADD_FAILURE() << "setrlimit failed";
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return limited;
}

}  // namespace file_fixture
