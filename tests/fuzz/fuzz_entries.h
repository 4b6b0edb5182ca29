#pragma once
// What each fuzz target does with one input. The libFuzzer programs (tests/fuzz/targets/) and the normal
// test suite's corpus replay call the same functions, so an input that once broke a target keeps being
// checked without a fuzzer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Each returns an empty string when the input was handled soundly (accepted, or refused with a clear,
// short error), else what went wrong. A crash or sanitizer report is a failure too, of course.
std::string PrefsFile(const uint8_t* data, std::size_t size);
std::string LevelTable(const uint8_t* data, std::size_t size);
std::string Script(const uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // also the corpus folder's name
    std::string (*run)(const uint8_t* data, std::size_t size);
};
const std::vector<Target>& Targets();

}  // namespace fuzz
