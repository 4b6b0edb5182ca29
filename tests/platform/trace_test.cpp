// The trace and the debug log written into it.
#include "platform/device/trace.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/runtime.h"
#include "platform/core/text.h"
#include "platform/device/debug.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::Debug;
using platform::Trace;

// Gives each test its own trace file and puts the static state of Trace, Debug and Runtime back
// afterwards. Tests close the trace before reading it, since lines are buffered.
class TraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep tests that run side by side in separate
        // processes from writing to one file.
        path_ = fs::path(TUMBLERON_TEST_TMP) /
                ("trace-" + std::string(info->name()) + "-" + std::to_string(::getpid()) + ".jsonl");
        Debug::SetEcho(false);
        Trace::SetFrame(0);
    }
    void TearDown() override {
        Trace::Close();
        Debug::SetEcho(true);
        platform::Runtime::Reset();
        std::error_code ec;
        fs::remove(path_, ec);
    }
    void Open() {
        fs::create_directories(path_.parent_path());
        std::string error;
        ASSERT_TRUE(Trace::Open(path_.string(), error)) << error;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(testfiles::ReadText(path_));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path path_;
};

TEST_F(TraceTest, InvalidUtf8IsReplacedAndTheTraceGoesOn) {
    // A script's click on "\xff\xfe", a capture name or a data directory with such bytes once ended
    // the run with an uncaught exception.
    Open();
    Trace::SetFrame(2);
    // Neither 0xFF nor 0xFE can occur in UTF-8, so each byte becomes its own U+FFFD (EF BF BD) and
    // two are expected. The 0xC3 below opens a two-byte character but a dot follows it, so only
    // that byte is replaced and ".png" stays.
    Trace::Event("click", {{"element", "\xff\xfe"}, {"pressed", false}});
    Debug::Log("capture shot\xc3.png: headless runs draw nothing");
    Trace::Event("after", {});
    ASSERT_TRUE(Trace::Close());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(
        json::parse(lines[0]),
        json({{"frame", 2}, {"type", "click"}, {"element", "\xEF\xBF\xBD\xEF\xBF\xBD"}, {"pressed", false}}));
    EXPECT_EQ(json::parse(lines[1]),
              json({{"frame", 2},
                    {"type", "log"},
                    {"text", "capture shot\xEF\xBF\xBD.png: headless runs draw nothing"}}));
    EXPECT_EQ(json::parse(lines[2])["type"], "after");
}

TEST_F(TraceTest, LogLinesAreWrittenAsAnyOtherEventWouldBe) {
    // Log lines skip building a JSON value; what they write must still be the same bytes.
    const std::vector<std::string> texts = {"jumpppp",
                                            "Jump:-0.1",
                                            "",
                                            "quote \" backslash \\ slash /",
                                            "tab\tnew\nline\rcr\bbell\x07\x1f\x7f",
                                            std::string("nul\0byte", 8),
                                            "ü ℃ 😀",
                                            "broken \xe2\x82 and \xed\xa0\x80 surrogate \xf4\x90\x80\x80"};
    Open();
    Trace::SetFrame(-1);
    for (const std::string& text : texts) {
        // Each text goes out twice, first by Log and then by Event, so lines i and i + 1 form a
        // pair for even i.
        Trace::Log(text);
        Trace::Event("log", {{"text", platform::ReplaceInvalidUtf8(text)}});
    }
    // This is 2^53 + 1, which a double cannot hold: a writer going through one would print a
    // number ending in 992.
    Trace::SetFrame(9007199254740993);
    Trace::Log("big frame");
    Trace::Event("log", {{"text", "big frame"}});
    ASSERT_TRUE(Trace::Close());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2 * (texts.size() + 1));
    for (std::size_t i = 0; i < lines.size(); i += 2) EXPECT_EQ(lines[i], lines[i + 1]);
    // The pairs would also match if both ways were wrong alike, so one line is held against known
    // content.
    EXPECT_EQ(json::parse(lines[0]), json({{"frame", -1}, {"type", "log"}, {"text", "jumpppp"}}));
}

TEST_F(TraceTest, AFailedWriteEndsTheRunAndSaysWhy) {
    std::string error;
    // On Linux /dev/full opens normally and fails its writes with ENOSPC.
    ASSERT_TRUE(Trace::Open("/dev/full", error)) << error;
    platform::Runtime& rt = platform::Runtime::Get();
    rt.Step(1.0f / 60);
    EXPECT_FALSE(platform::Application::quitRequested());
    // Lines are buffered: the failure shows once a buffer's worth goes out.
    for (int i = 0; i < 100000 && !Trace::Failed(); ++i) Debug::Log("a line that fills the buffer");
    ASSERT_TRUE(Trace::Failed());
    rt.Step(1.0f / 60);
    EXPECT_TRUE(platform::Application::quitRequested());
    // Close reports the failure and clears the flag, but the reason stays readable.
    EXPECT_FALSE(Trace::Close());
    EXPECT_EQ(Trace::FailureReason(), std::strerror(ENOSPC));
    EXPECT_FALSE(Trace::Failed());
}

TEST(Text, ExcerptKeepsShortTextAndCutsLongTextAtACharacter) {
    using platform::Excerpt;
    EXPECT_EQ(Excerpt("jump"), "jump");
    EXPECT_EQ(Excerpt(std::string(40, 'a')), std::string(40, 'a'));
    // The tail gives the full length, not the length cut off. In the next case 39 + 2 + 9 bytes
    // make the 50.
    EXPECT_EQ(Excerpt(std::string(10485760, 'w')), std::string(40, 'w') + "... (10485760 bytes)");
    // "é" is two bytes: a cut through it backs up to before it.
    EXPECT_EQ(Excerpt(std::string(39, 'a') + "é and more"), std::string(39, 'a') + "... (50 bytes)");
    EXPECT_EQ(Excerpt("", 0), "");
}

}  // namespace
