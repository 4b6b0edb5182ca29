#include "platform/gles/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

#include "platform/device/debug.h"
#include "platform/device/font_file.h"
#include "platform/device/install_dir.h"
#include "platform/gles/gl_util.h"
#include "platform/gles/renderer.h"

namespace platform::gles {
namespace {

constexpr float kPi = 3.14159265f;
// A panel at least this opaque over the whole screen hides the scene (the advertisement's cover is 0.96).
constexpr float kCoveringOpacity = 0.95f;

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in float aType;
layout(location = 3) in vec4 aP0;
layout(location = 4) in vec4 aP1;
layout(location = 5) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vLocal;
flat out float vType;
out vec4 vP0;
flat out vec4 vP1;
out vec4 vColor;
void main() {
    vLocal = aLocal;
    vType = aType;
    vP0 = aP0;
    vP1 = aP1;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are signed distances in pixels, so every edge gets one pixel of anti-aliasing at any size.
const char* kFragment = R"(#version 300 es
precision highp float;
in vec2 vLocal;
flat in float vType;
in vec4 vP0;
flat in vec4 vP1;
in vec4 vColor;
out vec4 fragColor;

float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
    return length(pa - ba * h);
}
float triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}

void main() {
    int type = int(vType + 0.5);
    float a = 1.0;
    if (type == 0) {
        // Box: half size, corner radius, ring thickness; fill mode, amount, edge softness, start angle.
        float d = roundBox(vLocal, vP0.xy, vP0.z);
        if (vP0.w > 0.0) d = abs(d + vP0.w * 0.5) - vP0.w * 0.5;
        a = clamp(0.5 - d / max(vP1.z, 1.0), 0.0, 1.0);
        int mode = int(vP1.x + 0.5);
        if (mode == 1) a *= step((vLocal.x + vP0.x) / (2.0 * vP0.x), vP1.y);
        if (mode == 2) a *= step((vLocal.y + vP0.y) / (2.0 * vP0.y), vP1.y);
        if (mode == 3) {
            // Clockwise from the top, like a clock's hand.
            float turn = atan(vLocal.x, vLocal.y) - vP1.w;
            float frac = mod(turn, 6.2831853) / 6.2831853;
            a *= step(frac, vP1.y);
        }
    } else if (type == 1) {
        a = clamp(0.5 - (segment(vLocal, vP0.xy, vP0.zw) - vP1.x), 0.0, 1.0);
    } else {
        a = clamp(0.5 - triangle(vLocal, vP0.xy, vP0.zw, vP1.xy), 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Glyphs (their coverage in the atlas's red channel, type 3) and raw images (type 4) in a program of their
// own: a processor's driver works every branch of a shader for every pixel, so text and pictures need
// not pay for the shapes' distances, nor shapes for a texture.
const char* kPictureFragment = R"(#version 300 es
precision highp float;
flat in float vType;
in vec4 vP0;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;

void main() {
    vec4 t = texture(uTex, vP0.xy);
    fragColor = vType < 3.5 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

struct Vertex {
    float pos[2];
    float local[2];
    float type;
    float p0[4];
    float p1[4];
    float color[4];
};

struct Glyph {
    float u0, v0, u1, v1;
    int x0, y0, x1, y1;  // bitmap box relative to the pen, pixels, y down
    float advance;
};

// Glyphs are rasterised at the size they are drawn and kept on shelves of one atlas this wide. It is
// only as tall as the glyphs in use have needed, up to about the screen's height (glyphs are sized by
// the screen): a text growing or shrinking in an animation asks for every size on its way, so an atlas
// allowed more would only fill with sizes no longer shown.
constexpr int kAtlas = 2048;
constexpr int kAtlasFirstRows = 256;

// The code points of UTF-8 text; a broken sequence reads as U+FFFD.
void DecodeUtf8(const std::string& text, std::vector<int>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        int cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d >> 6) != 2) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? len : 1;
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Color Scaled(Color c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

}  // namespace

struct UIPass::Impl {
    GLuint program = 0, pictures = 0, vao = 0, vbo = 0, atlas = 0, white = 0;
    GLuint batchProgram = 0;                          // the program of the quads queued now
    GLint uScreen[2] = {-1, -1}, uTex[2] = {-1, -1};  // the shapes', the pictures'
    std::vector<Vertex> verts;
    GLuint boundTexture = 0;
    Renderer* renderer = nullptr;
    // The frame's veil, found before the scene is drawn; while `tinting`, what is drawn lies under a veil
    // the renderer laid already, and is seen through it.
    UI::Veil veil;
    bool tinting = false;

    FontFace font;
    std::unordered_map<uint64_t, Glyph> glyphs;
    std::vector<uint8_t> scratch;
    std::vector<int> codepoints;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    int atlasRows = kAtlasFirstRows, atlasMostRows = kAtlas;

    struct ImageTexture {
        std::weak_ptr<Texture> source;
        GLuint id = 0;
        uint64_t version = 0;
    };
    std::unordered_map<const Texture*, ImageTexture> images;

    ~Impl() {
        if (program) glDeleteProgram(program);
        if (pictures) glDeleteProgram(pictures);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (atlas) glDeleteTextures(1, &atlas);
        if (white) glDeleteTextures(1, &white);
        for (auto& [key, img] : images) glDeleteTextures(1, &img.id);
    }

    // ------------------------------------------------------------ batching

    void Quad(float cx, float cy, float hw, float hh, float type, const float p0[4], const float p1[4],
              Color c, const float* uv = nullptr) {
        const GLuint wanted = type >= 3.0f ? pictures : program;
        if (wanted != batchProgram) {
            Flush();
            glUseProgram(wanted);
            batchProgram = wanted;
        }
        float xs[2] = {cx - hw, cx + hw}, ys[2] = {cy - hh, cy + hh};
        int order[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (auto& o : order) {
            Vertex v{};
            v.pos[0] = xs[o[0]];
            v.pos[1] = ys[o[1]];
            v.local[0] = v.pos[0] - cx;
            v.local[1] = v.pos[1] - cy;
            v.type = type;
            for (int i = 0; i < 4; ++i) {
                v.p0[i] = p0[i];
                v.p1[i] = p1[i];
            }
            if (uv) {
                v.p0[0] = uv[o[0] == 0 ? 0 : 2];
                v.p0[1] = uv[o[1] == 0 ? 3 : 1];  // textures are stored top row first
            }
            v.color[0] = c.r;
            v.color[1] = c.g;
            v.color[2] = c.b;
            v.color[3] = c.a;
            if (tinting) {
                // Over then under a veil of colour V and opacity a, a colour C at opacity o gives what
                // C mixed a of the way to V gives at opacity o, drawn over the veil.
                const Color& t = veil.color;
                v.color[0] += (t.r - c.r) * t.a;
                v.color[1] += (t.g - c.g) * t.a;
                v.color[2] += (t.b - c.b) * t.a;
            }
            verts.push_back(v);
        }
    }

    void Flush() {
        if (verts.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
        renderer->CountDrawCall();
        verts.clear();
    }

    void Bind(GLuint tex) {
        if (tex == boundTexture) return;
        Flush();
        glBindTexture(GL_TEXTURE_2D, tex);
        boundTexture = tex;
    }

    // ------------------------------------------------------------ primitives (pixels)

    void Box(float cx, float cy, float hw, float hh, float radius, Color c, float ring = 0, int fillMode = 0,
             float fill = 1, float soft = 1, float start = 0) {
        if (c.a <= 0.0f || hw <= 0 || hh <= 0) return;
        radius = std::min(radius, std::min(hw, hh));
        float p0[4] = {hw, hh, radius, ring};
        float p1[4] = {static_cast<float>(fillMode), fill, soft, start};
        float m = soft + 1.0f;
        Quad(cx, cy, hw + m, hh + m, 0, p0, p1, c);
    }
    void Segment(float ax, float ay, float bx, float by, float r, Color c) {
        float cx = (ax + bx) * 0.5f, cy = (ay + by) * 0.5f;
        float hw = std::abs(bx - ax) * 0.5f + r + 1, hh = std::abs(by - ay) * 0.5f + r + 1;
        float p0[4] = {ax - cx, ay - cy, bx - cx, by - cy};
        float p1[4] = {r, 0, 0, 0};
        Quad(cx, cy, hw, hh, 1, p0, p1, c);
    }
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, Color c) {
        float lo[2] = {std::min({x0, x1, x2}), std::min({y0, y1, y2})};
        float hi[2] = {std::max({x0, x1, x2}), std::max({y0, y1, y2})};
        float cx = (lo[0] + hi[0]) * 0.5f, cy = (lo[1] + hi[1]) * 0.5f;
        float p0[4] = {x0 - cx, y0 - cy, x1 - cx, y1 - cy};
        float p1[4] = {x2 - cx, y2 - cy, 0, 0};
        Quad(cx, cy, (hi[0] - lo[0]) * 0.5f + 1, (hi[1] - lo[1]) * 0.5f + 1, 2, p0, p1, c);
    }

    // ------------------------------------------------------------ text

    const Glyph& GlyphFor(int px, int codepoint) {
        uint64_t key = (static_cast<uint64_t>(px) << 32) | static_cast<uint32_t>(codepoint);
        auto it = glyphs.find(key);
        if (it != glyphs.end()) return it->second;
        float scale = font.ScaleForPixelHeight(static_cast<float>(px));
        const int glyph = font.GlyphIndex(codepoint);
        int advance = 0, lsb = 0;
        font.HMetrics(glyph, advance, lsb);
        Glyph g{};
        g.advance = advance * scale;
        font.BitmapBox(glyph, scale, g.x0, g.y0, g.x1, g.y1);
        int w = g.x1 - g.x0, h = g.y1 - g.y0;
        // A glyph larger than the whole atlas (a font with a wild outline) is left undrawn: no room
        // could ever be made for it.
        if (w >= kAtlas || h >= atlasMostRows) w = h = 0;
        if (w > 0 && h > 0) {
            if (shelfX + w + 1 > kAtlas) {
                shelfX = 0;
                shelfY += shelfH + 1;
                shelfH = 0;
            }
            if (shelfY + h + 1 > atlasRows) {
                // Full: start again, in a taller atlas while it may grow; the glyphs in use are made
                // again as they are asked for.
                Flush();
                glyphs.clear();
                shelfX = shelfY = shelfH = 0;
                if (atlasRows < atlasMostRows) {
                    atlasRows = std::min(atlasMostRows, atlasRows * 2);
                    SizeAtlas();
                }
                return GlyphFor(px, codepoint);
            }
            scratch.assign(static_cast<std::size_t>(w) * h, 0);
            font.MakeBitmap(glyph, scratch.data(), w, h, w, scale);
            Flush();  // the atlas changes under glyphs already queued only where they are not
            glBindTexture(GL_TEXTURE_2D, atlas);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX, shelfY, w, h, GL_RED, GL_UNSIGNED_BYTE, scratch.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glBindTexture(GL_TEXTURE_2D, boundTexture);
            g.u0 = static_cast<float>(shelfX) / kAtlas;
            g.v0 = static_cast<float>(shelfY) / static_cast<float>(atlasRows);
            g.u1 = static_cast<float>(shelfX + w) / kAtlas;
            g.v1 = static_cast<float>(shelfY + h) / static_cast<float>(atlasRows);
            shelfX += w + 1;
            shelfH = std::max(shelfH, h);
        }
        return glyphs.emplace(key, g).first->second;
    }

    // Storage for `atlasRows` rows, left unwritten: only the glyphs' own boxes are ever read.
    void SizeAtlas() {
        glBindTexture(GL_TEXTURE_2D, atlas);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlas, atlasRows, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, boundTexture);
    }

    // Digits share the widest digit's advance, so a changing number does not jitter.
    float Advance(int px, int c, float digitAdvance) {
        if (c >= '0' && c <= '9') return digitAdvance;
        return GlyphFor(px, c).advance;
    }
    float DigitAdvance(int px) {
        float w = 0;
        for (char d = '0'; d <= '9'; ++d) w = std::max(w, GlyphFor(px, d).advance);
        return w;
    }

    void DrawText(const std::string& text, const Rect& r, float sizePx, Text::Align align, Color c,
                  bool shadow, Color outline = {0, 0, 0, 0}) {
        if (text.empty() || c.a <= 0.0f || sizePx < 2.0f) return;
        int px = std::max(2, static_cast<int>(std::lround(sizePx)));
        DecodeUtf8(text, codepoints);
        float width = 0, digit = DigitAdvance(px);
        for (int ch : codepoints) width += Advance(px, ch, digit);
        // Too wide for its box: the same text, smaller.
        if (width > r.width && width > 0) {
            px = std::max(2, static_cast<int>(px * r.width / width));
            digit = DigitAdvance(px);
            width = 0;
            for (int ch : codepoints) width += Advance(px, ch, digit);
        }
        float scale = font.ScaleForPixelHeight(static_cast<float>(px));
        int ascent = 0, descent = 0, gap = 0;
        font.VMetrics(ascent, descent, gap);
        float baseline = r.y + r.height * 0.5f - (ascent + descent) * 0.5f * scale;
        float x = r.x;
        if (align == Text::Align::Center) x = r.x + (r.width - width) * 0.5f;
        if (align == Text::Align::Right) x = r.x + r.width - width;
        Bind(atlas);
        auto pass = [&](float dx, float dy, Color col) {
            float pen = x;
            for (int ch : codepoints) {
                float adv = Advance(px, ch, digit);
                const Glyph& g = GlyphFor(px, ch);
                float shift = (ch >= '0' && ch <= '9') ? (adv - g.advance) * 0.5f : 0.0f;
                if (g.x1 > g.x0) {
                    float gx0 = std::round(pen + shift) + g.x0 + dx, gx1 = gx0 + (g.x1 - g.x0);
                    float gy1 = std::round(baseline) - g.y0 + dy, gy0 = gy1 - (g.y1 - g.y0);
                    float uv[4] = {g.u0, g.v0, g.u1, g.v1};
                    float p1[4] = {0, 0, 0, 0};
                    Quad((gx0 + gx1) * 0.5f, (gy0 + gy1) * 0.5f, (gx1 - gx0) * 0.5f, (gy1 - gy0) * 0.5f, 3,
                         uv, p1, col, uv);
                }
                pen += adv;
            }
        };
        if (shadow) pass(0, -std::max(1.0f, px * 0.05f), {0.02f, 0.03f, 0.08f, c.a * 0.35f});
        if (outline.a > 0.0f) {
            // A rim round every glyph: the text reads over anything.
            const float d = std::max(1.5f, px * 0.06f);
            const Color rim = Scaled(outline, c.a);
            for (int k = 0; k < 12; ++k) {
                const float a = static_cast<float>(k) * kPi / 6.0f;
                pass(std::round(d * std::cos(a)), std::round(d * std::sin(a)), rim);
            }
        }
        pass(0, 0, c);
    }

    // ------------------------------------------------------------ icons

    // A glyph's pen: points in the icon's unit (its half side, from its middle, y up), one stroke weight.
    struct Pen {
        Impl& m;
        float cx, cy, s;
        float u;  // the icon's unit: its half side
        float w;  // stroke radius
        Color c;

        std::pair<float, float> At(float x, float y) const { return {cx + x * u, cy + y * u}; }
        void Seg(float ax, float ay, float bx, float by) const {
            auto a = At(ax, ay);
            auto b = At(bx, by);
            m.Segment(a.first, a.second, b.first, b.second, w, c);
        }
        void Tri(float ax, float ay, float bx, float by, float qx, float qy) const {
            auto a = At(ax, ay);
            auto b = At(bx, by);
            auto q = At(qx, qy);
            m.Triangle(a.first, a.second, b.first, b.second, q.first, q.second, c);
        }
        void Quad(float ax, float ay, float bx, float by, float qx, float qy, float dx, float dy) const {
            Tri(ax, ay, bx, by, qx, qy);
            Tri(ax, ay, qx, qy, dx, dy);
        }
        void Box(float x, float y, float hw, float hh, float r, Color col) const {
            auto p = At(x, y);
            m.Box(p.first, p.second, hw * u, hh * u, r * u, col);
        }
        void Disc(float x, float y, float r, Color col) const { Box(x, y, r, r, r, col); }
        // A stroked arc of radius r: `span` turns, centred on the direction `towards` (radians, clockwise
        // from straight up).
        void Arc(float x, float y, float r, float span, float towards) const {
            auto p = At(x, y);
            m.Box(p.first, p.second, r * u + w, r * u + w, r * u + w, c, 2 * w, 3, span, 1,
                  towards - span * kPi);
        }
        void Cross(float x, float y, float r) const {
            Seg(x - r, y + r, x + r, y - r);
            Seg(x - r, y - r, x + r, y + r);
        }
    };

    // In a box of side `s` around (cx, cy), drawn to fill it: every glyph reaches about 0.9 of the box's
    // half side, round ones a little further (they look smaller than square ones of the same size), with
    // one stroke weight for every icon.
    void DrawIcon(Icon icon, float cx, float cy, float s, Color c, float turn = 0.0f) {
        const Pen p{*this, cx, cy, s, s * 0.5f, std::max(1.5f, s * 0.075f), c};
        if (DrawControlIcon(p, icon) || DrawSoundIcon(p, icon) || DrawServiceIcon(p, icon)) return;
        DrawBadgeIcon(p, icon, turn);
    }

    // Play, pause, restart, close, back and the carousel's arrows; false for any other icon.
    static bool DrawControlIcon(const Pen& p, Icon icon) {
        switch (icon) {
            case Icon::Play:
                // Its middle a little right of the box's, where the eye puts a triangle's weight.
                p.Tri(-0.5f, 0.82f, -0.5f, -0.82f, 0.88f, 0.0f);
                return true;
            case Icon::Pause:
                p.Box(-0.36f, 0.0f, 0.17f, 0.78f, 0.08f, p.c);
                p.Box(0.36f, 0.0f, 0.17f, 0.78f, 0.08f, p.c);
                return true;
            case Icon::Restart:
                // Round from the top's left, clockwise, nearly all the way, the head back at the top.
                p.Arc(0.0f, 0.0f, 0.66f, 0.8f, 0.55f + 0.8f * kPi);
                p.Tri(0.0f, 1.0f, 0.0f, 0.32f, -0.58f, 0.66f);
                return true;
            case Icon::Close:
                p.Cross(0.0f, 0.0f, 0.58f);
                return true;
            case Icon::Back:
                p.Seg(-0.7f, 0.0f, 0.75f, 0.0f);
                p.Seg(-0.7f, 0.0f, -0.15f, 0.55f);
                p.Seg(-0.7f, 0.0f, -0.15f, -0.55f);
                return true;
            case Icon::Previous:
                p.Seg(0.2f, 0.55f, -0.3f, 0.0f);
                p.Seg(-0.3f, 0.0f, 0.2f, -0.55f);
                return true;
            case Icon::Next:
                p.Seg(-0.2f, 0.55f, 0.3f, 0.0f);
                p.Seg(0.3f, 0.0f, -0.2f, -0.55f);
                return true;
            default:
                return false;
        }
    }

    static void DrawSpeaker(const Pen& p) {
        p.Box(-0.68f, 0.0f, 0.2f, 0.26f, 0.06f, p.c);
        p.Quad(-0.5f, 0.26f, -0.5f, -0.26f, -0.08f, -0.7f, -0.08f, 0.7f);
    }
    static void DrawNote(const Pen& p) {
        // Two beamed quavers.
        p.Disc(-0.48f, -0.58f, 0.24f, p.c);
        p.Disc(0.5f, -0.42f, 0.24f, p.c);
        p.Seg(-0.28f, -0.55f, -0.28f, 0.6f);
        p.Seg(0.7f, -0.4f, 0.7f, 0.78f);
        const float w = p.w, u = p.u;
        p.Quad(-0.28f - w / u, 0.42f, 0.7f + w / u, 0.6f, 0.7f + w / u, 0.88f, -0.28f - w / u, 0.7f);
    }

    // The sound and music switches, on and off; false for any other icon.
    static bool DrawSoundIcon(const Pen& p, Icon icon) {
        const float slash = 0.82f;
        switch (icon) {
            case Icon::SoundOn:
                DrawSpeaker(p);
                p.Arc(0.0f, 0.0f, 0.4f, 0.25f, kPi * 0.5f);
                p.Arc(0.0f, 0.0f, 0.78f, 0.25f, kPi * 0.5f);
                return true;
            case Icon::SoundOff:
                DrawSpeaker(p);
                p.Cross(0.56f, 0.0f, 0.3f);
                return true;
            case Icon::MusicOn:
                DrawNote(p);
                return true;
            case Icon::MusicOff:
                DrawNote(p);
                p.Seg(-slash, slash, slash, -slash);
                return true;
            default:
                return false;
        }
    }

    // Share, gift, video, character, settings, star and Facebook; false for any other icon.
    static bool DrawServiceIcon(const Pen& p, Icon icon) {
        const Color c = p.c;
        switch (icon) {
            case Icon::Share:
                // An arrow rising out of an open tray.
                p.Seg(0.0f, -0.3f, 0.0f, 0.9f);
                p.Seg(0.0f, 0.9f, -0.36f, 0.54f);
                p.Seg(0.0f, 0.9f, 0.36f, 0.54f);
                p.Seg(-0.3f, 0.22f, -0.66f, 0.22f);
                p.Seg(-0.66f, 0.22f, -0.66f, -0.86f);
                p.Seg(-0.66f, -0.86f, 0.66f, -0.86f);
                p.Seg(0.66f, -0.86f, 0.66f, 0.22f);
                p.Seg(0.66f, 0.22f, 0.3f, 0.22f);
                return true;
            case Icon::Gift:
                p.Box(0.0f, -0.36f, 0.7f, 0.52f, 0.08f, c);
                p.Box(0.0f, 0.3f, 0.86f, 0.18f, 0.06f, c);
                p.Box(0.0f, -0.2f, 0.11f, 0.72f, 0.0f, Scaled({0.0f, 0.0f, 0.0f, 1.0f}, c.a * 0.28f));
                p.Arc(-0.26f, 0.7f, 0.18f, 1.0f, 0.0f);
                p.Arc(0.26f, 0.7f, 0.18f, 1.0f, 0.0f);
                return true;
            case Icon::Video:
                // A film camera: the body, and the lens's cone to the right.
                p.Box(-0.2f, 0.0f, 0.6f, 0.48f, 0.16f, c);
                p.Tri(0.36f, 0.0f, 0.92f, 0.5f, 0.92f, -0.5f);
                return true;
            case Icon::Character:
                p.Disc(0.0f, 0.46f, 0.36f, c);
                p.Box(0.0f, -0.58f, 0.68f, 0.34f, 0.34f, c);
                return true;
            case Icon::Settings:
                DrawGear(p);
                return true;
            case Icon::Star:
                DrawStar(p);
                return true;
            case Icon::Facebook:
                p.m.DrawText("f", {p.cx - p.u, p.cy - p.u, 2 * p.u, 2 * p.u}, p.s * 1.2f, Text::Align::Center,
                             c, false);
                return true;
            default:
                return false;
        }
    }

    static void DrawGear(const Pen& p) {
        const float u = p.u;
        auto c0 = p.At(0.0f, 0.0f);
        p.m.Box(c0.first, c0.second, 0.62f * u, 0.62f * u, 0.62f * u, p.c, 0.34f * u);
        for (int i = 0; i < 8; ++i) {
            float a = i * kPi / 4.0f;
            auto a0 = p.At(std::sin(a) * 0.6f, std::cos(a) * 0.6f);
            auto a1 = p.At(std::sin(a) * 0.84f, std::cos(a) * 0.84f);
            p.m.Segment(a0.first, a0.second, a1.first, a1.second, 0.15f * u, p.c);
        }
    }

    static void DrawStar(const Pen& p) {
        float pts[10][2];
        for (int i = 0; i < 10; ++i) {
            float a = i * kPi / 5.0f;
            float r = i % 2 == 0 ? 0.95f : 0.42f;
            pts[i][0] = std::sin(a) * r;
            pts[i][1] = std::cos(a) * r - 0.08f;
        }
        // Five points on a solid middle, so no seam shows between the pieces.
        for (int i = 0; i < 10; i += 2) {
            const float* inner0 = pts[(i + 9) % 10];
            const float* inner1 = pts[i + 1];
            p.Tri(inner0[0], inner0[1], pts[i][0], pts[i][1], inner1[0], inner1[1]);
        }
        p.Disc(0.0f, -0.08f, 0.4f, p.c);
    }

    // The coin, the padlock and the reward's rays (turned by `turn` degrees); any other icon draws nothing.
    static void DrawBadgeIcon(const Pen& p, Icon icon, float turn) {
        const float cx = p.cx, cy = p.cy, u = p.u;
        const Color c = p.c;
        switch (icon) {
            case Icon::Coin:
                p.Disc(0.0f, 0.0f, 0.8f, c);
                p.Arc(0.0f, 0.0f, 0.48f, 1.0f, 0.0f);
                p.m.Box(cx, cy, 0.1f * u, 0.3f * u, 0.05f * u, Scaled({0.8f, 0.5f, 0.05f, 1.0f}, c.a));
                break;
            case Icon::Lock:
                // A shackle (a ring whose lower half the body hides) over a body with a keyhole.
                p.Arc(0.0f, 0.22f, 0.26f, 1.0f, 0.0f);
                p.m.Box(cx, cy - 0.35f * u, 0.55f * u, 0.4f * u, 0.1f * u, c);
                p.m.Box(cx, cy - 0.33f * u, 0.07f * u, 0.16f * u, 0.07f * u,
                        Scaled({0.0f, 0.0f, 0.0f, 1.0f}, c.a * 0.45f));
                break;
            case Icon::Rays: {
                // Sixteen rays narrowing to the middle, over a soft glow.
                const float base = turn * kPi / 180.0f;
                for (int i = 0; i < 16; ++i) {
                    const float a = base + static_cast<float>(i) * kPi / 8.0f;
                    const float half = i % 2 == 0 ? 0.075f : 0.045f, reach = i % 2 == 0 ? 1.0f : 0.8f;
                    p.Tri(std::sin(a) * 0.12f, std::cos(a) * 0.12f, std::sin(a - half) * reach,
                          std::cos(a - half) * reach, std::sin(a + half) * reach, std::cos(a + half) * reach);
                }
                p.m.Box(cx, cy, 0.3f * u, 0.3f * u, 0.3f * u, c, 0, 0, 1, 0.3f * u);
                break;
            }
            default:
                break;
        }
    }

    // ------------------------------------------------------------ raw images

    GLuint ImageFor(const std::shared_ptr<Texture>& t) {
        auto& entry = images[t.get()];
        if (!entry.id || entry.source.lock() != t) {
            if (entry.id) glDeleteTextures(1, &entry.id);
            entry.id = CreateTexture(t->width, t->height, t->pixels.data());
            entry.source = t;
            entry.version = t->version;
        } else if (entry.version != t->version) {
            UpdateTexture(entry.id, t->width, t->height, t->pixels.data());
            entry.version = t->version;
        }
        return entry.id;
    }
};

UIPass::UIPass() : impl_(std::make_unique<Impl>()) {}
UIPass::~UIPass() = default;

std::vector<std::string> UIPass::DefaultFonts() {
    std::vector<std::string> fonts;
    // An installed game carries its own copy of the interface's font.
    if (const auto installed = InstalledDataDir(); !installed.empty())
        fonts.push_back((installed / "fonts" / "Quicksand-Bold.ttf").string());
    fonts.push_back("/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf");
    fonts.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    return fonts;
}

bool UIPass::Init(const std::vector<std::string>& fontFiles, std::string& error) {
    Impl& m = *impl_;
    std::string refused;
    for (const std::string& path : fontFiles) {
        std::string bytes = ReadFile(path);
        if (bytes.empty()) continue;
        // A damaged font is passed over for the next one, and named.
        std::string why;
        if (m.font.Load(std::move(bytes), why)) break;
        Debug::Log("interface: the font " + path + " " + why + "; trying the next");
        refused += (refused.empty() ? "" : ", ") + path + " " + why;
    }
    if (!m.font.loaded()) {
        error = "no font for the interface (install fonts-quicksand or fonts-dejavu-core)";
        if (!refused.empty()) error += "; refused: " + refused;
        return false;
    }
    m.program = LinkProgram("ui", kVertex, kFragment, error);
    if (!m.program) return false;
    m.pictures = LinkProgram("ui pictures", kVertex, kPictureFragment, error);
    if (!m.pictures) return false;
    const GLuint programs[2] = {m.program, m.pictures};
    for (int i = 0; i < 2; ++i) {
        m.uScreen[i] = glGetUniformLocation(programs[i], "uScreen");
        m.uTex[i] = glGetUniformLocation(programs[i], "uTex");
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, local)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, type)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, p0)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, p1)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glGenTextures(1, &m.atlas);
    m.SizeAtlas();
    glBindTexture(GL_TEXTURE_2D, m.atlas);
    // Glyphs are drawn at their own size, pixel for pixel: nearest keeps them sharp.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    m.verts.reserve(4096);
    std::string glError = TakeError();
    if (!glError.empty()) {
        error = "ui pass: " + glError;
        return false;
    }
    return true;
}

void UIPass::DrawOver(Renderer& renderer, const std::vector<std::string>& fontFiles) {
    std::string error;
    if (!Init(fontFiles, error)) {
        Debug::Log("interface: " + error);
        return;
    }
    renderer.AddOverlay([this, &renderer](int w, int h, bool veiled) { Draw(renderer, w, h, veiled); });
    renderer.VeilWith([this] {
        Impl& m = *impl_;
        m.veil = UI::TopVeil();
        Veil veil;
        veil.color = m.veil.color;
        veil.foldable = m.veil.tintable;
        // Under a full-screen panel (the splash's backdrop, an advertisement, the fade between levels)
        // the scene would cost a whole frame for a twentieth of a shade at most.
        veil.hidesScene = UI::ScreenCovered(kCoveringOpacity);
        return veil;
    });
}

void UIPass::Draw(Renderer& renderer, int width, int height, bool veiled) {
    Impl& m = *impl_;
    if (!m.program) return;
    // Without a veil found this frame (no renderer asked), there is none to leave out.
    if (!veiled) m.veil = {};
    m.renderer = &renderer;
    // The next power of two at or over the screen's height, within the atlas's bounds.
    int most = 512;
    while (most < height && most < kAtlas) most *= 2;
    m.atlasMostRows = most;
    BeginBlending(false);
    glDisable(GL_DEPTH_TEST);
    // Both programs' uniforms, the shapes' program left in use.
    const GLuint programs[2] = {m.program, m.pictures};
    for (int i = 1; i >= 0; --i) {
        glUseProgram(programs[i]);
        glUniform2f(m.uScreen[i], static_cast<float>(width), static_cast<float>(height));
        glUniform1i(m.uTex[i], 0);
    }
    m.batchProgram = m.program;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m.vao);
    m.boundTexture = 0;
    m.Bind(m.atlas);

    int index = 0;
    UI::ForEachGraphic([&](Graphic& g, const Rect& r, float alpha) {
        const int at = index++;
        // Laid by the renderer, the veil itself is left out, and what it covers is drawn through it.
        m.tinting = at < m.veil.index;
        if (at == m.veil.index || alpha <= UI::kFaintest) return;
        RectTransform* rt = g.rectTransform();
        Canvas* canvas = rt ? rt->canvas() : nullptr;
        const float k = canvas ? canvas->scaleFactor() * rt->scale() : 1.0f;
        const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
        const float hw = r.width * 0.5f, hh = r.height * 0.5f;
        if (auto* img = dynamic_cast<UIImage*>(&g)) {
            Color c = Scaled(img->color, alpha);
            if (img->icon != Icon::None) {
                // A turn given to the element's transform turns its icon too (anticlockwise, as a
                // positive angle about the z axis does).
                const float turn = img->rotation - g.transform().localEulerAngles().z;
                m.DrawIcon(img->icon, cx, cy, std::min(r.width, r.height), c, turn);
                return;
            }
            if (c.a <= 0.0f) return;
            const float radius = img->cornerRadius * k;
            if (img->shadow)
                m.Box(cx, cy - 8.0f * k, hw, hh, radius, {0.02f, 0.03f, 0.08f, 0.28f * alpha}, 0, 0, 1,
                      std::max(2.0f, 20.0f * k));
            int mode = 0;
            if (img->type == UIImage::Type::Filled) {
                if (img->fillAmount <= 0.0f) return;
                mode = img->fillMethod == UIImage::FillMethod::Horizontal ? 1
                       : img->fillMethod == UIImage::FillMethod::Vertical ? 2
                                                                          : 3;
            }
            m.Box(cx, cy, hw, hh, radius, c, img->ringThickness * k, mode, img->fillAmount);
        } else if (auto* raw = dynamic_cast<RawImage*>(&g)) {
            if (!raw->texture || raw->texture->width <= 0 || raw->texture->height <= 0) return;
            m.Bind(m.ImageFor(raw->texture));
            float uv[4] = {0, 0, 1, 1};
            float p1[4] = {0, 0, 0, 0};
            m.Quad(cx, cy, hw, hh, 4, uv, p1, Scaled(raw->color, alpha), uv);
            m.Bind(m.atlas);
        } else if (auto* text = dynamic_cast<Text*>(&g)) {
            m.DrawText(text->text, r, text->fontSize * k, text->alignment, Scaled(text->color, alpha),
                       text->shadow, text->outline);
        }
    });
    m.tinting = false;
    m.Flush();
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    EndBlending();
    ResetState();
}

}  // namespace platform::gles
