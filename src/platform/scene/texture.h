#pragma once
// A picture in memory (RGBA, 8 bits a channel, rows from the top), shown by raw images.
#include <cstdint>
#include <vector>

namespace platform {

class Texture {
  public:
    Texture() = default;
    Texture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 255) {}
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // Bumped whenever the pixels change, so a renderer knows to upload them again.
    uint64_t version = 1;
};

}  // namespace platform
