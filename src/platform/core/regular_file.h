#pragma once
// Reading a small file that lies outside the game's control (a data file, the preferences): only a
// regular file is read, it is opened without blocking (a FIFO in its place must not hang the start),
// and its kind and size are checked before a byte is read. Each reader words the failures its own way.
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

namespace platform {

struct RegularFileRead {
    enum Failure { kNone, kOpen, kStat, kNotRegular, kTooLarge, kRead };
    Failure failure = kNone;
    int error = 0;           // errno, for kOpen, kStat and kRead
    mode_t mode = 0;         // the file's kind, for kNotRegular
    std::uint64_t size = 0;  // the size the file gave, for kTooLarge
};

// Appends the bytes of the regular file at `path` to `out`, refusing one that says it holds more than
// `maxBytes`. One that grows while it is read is read to a little past `maxBytes` (more than `maxBytes`
// is all a caller needs to know).
RegularFileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string& out);

// "a directory", "a FIFO", "a socket", "a character device", "a block device", else `other`.
const char* FileKindName(mode_t mode, const char* other);

}  // namespace platform
