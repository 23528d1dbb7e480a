#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reading and writing the machine's files: dumps, ROM images, programs.
// The outcome is a reason code with the system's error number; each program
// words it in its own language.

enum class EFileFault : uint8_t {
    None,
    System,        // the system refused: see Errno (ENOENT, EACCES, EISDIR, ENOSPC...)
    NotRegular,    // a FIFO, device or socket: never opened for reading
    Empty,         // a file of 0 bytes where bytes are needed
};

struct TFileStatus {
    EFileFault Fault = EFileFault::None;
    int Errno = 0;
    bool Ok() const { return Fault == EFileFault::None; }
    static TFileStatus FromErrno(int e) { return {EFileFault::System, e}; }
};

struct TFileRead {
    TFileStatus Status;
    std::vector<uint8_t> Bytes;   // at most the limit
    bool Longer = false;          // the file holds more than the limit
};

// A fixed-size image (dump, ROM) read from a file: what it gave.
struct TImageLoad {
    TFileStatus Status;
    size_t Loaded = 0;            // bytes taken from the file
    bool Longer = false;          // the file held more than the image; the rest was ignored
};

// A generous limit for text formats (Intel HEX and the like).
constexpr size_t TextFileLimit = size_t(1) << 20;

// Reads a regular file: up to limit bytes, and one byte more to tell whether
// the file is longer. Anything but a regular file is refused before it is
// opened for reading; a folder gives EISDIR.
TFileRead ReadRegularFile(const std::string& path, size_t limit);

// Writes the bytes in place of the file at path: into a temporary file beside
// the real target (a symbolic link is followed), then renamed over it, and
// the folder synced. The temporary has no name until its bytes are on disk
// (O_TMPFILE where the file system has it); one left by a writer that was
// killed is removed by the next save into that folder. An existing file keeps
// its permission bits, without setuid, setgid and sticky, and its owner and
// group where the process may set them; a new file gets 0666 less the umask.
// A failure leaves the old file whole and no temporary behind.
TFileStatus WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes);

// The points between the steps of a safe write, for tests that stop the
// writer there; NoUnnamedTemporary takes the named-temporary path that file
// systems without O_TMPFILE get.
enum class ESaveStep : uint8_t { Created, Written, Synced, Named, Renamed };
struct TSaveSteps {
    void (*After)(ESaveStep step, void* context) = nullptr;
    void* Context = nullptr;
    bool NoUnnamedTemporary = false;
};
TFileStatus WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes, const TSaveSteps& steps);

// The system's own text of a status, in English, e.g. "No such file or directory".
std::string FileStatusText(const TFileStatus& status);

// Writes all of data to fd, going on after an interrupted write; false on an error (errno says why).
bool WriteAll(int fd, const uint8_t* data, size_t size);
