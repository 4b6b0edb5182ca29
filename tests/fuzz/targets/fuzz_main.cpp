// A libFuzzer program for one entry of fuzz_entries.h, chosen by the build (FUZZ_ENTRY, FUZZ_NAME).
// Built by `make fuzz` only, never by the normal build.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_entries.h"
#include "platform/device/debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Debug::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = FUZZ_ENTRY(data, size);
    if (!fault.empty()) {
        // An unsound answer is a find just like a crash: abort so libFuzzer keeps the input.
        std::fprintf(stderr, "%s: %s\n", FUZZ_NAME, fault.c_str());
        std::abort();
    }
    return 0;
}
