/*
 * Checks a TrueType font's structure before stb_truetype reads it, then wraps the loaded face.
 * Checker first locates the tables, then tests the glyph offsets, the character map and each
 * glyph's outline, in that order, since each stage relies on bounds proved by the ones before. Its
 * methods return an empty string for success or a phrase naming the problem. FontFace::Load runs
 * the whole check before handing the bytes to stb, and the other FontFace methods need a
 * successful Load first.
 */
#include "platform/device/font_file.h"

#include <cstdint>
#include <tuple>
#include <vector>

// stb comes in from the system include path, whose warnings the compiler keeps to itself.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace platform {
namespace {

// Composite glyphs of real fonts nest two or three deep.
constexpr int kMaxCompositeDepth = 8;

// Big-endian reads from the font's bytes. The readers do no bounds check of their own, so a caller
// must have established the range with Has or a table length.
struct Bytes {
    std::string_view d;
    bool Has(uint64_t offset, uint64_t length) const {
        // Subtracting instead of adding offset and length keeps a huge offset from wrapping round
        // and passing.
        return offset <= d.size() && length <= d.size() - offset;
    }
    uint8_t U8(uint64_t o) const { return static_cast<uint8_t>(d[o]); }
    uint16_t U16(uint64_t o) const { return static_cast<uint16_t>(U8(o) << 8 | U8(o + 1)); }
    int16_t S16(uint64_t o) const { return static_cast<int16_t>(U16(o)); }
    uint32_t U32(uint64_t o) const { return uint32_t{U16(o)} << 16 | U16(o + 2); }
};

struct Table {
    uint64_t offset = 0, length = 0;
};

class Checker {
  public:
    explicit Checker(std::string_view bytes) : b_{bytes} {}

    std::string Run() {
        // Sixteen bytes cover what the next call reads, including the first font's offset in a
        // collection header.
        if (!b_.Has(0, 16)) return "is too short to be a font";
        const int start = stbtt_GetFontOffsetForIndex(reinterpret_cast<const unsigned char*>(b_.d.data()), 0);
        if (start < 0) return "is not a TrueType font";
        start_ = static_cast<uint64_t>(start);
        if (!b_.Has(start_, 12)) return "its table directory lies past its end";
        tableCount_ = b_.U16(start_ + 4);
        if (!b_.Has(start_ + 12, uint64_t{16} * tableCount_)) return "its table directory lies past its end";

        Table head, hhea, hmtx, maxp;
        // The least lengths cover the fixed fields read below, such as the two bytes at offset 50
        // in head. Tables with 0 here are measured later, against the glyph count or the loca
        // offsets.
        for (const auto& [tag, table, least] : {std::tuple<const char*, Table*, uint64_t>{"cmap", &cmap_, 4},
                                                {"head", &head, 54},
                                                {"hhea", &hhea, 36},
                                                {"hmtx", &hmtx, 0},
                                                {"maxp", &maxp, 6},
                                                {"loca", &loca_, 0},
                                                {"glyf", &glyf_, 0}}) {
            if (std::string why = Find(tag, *table, least); !why.empty()) return why;
        }
        glyphCount_ = b_.U16(maxp.offset + 4);
        if (glyphCount_ == 0) return "has no glyphs";
        longLoca_ = b_.U16(head.offset + 50);
        if (longLoca_ > 1) return "its head table names no known glyph index format";
        // The scale for a pixel height is divided by ascent minus descent, so that difference must
        // be positive.
        if (b_.S16(hhea.offset + 4) <= b_.S16(hhea.offset + 6)) return "its hhea table gives it no height";
        const uint32_t metrics = b_.U16(hhea.offset + 34);
        if (metrics == 0 || metrics > glyphCount_) return "its hhea table counts no usable glyph metrics";
        // The first glyphs have four bytes each, an advance and a bearing; the rest have only a
        // two-byte bearing. With 100 glyphs and 40 metrics that is 160 + 120 = 280 bytes.
        if (hmtx.length < uint64_t{4} * metrics + uint64_t{2} * (glyphCount_ - metrics))
            return "its hmtx table is shorter than its glyphs need";
        if (std::string why = CheckLoca(); !why.empty()) return why;
        if (std::string why = CheckCmap(); !why.empty()) return why;
        state_.assign(glyphCount_, kUnchecked);
        for (uint32_t g = 0; g < glyphCount_; ++g)
            if (std::string why = CheckGlyph(g, 0); !why.empty()) return why;
        return "";
    }

