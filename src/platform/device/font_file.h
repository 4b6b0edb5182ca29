#pragma once
// A TrueType font read from a file the game does not own: its tables are checked against its length
// before the rasteriser (stb_truetype, which trusts every offset it reads) ever sees it, so a truncated
// or garbled font is refused with a reason instead of reading past its end.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stbtt_fontinfo;

namespace platform {

// Why `bytes` cannot be drawn from safely ("its glyf table lies past its end", ...), or an empty string
// when every table the rasteriser reads lies within them.
std::string CheckTrueTypeFont(std::string_view bytes);

class FontFace {
  public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Checks and takes the font's bytes. False with `why` set when they cannot be used; the face is then
    // left as it was.
    bool Load(std::string bytes, std::string& why);
    bool loaded() const { return info_ != nullptr; }

    float ScaleForPixelHeight(float pixels) const;
    void VMetrics(int& ascent, int& descent, int& lineGap) const;
    // The glyph of a character; one the font maps past its own glyphs is its missing-character glyph (0).
    int GlyphIndex(int codepoint) const;
    void HMetrics(int glyph, int& advance, int& leftSideBearing) const;
    void BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const;
    void MakeBitmap(int glyph, unsigned char* out, int width, int height, int stride, float scale) const;

  private:
    std::vector<unsigned char> data_;
    std::unique_ptr<stbtt_fontinfo> info_;
    int glyphCount_ = 0;
};

}  // namespace platform
