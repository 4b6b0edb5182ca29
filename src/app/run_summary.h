#pragma once
#include <cstdint>

// The trace's closing "summary" event: where the run ended up.
void WriteRunSummary(int64_t frames);