  private:
    // kChecking marks a glyph on the current path of nested parts; kSound marks one that is
    // finished and need not be walked again.
    enum : uint8_t { kUnchecked, kChecking, kSound };

    // The first table with `tag`, as the rasteriser finds it; it must lie within the file.
    std::string Find(const char* tag, Table& table, uint64_t least) const {
        for (uint32_t i = 0; i < tableCount_; ++i) {
            const uint64_t record = start_ + 12 + uint64_t{16} * i;
            if (b_.d.compare(record, 4, tag) != 0) continue;
            table.offset = b_.U32(record + 8);
            table.length = b_.U32(record + 12);
            if (!b_.Has(table.offset, table.length))
                return std::string("its ") + tag + " table lies past its end";
            if (table.length < least) return std::string("its ") + tag + " table is too short";
            // The rasteriser uses offset 0 to mean that a table was not found.
            if (table.offset == 0) return std::string("its ") + tag + " table is misplaced";
            return "";
        }
        if (std::string_view(tag) == "glyf") return "has no TrueType outlines";
        return std::string("has no ") + tag + " table";
    }

    uint64_t GlyphOffset(uint32_t glyph) const {
        // The short format stores half the offset: an entry of 50 means byte 100.
        return longLoca_ ? b_.U32(loca_.offset + uint64_t{4} * glyph)
                         : uint64_t{b_.U16(loca_.offset + uint64_t{2} * glyph)} * 2;
    }

    std::string CheckLoca() const {
        // There is one entry more than there are glyphs, so a glyph's end can be read as the start
        // of the next. Ten glyphs in the long format need 44 bytes.
        if (loca_.length < (longLoca_ ? 4u : 2u) * (uint64_t{glyphCount_} + 1))
            return "its loca table is shorter than its glyphs need";
        uint64_t previous = 0;
        for (uint32_t g = 0; g <= glyphCount_; ++g) {
            const uint64_t at = GlyphOffset(g);
            // Offsets may repeat but not fall, so the length CheckGlyph computes by subtraction
            // cannot wrap below zero.
            if (at < previous || at > glyf_.length) return "its loca table points outside its glyf table";
            previous = at;
        }
        return "";
    }

    std::string CheckCmap() const {
        const uint64_t records = b_.U16(cmap_.offset + 2);
        if (cmap_.length < 4 + 8 * records) return "its cmap table is shorter than its records";
        // The rasteriser takes the last Unicode map it finds.
        uint64_t map = 0;
        bool found = false;
        for (uint64_t i = 0; i < records; ++i) {
            const uint64_t record = cmap_.offset + 4 + 8 * i;
            const uint16_t platform = b_.U16(record), encoding = b_.U16(record + 2);
            if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
                map = b_.U32(record + 4);
                found = true;
            }
        }
        if (!found || map == 0) return "has no Unicode character map";
        // Four bytes are enough for the format and the 16-bit length that format 0 reads; the
        // longer headers are tested case by case.
        if (map > cmap_.length || cmap_.length - map < 4) return "its character map lies past its cmap table";
        const uint64_t room = cmap_.length - map, at = cmap_.offset + map;
        const uint16_t format = b_.U16(at);
        const char* const outside = "its character map is longer than its cmap table";
        switch (format) {
            case 0:
                return b_.U16(at + 2) <= room ? "" : outside;
            case 6:
                // The header's size is tested first, so the count at offset 8 is read only when it
                // lies inside the table. Formats 12 and 13 follow the same order.
                return room >= 10 && 10 + uint64_t{2} * b_.U16(at + 8) <= room ? "" : outside;
            case 12:
            case 13:
                return room >= 16 && 16 + uint64_t{12} * b_.U32(at + 12) <= room ? "" : outside;
            case 4:
                return CheckSegmentMap(at, room);
            default:
                return "uses a character map of format " + std::to_string(format) +
                       ", which is not supported";
        }
    }

