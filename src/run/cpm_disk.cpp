/*
 * Maps CP/M names to the entries of one host folder and works on them relative to the descriptor
 * that Mount opens. Scan reads the folder afresh for each List or Find and marks the names that
 * cannot be used: List drops those, Find gives the reason. The entries found then go to the other
 * methods, which use Target for a file's contents and mode and Link for changes to the folder
 * itself. Failures come back as text, with an empty string for success.
 */
#include "run/cpm_disk.h"

#include "machine/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include <stdio.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTempPrefix = ".zorvan-cpm-";

std::string SystemText() { return std::strerror(errno); }

}  // namespace

CCpmDisk::~CCpmDisk()
{
    if (Dir >= 0) ::close(Dir);
}

std::string CCpmDisk::Mount(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SystemText();
    // The old folder is closed only once the new one is open, so a failed Mount leaves the drive
    // as it was.
    if (Dir >= 0) ::close(Dir);
    Dir = fd;
    return {};
}

std::vector<CCpmDisk::TRaw> CCpmDisk::Scan() const
{
    std::vector<TRaw> raw;
    if (Dir < 0) return raw;
    // closedir closes the descriptor that fdopendir was given, so the scan needs one of its own.
    // Opening "." instead of duplicating Dir also gives it a separate read position, and each scan
    // starts at the first entry.
    const int fd = ::openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return raw;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return raw;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string host = e->d_name;
        // A temporary file of Write, even one left by a run that was cut short, does not show on
        // the drive.
        if (host.rfind(kTempPrefix, 0) == 0) continue;
        const auto name = CpmNameOfHost(host);
        if (!name) continue;
        struct stat st {};
        if (::fstatat(Dir, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        TRaw r;
        r.Entry.Name = *name;
        r.Entry.Link = host;
        r.Entry.Target = host;
        if (S_ISLNK(st.st_mode)) {
            // Only a link to a regular file of this folder, by a plain name.
            char buf[256];
            // readlinkat adds no terminating null and cuts a long target without an error, so a
            // completely filled buffer counts as too long and the link is refused.
            const ssize_t n = ::readlinkat(Dir, host.c_str(), buf, sizeof buf);
            const std::string target = n > 0 && size_t(n) < sizeof buf ? std::string(buf, size_t(n)) : std::string();
            // The fstatat here replaces the link's data in st with the target's, so the size and
            // mode stored below are those of the file. A link to another link fails S_ISREG, as
            // links are not followed.
            if (target.empty() || target.find('/') != std::string::npos || target == "." || target == ".." ||
                ::fstatat(Dir, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
                r.Refused = "a link that leads out of the folder";
            } else {
                r.Entry.Target = target;
            }
        } else if (!S_ISREG(st.st_mode)) {
            continue;
        }
        r.Entry.Size = uint64_t(st.st_size);
        r.Entry.ReadOnly = (st.st_mode & S_IWUSR) == 0;
        raw.push_back(std::move(r));
    }
    ::closedir(d);
    // The pass below compares neighbours only, so equal names must stand together. Ordering them
    // by Link as well keeps its messages independent of the order readdir gives.
    std::sort(raw.begin(), raw.end(), [](const TRaw& a, const TRaw& b) {
        return a.Entry.Name != b.Entry.Name ? a.Entry.Name < b.Entry.Name : a.Entry.Link < b.Entry.Link;
    });
    // Names that differ only in letter case on the host: refused, every one of them.
    for (size_t i = 0; i + 1 < raw.size(); ++i) {
        if (raw[i].Entry.Name != raw[i + 1].Entry.Name) continue;
        const std::string why = "host files " + raw[i].Entry.Link + " and " + raw[i + 1].Entry.Link +
                                " differ only in letter case";
        // With three sharing names a, b and c, the first round marks all three with "a and b", and
        // the second marks b and c again with "b and c".
        for (size_t j = i; j < raw.size() && raw[j].Entry.Name == raw[i].Entry.Name; ++j) raw[j].Refused = why;
    }
    return raw;
}

std::vector<CCpmDisk::TEntry> CCpmDisk::List() const
{
    std::vector<TEntry> list;
    for (TRaw& r : Scan())
        if (r.Refused.empty()) list.push_back(std::move(r.Entry));
    return list;
}

CCpmDisk::EFind CCpmDisk::Find(const TCpmName& name, TEntry& entry, std::string& why) const
{
    for (TRaw& r : Scan()) {
        if (r.Entry.Name != name) continue;
        if (!r.Refused.empty()) {
            why = r.Refused;
            return EFind::Refused;
        }
        entry = std::move(r.Entry);
        return EFind::Found;
    }
    return EFind::Missing;
}

std::string CCpmDisk::Read(const TEntry& entry, std::vector<uint8_t>& bytes) const
{
    if (Dir < 0) return "no folder";
    // The folder may have changed since the scan: O_NOFOLLOW fails on a link put in the file's
    // place, O_NONBLOCK keeps a FIFO from blocking the open, and fstat checks what was really
    // opened.
    const int fd = ::openat(Dir, entry.Target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return SystemText();
    struct stat st {};
    std::string why;
    if (::fstat(fd, &st) != 0) why = SystemText();
    else if (!S_ISREG(st.st_mode)) why = "not a regular file";
    else if (uint64_t(st.st_size) > MaxFileSize) why = "longer than 8 MB, the most a CP/M file holds";
    bytes.clear();
    if (why.empty()) {
        bytes.resize(size_t(st.st_size));
        size_t have = 0;
        while (have < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) { why = SystemText(); break; }
            // A file that shrank after fstat ends early, and bytes is cut to what was read.
            if (n == 0) break;
            have += size_t(n);
        }
        bytes.resize(have);
    }
    ::close(fd);
    if (!why.empty()) bytes.clear();
    return why;
}

std::string CCpmDisk::Write(const std::string& target, std::span<const uint8_t> bytes) const
{
    if (Dir < 0) return "no folder";
    struct stat st {};
    const bool exists = ::fstatat(Dir, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(st.st_mode)) return "not a regular file";
    std::random_device seed;
    std::string tmp;
    int fd = -1;
    // O_EXCL never reuses an existing file; a name already taken gets a new number, up to 16
    // tries, while any other error ends at once.
    for (int tries = 0; fd < 0 && tries < 16; ++tries) {
        tmp = kTempPrefix + std::to_string(seed());
        fd = ::openat(Dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return SystemText();
    }
    if (fd < 0) return SystemText();
    std::string why;
    // The rename puts a new file in the old one's place, so the old permission bits are copied
    // over first.
    if (exists && ::fchmod(fd, st.st_mode & 0777) != 0) why = SystemText();
    // The data is flushed before the rename, so that after a crash the name does not lead to
    // contents that never reached the disk.
    if (why.empty() && (!WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0)) why = SystemText();
    if (::close(fd) != 0 && why.empty()) why = SystemText();
    if (why.empty() && ::renameat(Dir, tmp.c_str(), Dir, target.c_str()) != 0) why = SystemText();
    if (!why.empty()) {
        ::unlinkat(Dir, tmp.c_str(), 0);
        return why;
    }
    ::fsync(Dir);
    return {};
}

std::string CCpmDisk::Remove(const TEntry& entry) const
{
    if (Dir < 0) return "no folder";
    return ::unlinkat(Dir, entry.Link.c_str(), 0) == 0 ? std::string() : SystemText();
}

std::string CCpmDisk::Rename(const TEntry& entry, const std::string& newName) const
{
    if (Dir < 0) return "no folder";
    // RENAME_NOREPLACE makes the check for an existing name and the rename a single step, so a
    // file created in between is not overwritten.
    if (::renameat2(Dir, entry.Link.c_str(), Dir, newName.c_str(), RENAME_NOREPLACE) == 0) return {};
    return errno == EEXIST ? newName + " exists" : SystemText();
}

std::string CCpmDisk::SetReadOnly(const TEntry& entry, bool readOnly) const
{
    if (Dir < 0) return "no folder";
    const int fd = ::openat(Dir, entry.Target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return SystemText();
    struct stat st {};
    std::string why;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) why = "not a regular file";
    else {
        // Setting read-only takes write permission from everyone, clearing it gives it back to the
        // owner alone: 0664 becomes 0444, then 0644.
        const mode_t mode = readOnly ? st.st_mode & ~mode_t(0222) : st.st_mode | S_IWUSR;
        if (::fchmod(fd, mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) != 0) why = SystemText();
    }
    ::close(fd);
    return why;
}
