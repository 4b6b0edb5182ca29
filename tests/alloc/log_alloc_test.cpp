// Allocations made by the debug log, counted by replacing the global allocation functions. This is a
// program of its own, so that the replacement touches no other test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/device/debug.h"
#include "platform/device/trace.h"
#include "support/alloc_counter.h"

namespace {

using platform::Debug;
using platform::Trace;

// Lines as the ball logs them in play, and one too long for a string's inline buffer.
const char* const kLines[] = {"jumpppp", "Jump:-0.1", "outttttt2",
                              "a line longer than any small-string buffer holds, with \"quotes\""};

long AllocationsForLines(int repeats) {
    const std::uint64_t before = alloc_counter::Count();
    for (int i = 0; i < repeats; ++i)
        for (const char* line : kLines) Debug::Log(line);
    return static_cast<long>(alloc_counter::Count() - before);
}

// Sends stderr to /dev/null while it lives, so the echoed lines don't fill the test's output.
class QuietStderr {
  public:
    QuietStderr() : saved_(::dup(2)) {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }

  private:
    int saved_;
};

class LogAllocationTest : public ::testing::Test {
  protected:
    void SetUp() override { Debug::SetSink({}); }
    void TearDown() override {
        Trace::Close();
        Debug::SetEcho(true);
    }
};

TEST_F(LogAllocationTest, NoTraceMeansNoAllocation) {
    QuietStderr quiet;
    Debug::SetEcho(true);
    EXPECT_EQ(AllocationsForLines(100), 0);
    Debug::SetEcho(false);
    EXPECT_EQ(AllocationsForLines(100), 0);
}

TEST_F(LogAllocationTest, WithATraceTheLineBufferIsReused) {
    char path[] = "/tmp/tumbleron-log-alloc-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::string error;
    ASSERT_TRUE(Trace::Open(path, error)) << error;
    Debug::SetEcho(false);
    AllocationsForLines(1);  // the buffer grows to the longest line once
    EXPECT_EQ(AllocationsForLines(100), 0);
    EXPECT_TRUE(Trace::Close());

    // Every line reached the trace.
    int lines = 0;
    if (std::FILE* in = std::fopen(path, "r")) {
        for (int c; (c = std::fgetc(in)) != EOF;) lines += c == '\n';
        std::fclose(in);
    }
    ::unlink(path);
    EXPECT_EQ(lines, 101 * 4);
}

TEST_F(LogAllocationTest, TheCounterSeesAllocations) {
    // Guards the two tests above against a counter that never counts.
    Debug::SetEcho(false);
    Debug::SetSink([](const std::string& line) { ASSERT_FALSE(line.empty()); });
    EXPECT_GT(AllocationsForLines(1), 0);
    Debug::SetSink({});
}

}  // namespace
