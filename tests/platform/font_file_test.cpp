// Fonts from the system: the shipped ones are drawn from, and a truncated or garbled one is refused
// before the rasteriser reads a byte outside it (the sanitizer build would catch any such read here).
#include "platform/device/font_file.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::CheckTrueTypeFont;
using platform::FontFace;

const char* const kFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                              "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"};

std::string FirstFont() {
    for (const char* path : kFonts)
        if (fs::exists(path)) return testfiles::ReadText(path);
    return "";
}

uint32_t U32(const std::string& b, std::size_t o) {
    return uint32_t{static_cast<uint8_t>(b[o])} << 24 | uint32_t{static_cast<uint8_t>(b[o + 1])} << 16 |
           uint32_t{static_cast<uint8_t>(b[o + 2])} << 8 | static_cast<uint8_t>(b[o + 3]);
}

struct TableSpan {
    std::string tag;
    std::size_t offset, length;
};

// The tables of a plain (not collection) font, read straight from its directory.
std::vector<TableSpan> Tables(const std::string& font) {
    std::vector<TableSpan> tables;
    const std::size_t count = static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = 12 + 16 * i;
        tables.push_back({font.substr(record, 4), U32(font, record + 8), U32(font, record + 12)});
    }
    return tables;
}

// The tables the rasteriser reads.
bool IsRead(const std::string& tag) {
    for (const char* read : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"})
        if (tag == read) return true;
    return false;
}

// Everything the interface asks of a face, for every character it may draw.
int DrawEverything(const FontFace& face) {
    int inked = 0;
    const float scale = face.ScaleForPixelHeight(40.0f);
    int ascent = 0, descent = 0, gap = 0;
    face.VMetrics(ascent, descent, gap);
    std::vector<unsigned char> pixels;
    for (int c : {0x20, 0x21, 0x30, 0x39, 0x41, 0x57, 0x61, 0x67, 0x7E, 0xE9, 0x2026, 0xFFFD, 0x1F600})
        for (int codepoint = c; codepoint < c + 8; ++codepoint) {
            const int glyph = face.GlyphIndex(codepoint);
            int advance = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            face.HMetrics(glyph, advance, lsb);
            face.BitmapBox(glyph, scale, x0, y0, x1, y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w <= 0 || h <= 0 || w >= 2048 || h >= 2048) continue;
            pixels.assign(static_cast<std::size_t>(w) * h, 0);
            face.MakeBitmap(glyph, pixels.data(), w, h, w, scale);
            inked += std::any_of(pixels.begin(), pixels.end(), [](unsigned char p) { return p > 0; });
        }
    return inked;
}

TEST(FontFile, TheSystemFontsAreReadAndDrawn) {
    int found = 0;
    for (const char* path : kFonts) {
        if (!fs::exists(path)) continue;
        ++found;
        SCOPED_TRACE(path);
        const std::string bytes = testfiles::ReadText(path);
        EXPECT_EQ(CheckTrueTypeFont(bytes), "");
        FontFace face;
        std::string why;
        ASSERT_TRUE(face.Load(bytes, why)) << why;
        EXPECT_NE(face.GlyphIndex('A'), 0);
        EXPECT_GT(DrawEverything(face), 40);
    }
    if (found == 0) GTEST_SKIP() << "no system font (fonts-dejavu-core, fonts-quicksand)";
}

TEST(FontFile, ATruncatedFontIsRefusedWithAReason) {
    const std::string font = FirstFont();
    if (font.empty()) GTEST_SKIP() << "no system font";
    // The end of the last table the rasteriser reads; the ones past it (names, hinting) may go.
    std::size_t end = 0;
    for (const TableSpan& t : Tables(font))
        if (IsRead(t.tag)) end = std::max(end, t.offset + t.length);
    std::vector<std::size_t> lengths = {0, 4, 11, 12, 15, 16, 100, 1000, end - 1};
    for (std::size_t k = 1; k < 64; ++k) lengths.push_back(end * k / 64);
    for (std::size_t length : lengths) {
        const std::string cut = font.substr(0, length);
        EXPECT_NE(CheckTrueTypeFont(cut), "") << "cut to " << length << " of " << end << " bytes";
        FontFace face;
        std::string why;
        EXPECT_FALSE(face.Load(cut, why));
        EXPECT_FALSE(face.loaded());
    }
    EXPECT_EQ(CheckTrueTypeFont(font.substr(0, end)), "") << "only tables that are never read are missing";
}

TEST(FontFile, AGarbledFontIsRefusedOrDrawnWithinItsBytes) {
    const std::string font = FirstFont();
    if (font.empty()) GTEST_SKIP() << "no system font";
    std::mt19937 random(20240611);
    int refused = 0, drawn = 0;
    // Bytes changed inside each table the rasteriser reads, and in the directory itself.
    std::vector<TableSpan> spans = {{"directory", 0, 12 + 16 * Tables(font).size()}};
    for (const TableSpan& t : Tables(font))
        if (IsRead(t.tag)) spans.push_back(t);
    for (const TableSpan& span : spans) {
        for (int variant = 0; variant < 16; ++variant) {
            std::string garbled = font;
            const int changes = 1 + static_cast<int>(random() % 6);
            for (int i = 0; i < changes; ++i) {
                const std::size_t at = span.offset + random() % std::max<std::size_t>(span.length, 1);
                if (at < garbled.size()) garbled[at] = static_cast<char>(random() % 256);
            }
            FontFace face;
            std::string why;
            if (!face.Load(garbled, why)) {
                EXPECT_NE(why, "");
                ++refused;
                continue;
            }
            DrawEverything(face);
            ++drawn;
        }
    }
    // Both kinds of damage occur, so both paths were taken.
    EXPECT_GT(refused, 0);
    EXPECT_GT(drawn, 0);
}

}  // namespace
