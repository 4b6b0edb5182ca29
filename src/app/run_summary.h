#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>

// The trace's closing "summary" event: where the run ended up.
void WriteRunSummary(int64_t frames);
// The same fields, as they stand now, without writing them (for a page that asks mid-run).
nlohmann::json RunSummary(int64_t frames);
