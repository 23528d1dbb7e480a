#pragma once
#include <string>
#include <string_view>

// The CP/M console's input: bytes given in advance (--keys), then a stream
// (standard input when it is not a terminal), read a byte at a time when the
// program asks. A line end of the stream (LF, or CR LF) comes as CR.
class CCpmInput {
public:
    void Add(std::string_view bytes) { Queue.append(bytes); }
    // A file descriptor to read after the queue; -1 for none.
    void SetStream(int fd) { Fd = fd; }

    // A byte waits; reading ahead from the stream may block until it has one.
    bool Ready();
    // The next byte, or -1 at the end of input.
    int Get();

private:
    std::string Queue;
    size_t Next = 0;
    int Fd = -1;
    int Ahead = -1;            // a byte read ahead from the stream
    bool AfterCr = false;      // the stream's last byte was CR: an LF next is the same line end
    int ReadStream();
};
