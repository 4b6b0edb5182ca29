/*
 * Turns RGBA bitmaps into PNG bytes and back through stb. Writing encodes the whole picture in
 * memory and hands the bytes to WriteFileDurably. Reading runs from LoadPngTexture through LoadPng
 * to DecodePng, which knows no file, so LoadPng puts the path in front of its message.
 */
#include "platform/device/image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/device/durable_file.h"
#include "platform/scene/texture.h"

// stb comes in from the system include path, whose warnings the compiler keeps to itself.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace platform {

namespace {
// The write callback for stb: `context` is the vector WritePng passes in, and appending keeps the
// order however many pieces the bytes come in.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool WritePng(const std::string& path, const Bitmap& image, std::string& error) {
    // The encoder gets no buffer length, so the pixels must match the size exactly: 2 x 3 needs 24
    // bytes. The cast makes the product a size_t, not an int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = path + ": no picture to write";
        return false;
    }
    std::vector<uint8_t> png;
    png.reserve(image.pixels.size() / 4);
    if (!stbi_write_png_to_func(Append, &png, image.width, image.height, 4, image.pixels.data(),
                                image.width * 4)) {
        error = path + ": could not encode the PNG";
        return false;
    }
    return WriteFileDurably(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                            error);
}

bool DecodePng(const std::vector<uint8_t>& bytes, Bitmap& image, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // stb takes the length as an int, so a longer buffer is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "not a PNG";
        return false;
    }
    // The last argument asks for four channels whatever the file holds; the copy below counts on
    // that.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        error = std::string("not a readable PNG (") + stbi_failure_reason() + ")";
        return false;
    }
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool LoadPng(const std::string& path, Bitmap& image, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!DecodePng(bytes, image, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool LoadPngTexture(const std::string& path, Texture& texture, std::string& error) {
    // Decoded into a local bitmap first, so a failure returns before the texture is touched.
    Bitmap image;
    if (!LoadPng(path, image, error)) return false;
    texture.width = image.width;
    texture.height = image.height;
    texture.pixels = std::move(image.pixels);
    ++texture.version;
    return true;
}

}  // namespace platform
