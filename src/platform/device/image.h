#pragma once
// PNG files in and out: screen captures and the pictures the game shows.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class Texture;

// RGBA, 8 bits a channel, rows top first.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Writes `image` as a PNG at `path` durably (see WriteFileDurably): a reader never sees half a picture.
// False with `error` naming the file on failure.
bool WritePng(const std::string& path, const Bitmap& image, std::string& error);
// Decodes PNG bytes. False with `error` saying why on anything that is not a readable PNG.
bool DecodePng(const std::vector<uint8_t>& bytes, Bitmap& image, std::string& error);
// Reads and decodes the file at `path`; the error names the file.
bool LoadPng(const std::string& path, Bitmap& image, std::string& error);
// Decodes the PNG at `path` into `texture` (a new version of its pixels). On failure the texture is left
// as it was.
bool LoadPngTexture(const std::string& path, Texture& texture, std::string& error);

}  // namespace platform
