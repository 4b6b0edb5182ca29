#pragma once
// Small text helpers for messages and for JSON written by hand where building a JSON value would cost
// allocations.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// How many bytes of outside text a message quotes.
constexpr std::size_t kExcerptBytes = 40;
// The most a message built around such an excerpt may run to.
constexpr std::size_t kMessageBytes = 400;

// `text` itself when it is short; else its first bytes (never cutting a character in two), "..." and
// its full length, so a huge word in a file gives a short message.
std::string Excerpt(std::string_view text, std::size_t maxBytes = kExcerptBytes);

// A JSON parser's message with the token it quotes ("last read: '...'", "parsing '...'") cut to an
// excerpt: that token can be the rest of the file. Never longer than kMessageBytes and its length note.
std::string ShortenQuotedToken(std::string message);

bool IsValidUtf8(std::string_view text);

// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text);

// Appends `text` as a JSON string (quotes included). Invalid UTF-8 becomes U+FFFD; nothing is thrown
// and, once `out` has room, nothing is allocated.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace platform
