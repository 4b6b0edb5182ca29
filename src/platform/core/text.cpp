#include "platform/core/text.h"

#include <cstdint>

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence starting at `i`, or 0 when the byte there starts none.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return 1;
    std::size_t length;
    uint32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return 0;
    if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return 0;
    return length;
}

// Copies the character at `i` to `out`, or U+FFFD for a byte that starts none; returns the bytes read.
std::size_t AppendCharacter(std::string& out, std::string_view text, std::size_t i) {
    const std::size_t length = SequenceLength(text, i);
    if (length == 0) {
        out += kReplacement;
        return 1;
    }
    out.append(text.substr(i, length));
    return length;
}

}  // namespace

std::string Excerpt(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t cut = maxBytes;
    // Back up to the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string ShortenQuotedToken(std::string message) {
    // What the parser expected is one of a few short phrases ("'; expected ':'"); the token itself may
    // hold those very characters, so only a marker near the end can be the parser's own.
    constexpr std::size_t kExpectedTail = 80;
    for (const std::string_view marker : {std::string_view("last read: '"), std::string_view("parsing '")}) {
        const std::size_t at = message.find(marker);
        if (at == std::string::npos) continue;
        const std::size_t from = at + marker.size();
        // The token may hold quotes of its own: it ends at the message's last one, or before what
        // the parser expected instead.
        std::size_t to = message.rfind("'; expected ");
        if (to != std::string::npos && message.size() - to > kExpectedTail) to = std::string::npos;
        if (to == std::string::npos || to < from) to = message.rfind('\'');
        if (to == std::string::npos || to < from) continue;
        message = message.substr(0, from) + Excerpt(std::string_view(message).substr(from, to - from)) +
                  message.substr(to);
        break;
    }
    // Whatever the token held, the message stays a line, not a copy of the input.
    return Excerpt(message, kMessageBytes);
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string ReplaceInvalidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) i += AppendCharacter(out, text, i);
    return out;
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            i += AppendCharacter(out, text, i);
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    out.push_back('"');
}

}  // namespace platform
