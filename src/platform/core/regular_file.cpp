/*
 * Opens a file, checks its kind and size on the open descriptor, then appends its bytes to the
 * caller's string in chunks. A failure before reading leaves the string as it was, but a read
 * error can leave part of the file in it.
 */
#include "platform/core/regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RegularFileRead ReadRegularFile(const char* path, std::size_t maxBytes, std::string& out) {
    RegularFileRead result;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.failure = RegularFileRead::kOpen;
        result.error = errno;
        return result;
    }
    // The error arrives as an argument, so errno is read before close can change it.
    auto fail = [&](RegularFileRead::Failure failure, int error) {
        ::close(fd);
        result.failure = failure;
        result.error = error;
        return result;
    };
    struct stat info;
    // Asks the descriptor, not the path, so the file checked is the file read even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &info) != 0) return fail(RegularFileRead::kStat, errno);
    if (!S_ISREG(info.st_mode)) {
        result.mode = info.st_mode;
        return fail(RegularFileRead::kNotRegular, 0);
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        result.size = static_cast<std::uint64_t>(info.st_size);
        return fail(RegularFileRead::kTooLarge, 0);
    }
    const std::size_t start = out.size();
    char buffer[16384];
    // Counts only bytes added by this call. With a limit of 100, a file of 100 bytes gets one more
    // read to find its end.
    while (out.size() - start <= maxBytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) continue;
            return fail(RegularFileRead::kRead, errno);
        }
        if (got == 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return result;
}

const char* FileKindName(mode_t mode, const char* other) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return other;
}

}  // namespace platform
