#include "machine/file_io.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileStatus Errno() { return TFileStatus::FromErrno(errno); }

// The file a path names, links followed; a dangling link gives the link's
// own target name so that a save creates it.
std::string RealTarget(const std::string& path)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
        if (n < 0) return p;                          // not a link (or nothing there)
        std::string target(buf, size_t(n));
        if (target.empty() || target[0] != '/') {     // relative to the link's folder
            const auto slash = p.rfind('/');
            if (slash != std::string::npos) target = p.substr(0, slash + 1) + target;
        }
        p = target;
    }
    return p;
}

// Our temporaries are ".zorvan-PID-XXXXXX": the writer's process id, so
// that one whose writer is gone can be told from one still being written.
constexpr std::string_view TemporaryPrefix = ".zorvan-";

std::string TemporaryName()
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = std::string(TemporaryPrefix) + std::to_string(::getpid()) + "-";
    for (int i = 0; i < 6; ++i) name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

// The process id in one of our temporaries' names, or 0 when the name is not one.
pid_t TemporaryWriter(std::string_view name)
{
    if (name.substr(0, TemporaryPrefix.size()) != TemporaryPrefix) return 0;
    name.remove_prefix(TemporaryPrefix.size());
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() != dash + 7) return 0;
    pid_t pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    for (char c : name.substr(dash + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
    return pid;
}

// A new file of ours in the folder, created as a plain file is (0666 less the umask).
int CreateNamedTemporary(const std::string& folder, std::string& name)
{
    for (int tries = 0; tries < 100; ++tries) {
        name = folder + TemporaryName();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) name.clear();
            return fd;
        }
    }
    name.clear();
    return -1;
}

// Temporaries of ours whose writer is no longer running (killed in the middle
// of a save): regular files of this user, removed.
void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const pid_t pid = TemporaryWriter(e->d_name);
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;     // its writer may still be at work
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

TFileRead ReadRegularFile(const std::string& path, size_t limit)
{
    TFileRead r;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) { r.Status = Errno(); return r; }
    if (S_ISDIR(st.st_mode)) { r.Status = TFileStatus::FromErrno(EISDIR); return r; }
    if (!S_ISREG(st.st_mode)) { r.Status = {EFileFault::NotRegular, 0}; return r; }
    // Non-blocking, in case the name was swapped for a FIFO since the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) { r.Status = Errno(); return r; }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.Status = S_ISREG(st.st_mode) ? Errno() : TFileStatus{EFileFault::NotRegular, 0};
        ::close(fd);
        return r;
    }
    const size_t want = limit == SIZE_MAX ? limit : limit + 1;
    r.Bytes.resize(std::min<size_t>(want, st.st_size > 0 ? size_t(st.st_size) + 1 : 4096));
    size_t have = 0;
    for (;;) {
        if (have == r.Bytes.size()) {
            if (have >= want) break;
            r.Bytes.resize(std::min(want, have * 2 + 4096));
        }
        const ssize_t n = ::read(fd, r.Bytes.data() + have, r.Bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.Status = Errno();
            r.Bytes.clear();
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        have += size_t(n);
    }
    ::close(fd);
    r.Longer = have > limit;
    r.Bytes.resize(std::min(have, limit));
    return r;
}

TFileStatus WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes)
{
    return WriteFileSafely(path, bytes, TSaveSteps{});
}

TFileStatus WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes, const TSaveSteps& steps)
{
    const std::string target = RealTarget(path);
    struct stat st {};
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    if (replacing) {
        if (S_ISDIR(st.st_mode)) return TFileStatus::FromErrno(EISDIR);
        if (!S_ISREG(st.st_mode)) return {EFileFault::NotRegular, 0};
    } else if (errno != ENOENT) {
        return Errno();
    }
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    RemoveStaleTemporaries(folder);
    auto after = [&](ESaveStep step) {
        if (steps.After) steps.After(step, steps.Context);
    };

    // An unnamed file where the file system has them, else one of our names.
    std::string tmp;
    int fd = steps.NoUnnamedTemporary ? -1 : ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        fd = CreateNamedTemporary(folder, tmp);
        if (fd < 0) return Errno();
    }
    TFileStatus status;
    auto fail = [&] {
        if (status.Ok()) status = Errno();
    };
    after(ESaveStep::Created);
    if (replacing) {
        // Owner and group as they were where we may set them (else the group
        // alone), and the permission bits without setuid, setgid and sticky.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, uid_t(-1), st.st_gid);
        if (::fchmod(fd, st.st_mode & 0777) != 0) fail();
    }
    if (status.Ok() && !WriteAll(fd, bytes.data(), bytes.size())) fail();
    if (status.Ok()) after(ESaveStep::Written);
    if (status.Ok() && ::fsync(fd) != 0) fail();
    if (status.Ok()) after(ESaveStep::Synced);
    if (status.Ok() && unnamed) {
        // The bytes are on disk: give the file a name of ours for the rename.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int tries = 0; tries < 100; ++tries) {
            tmp = folder + TemporaryName();
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            if (errno != EEXIST || tries == 99) {
                fail();
                tmp.clear();
                break;
            }
        }
    }
    if (::close(fd) != 0) fail();
    if (status.Ok()) after(ESaveStep::Named);
    if (status.Ok() && ::rename(tmp.c_str(), target.c_str()) != 0) fail();
    if (!status.Ok()) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        return status;
    }
    after(ESaveStep::Renamed);
    // The rename itself on disk: the folder synced (some file systems cannot).
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return Errno();
    if (::fsync(dir) != 0 && errno != EINVAL) status = Errno();
    ::close(dir);
    return status;
}

std::string FileStatusText(const TFileStatus& status)
{
    switch (status.Fault) {
    case EFileFault::None: return "done";
    case EFileFault::NotRegular: return "not a regular file";
    case EFileFault::Empty: return "the file is empty";
    case EFileFault::System: break;
    }
    return std::strerror(status.Errno);
}