    // Format 4: the rasteriser's binary search trusts the header's search fields and every range offset.
    std::string CheckSegmentMap(uint64_t at, uint64_t room) const {
        if (room < 14) return "its character map is longer than its cmap table";
        const uint64_t segments = b_.U16(at + 6) / 2;
        if (segments == 0) return "its character map has no segments";
        // Sixteen bytes of header and padding, then four arrays with two bytes per segment.
        if (16 + 8 * segments > room) return "its character map is longer than its cmap table";
        uint64_t power = 1, log = 0;
        // Finds the largest power of two not above the segment count. Ten segments give power 8
        // and log 3, so the header must hold 16, 3 and 4.
        while (power * 2 <= segments) {
            power *= 2;
            ++log;
        }
        if (b_.U16(at + 8) != 2 * power || b_.U16(at + 10) != log ||
            b_.U16(at + 12) != 2 * (segments - power))
            return "its character map's search fields do not match its segments";
        // The end codes are followed by two bytes of padding; the step of 4 * segments passes over
        // the start codes and the deltas.
        const uint64_t ends = at + 14, starts = ends + 2 * segments + 2, offsets = starts + 4 * segments;
        for (uint64_t k = 0; k < segments; ++k) {
            const uint16_t end = b_.U16(ends + 2 * k), first = b_.U16(starts + 2 * k);
            // The binary search needs end codes that strictly rise.
            if (k > 0 && end <= b_.U16(ends + 2 * k - 2))
                return "its character map's segments are out of order";
            const uint16_t rangeOffset = b_.U16(offsets + 2 * k);
            // With a range offset of 0 the glyph comes from the delta alone, and a segment that
            // starts after its end holds no character; neither needs a look-up in the glyph array.
            if (rangeOffset == 0 || first > end) continue;
            // Where the glyph of the segment's last character is read, from the start of the map.
            const uint64_t last =
                (offsets + 2 * k - at) + rangeOffset + 2 * static_cast<uint64_t>(end - first);
            // A range offset counts from its own position. With one segment the offsets start at
            // 22; for characters 65 to 90 and a range offset of 2, last is 22 + 2 + 50 = 74, so
            // the map needs 76 bytes. Earlier characters of the segment read lower positions.
            if (last + 2 > room) return "its character map points past its cmap table";
        }
        // This guarantees that each 16-bit character has a segment whose end is not below it.
        if (b_.U16(ends + 2 * (segments - 1)) != 0xFFFF) return "its character map does not end at U+FFFF";
        return "";
    }

    // Walks a glyph and its parts depth first. Parts shared by several glyphs are checked once,
    // and meeting a glyph still marked kChecking reveals a cycle.
    std::string CheckGlyph(uint32_t glyph, int depth) {
        if (state_[glyph] == kSound) return "";
        if (state_[glyph] == kChecking || depth > kMaxCompositeDepth)
            return "its glyph " + std::to_string(glyph) + " is made of itself";
        const uint64_t from = GlyphOffset(glyph), to = GlyphOffset(glyph + 1);
        // Equal offsets mean a glyph without an outline, such as a space.
        if (from == to) {
            state_[glyph] = kSound;
            return "";
        }
        const uint64_t at = glyf_.offset + from, length = to - from;
        const std::string bad = "its glyph " + std::to_string(glyph) + " is damaged";
        // Ten bytes hold the contour count and the bounding box.
        if (length < 10) return bad;
        const int contours = b_.S16(at);
        // Must be set before descending into parts, or a glyph that contains itself would not be
        // noticed here.
        state_[glyph] = kChecking;
        if (contours > 0) {
            if (!SimpleGlyphFits(at, length, static_cast<uint64_t>(contours))) return bad;
        } else if (contours < 0) {
            uint64_t p = 10;
            for (bool more = true; more;) {
                if (p + 4 > length) return bad;
                const uint16_t flags = b_.U16(at + p), part = b_.U16(at + p + 2);
                p += 4;
                // Placement by matching points is not supported by the rasteriser.
                if (!(flags & 2)) return bad;
                // Bit 0 selects two 16-bit placement values over two single bytes. The next line
                // adds the optional transform: one scale, two scales or a 2 by 2 matrix, at two
                // bytes per number.
                p += (flags & 1) ? 4 : 2;
                p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
                if (p > length) return bad;
                // A part number beyond the glyph count has no loca entry or state_ slot, so it is
                // not followed.
                if (part < glyphCount_)
                    if (std::string why = CheckGlyph(part, depth + 1); !why.empty()) return why;
                more = (flags & 32) != 0;
            }
        }
        state_[glyph] = kSound;
        return "";
    }

