#pragma once
// Records the trace of a test to a file of its own and reads it back.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/device/trace.h"
#include "support/files.h"

class TraceCapture {
  public:
    TraceCapture() {
        std::filesystem::create_directories(TUMBLERON_TEST_TMP);
        path_ = std::filesystem::path(TUMBLERON_TEST_TMP) / (testfiles::TestName() + ".trace.jsonl");
        std::string error;
        EXPECT_TRUE(platform::Trace::Open(path_.string(), error)) << error;
    }
    ~TraceCapture() { platform::Trace::Close(); }

    // Ends the recording; every event, or those of one type.
    std::vector<nlohmann::json> Events(const std::string& type = "") {
        platform::Trace::Close();
        std::vector<nlohmann::json> events;
        std::istringstream lines(testfiles::ReadText(path_));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            auto e = nlohmann::json::parse(line);
            if (type.empty() || e["type"] == type) events.push_back(e);
        }
        return events;
    }

  private:
    std::filesystem::path path_;
};