    // Contour ends, instructions, flags and coordinates of a simple glyph, all within its bytes.
    bool SimpleGlyphFits(uint64_t at, uint64_t length, uint64_t contours) const {
        // Ten header bytes, two per contour end, and two for the instruction length read below.
        if (12 + 2 * contours > length) return false;
        uint64_t previousEnd = 0;
        for (uint64_t j = 0; j < contours; ++j) {
            const uint64_t end = b_.U16(at + 10 + 2 * j);
            if (j > 0 && end <= previousEnd) return false;
            previousEnd = end;
        }
        // The ends strictly rise, so the last one gives the point count: ends 3 and 7 make 8
        // points.
        const uint64_t points = previousEnd + 1;
        // This may already lie past the glyph when the instruction length is too large; the first
        // turn of the flag loop catches that, as there is at least one point.
        uint64_t p = 12 + 2 * contours + b_.U16(at + 10 + 2 * contours);
        std::vector<uint8_t> flags(points);
        uint8_t flag = 0, repeat = 0;
        for (uint64_t i = 0; i < points; ++i) {
            if (repeat == 0) {
                if (p >= length) return false;
                flag = b_.U8(at + p++);
                if (flag & 8) {
                    if (p >= length) return false;
                    // The flag then serves this point and the next repeat points, with no further
                    // bytes read for them.
                    repeat = b_.U8(at + p++);
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // All x coordinates come first, then all y. Each takes one byte, two, or none when it
        // equals the previous one: flag 0x22 takes one byte for x and none for y.
        for (uint8_t f : flags) p += (f & 2) ? 1 : (f & 16) ? 0 : 2;
        for (uint8_t f : flags) p += (f & 4) ? 1 : (f & 32) ? 0 : 2;
        if (p > length) return false;
        // A contour that starts off the curve looks at its next point: the last point cannot start one.
        for (uint64_t j = 0; j < contours; ++j) {
            // A contour starts one point after the end of the contour before it.
            const uint64_t first = j == 0 ? 0 : uint64_t{b_.U16(at + 10 + 2 * (j - 1))} + 1;
            if (first + 1 >= points && !(flags[first] & 1)) return false;
        }
        return true;
    }

    Bytes b_;
    uint64_t start_ = 0;
    uint32_t tableCount_ = 0, glyphCount_ = 0;
    uint16_t longLoca_ = 0;
    Table cmap_, loca_, glyf_;
    std::vector<uint8_t> state_;
};

}  // namespace

// The result reads on from a file's name, as in "is too short to be a font"; empty means that the
// checks passed.
std::string CheckTrueTypeFont(std::string_view bytes) {
    return Checker(bytes).Run();
}

FontFace::FontFace() = default;
FontFace::~FontFace() = default;

bool FontFace::Load(std::string bytes, std::string& why) {
    // On failure the function returns before touching data_ or info_, so a face loaded earlier
    // stays in place.
    why = CheckTrueTypeFont(bytes);
    if (!why.empty()) return false;
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    auto info = std::make_unique<stbtt_fontinfo>();
    if (!stbtt_InitFont(info.get(), data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        why = "cannot be read as a font";
        return false;
    }
    // A moved vector keeps its buffer, which the face points into.
    data_ = std::move(data);
    glyphCount_ = info->numGlyphs;
    info_ = std::move(info);
    return true;
}

float FontFace::ScaleForPixelHeight(float pixels) const {
    return stbtt_ScaleForPixelHeight(info_.get(), pixels);
}

void FontFace::VMetrics(int& ascent, int& descent, int& lineGap) const {
    stbtt_GetFontVMetrics(info_.get(), &ascent, &descent, &lineGap);
}

int FontFace::GlyphIndex(int codepoint) const {
    const int glyph = stbtt_FindGlyphIndex(info_.get(), codepoint);
    // The character map's glyph numbers are not compared with the glyph count during the check, so
    // one out of range becomes 0 here, the missing glyph.
    return glyph >= 0 && glyph < glyphCount_ ? glyph : 0;
}

void FontFace::HMetrics(int glyph, int& advance, int& leftSideBearing) const {
    stbtt_GetGlyphHMetrics(info_.get(), glyph, &advance, &leftSideBearing);
}

// The box is in pixels relative to the glyph's origin with y growing downwards, so parts above the
// baseline have negative y.
void FontFace::BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const {
    stbtt_GetGlyphBitmapBox(info_.get(), glyph, scale, scale, &x0, &y0, &x1, &y1);
}

// Use the scale given to BitmapBox, with width and height taken from its box. The caller owns out,
// whose rows lie stride bytes apart.
void FontFace::MakeBitmap(int glyph, unsigned char* out, int width, int height, int stride,
                          float scale) const {
    stbtt_MakeGlyphBitmap(info_.get(), out, width, height, stride, scale, scale, glyph);
}

}  // namespace platform
