/*
 * Turns a data file into checked values in three stages. ReadDataFile fetches the bytes under a
 * size cap, ParseDataJson sends them through the JSON library's event parser into StrictBuilder,
 * which builds the document and stops at the first refusal, and DataObject hands out the fields
 * with type and range checks. StrictBuilder only records its reason, which ParseDataJson throws as
 * a DataFileError. A DataObject refers to the parsed document without copying it, so the document
 * must outlive it, and Done belongs after the last key is taken.
 */
#include "platform/data/data_file.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/core/regular_file.h"
#include "platform/core/text.h"

namespace platform {
namespace {

using nlohmann::json;

std::string TooLarge(std::uint64_t bytes) {
    return "is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(kMaxDataFileBytes) +
           " a data file may hold";
}

// "line L column C" of the byte at `offset`, counted as the parser counts them (from 1).
std::string LineAndColumn(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + " column " + std::to_string(offset - lineStart + 1);
}

// Turns "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..." into
// "line 3 column 5: syntax error ...".
std::string DescribeParseError(const std::string& text, std::size_t byte) {
    // The position is cut out of the parser's wording, so each marker is searched from where the
    // last one ended. If one is not found, the byte offset is reported instead.
    const std::string marker = "at line ";
    const std::size_t at = text.find(marker);
    if (at != std::string::npos) {
        std::size_t pos = at + marker.size();
        const std::size_t lineEnd = text.find(", column ", pos);
        if (lineEnd != std::string::npos) {
            const std::string line = text.substr(pos, lineEnd - pos);
            pos = lineEnd + std::string(", column ").size();
            const std::size_t columnEnd = text.find(": ", pos);
            if (columnEnd != std::string::npos) {
                return "line " + line + " column " + text.substr(pos, columnEnd - pos) + ": " +
                       ShortenQuotedToken(text.substr(columnEnd + 2));
            }
        }
    }
    // Drops the bracketed exception tag in front of the library's message.
    const std::size_t bracket = text.find("] ");
    return "byte " + std::to_string(byte) + ": " +
           ShortenQuotedToken(bracket == std::string::npos ? text : text.substr(bracket + 2));
}

// Builds the document from the parser's events, checking each as it comes, so that nothing too deep,
// too long or repeated is ever built.
class StrictBuilder {
  public:
    StrictBuilder(std::string_view text, json& root) : text_(text), root_(root) {}

    // The parser goes on while these handlers return true; false ends the parse at once.
    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(json::number_integer_t value) { return Put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Put(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return Put(value); }
    bool string(json::string_t& value) {
        if (value.size() > kMaxDataTextBytes) {
            return Refuse(Here(), "is " + std::to_string(value.size()) + " bytes long, more than the " +
                                      std::to_string(kMaxDataTextBytes) + " a text may hold");
        }
        // The text is moved out of the parser's own buffer, which saves a copy.
        return Put(std::move(value));
    }
    bool binary(json::binary_t&) { return Refuse(Here(), "is not JSON text"); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(json::string_t& key) {
        // A key comes only inside an open object, so the stack is not empty and its top is that
        // object. The key is kept there for Here and Place to use when the value arrives.
        Frame& top = stack_.back();
        // The parser itself keeps the last of repeated keys without a word; in a hand-edited file a
        // repeat is a copy-paste slip, so it is refused.
        if (top.value->contains(key)) return Refuse(DataPath(top.path, key), "appears more than once");
        top.key = std::move(key);
        return true;
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        if (error.id == 406) {
            // A number too large for a double: the parser names the number but not where it stands.
            const std::size_t start = position >= token.size() ? position - token.size() : 0;
            // The start is the position less the token's length: position 20 and token 1e999 give
            // offset 15.
            Refuse(Here(),
                   "number " + Excerpt(token) + " is out of range (" + LineAndColumn(text_, start) + ")");
        } else {
            failure_ = DescribeParseError(error.what(), position);
        }
        return false;
    }

    // Why the text was refused, as "where: what"; empty while it is not.
    const std::string& failure() const { return failure_; }

  private:
    // One container still open. The pointer into the tree stays valid because only the innermost
    // container grows: a parent list gets its next element, which may move the earlier ones, only
    // after this frame is popped.
    struct Frame {
        json* value;
        std::string path;
        std::string key;  // the key of the value being read, in an object
        // Elements placed so far in a list, hence the index of the next one; it stays 0 for an
        // object.
        std::size_t count = 0;
    };

    // The path of the value about to be read.
    std::string Here() const {
        if (stack_.empty()) return "";
        const Frame& top = stack_.back();
        return top.value->is_object() ? DataPath(top.path, top.key) : DataIndex(top.path, top.count);
    }

    // Places a value where the next one goes and returns it.
    json* Place(json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& top = stack_.back();
        // key() has already refused a repeat, so this adds an entry and never overwrites one.
        if (top.value->is_object()) return &((*top.value)[top.key] = std::move(value));
        ++top.count;
        top.value->push_back(std::move(value));
        return &top.value->back();
    }

    bool Put(json value) {
        Place(std::move(value));
        return true;
    }

    bool Open(json container) {
        // Taken before Place, which advances the list's count: the third element of levels is
        // levels[2], but afterwards Here would say levels[3].
        std::string path = Here();
        // The stack holds the containers already open, so 32 may nest and the 33rd is refused
        // before it is placed.
        if (stack_.size() >= kMaxDataDepth)
            return Refuse(path, "nested deeper than " + std::to_string(kMaxDataDepth) + " levels");
        json* placed = Place(std::move(container));
        stack_.push_back(Frame{placed, std::move(path), {}});
        return true;
    }

    bool Close() {
        if (!stack_.empty()) stack_.pop_back();
        return true;
    }

    bool Refuse(const std::string& where, const std::string& what) {
        // A path grows with every level of nesting, so it is cut to an excerpt as well.
        failure_ = (where.empty() ? std::string("top level") : Excerpt(where, 80)) + ": " + what;
        return false;
    }

    std::string_view text_;
    json& root_;
    std::vector<Frame> stack_;
    std::string failure_;
};

}  // namespace

std::string DataFileName(const std::string& path) {
    // A path that ends in a separator has no last component; the whole path then serves as the
    // name.
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

std::string ReadDataFile(const std::string& path) {
    const std::string name = DataFileName(path);
    // Builds the error and leaves the throwing to the caller. The short name leads the message,
    // and an excerpt of the path closes it.
    auto fail = [&](const std::string& what) -> DataFileError {
        return DataFileError(name + ": " + what + " (" + Excerpt(path, 200) + ")");
    };
    std::string text;
    const RegularFileRead read = ReadRegularFile(path.c_str(), kMaxDataFileBytes, text);
    switch (read.failure) {
        case RegularFileRead::kNone:
            break;
        case RegularFileRead::kOpen:
            throw fail(std::string("cannot be opened: ") + std::strerror(read.error));
        case RegularFileRead::kStat:
        case RegularFileRead::kRead:
            throw fail(std::string("cannot be read: ") + std::strerror(read.error));
        case RegularFileRead::kNotRegular:
            throw fail(std::string("is ") + FileKindName(read.mode, "not a regular file") +
                       ", not a regular file");
        case RegularFileRead::kTooLarge:
            throw fail(TooLarge(read.size));
    }
    // Holds the cap against the bytes actually in hand, whatever size was reported for the file.
    if (text.size() > kMaxDataFileBytes) throw fail(TooLarge(text.size()));
    return text;
}

json ParseDataJson(std::string_view text, const std::string& fileName) {
    // The text need not come from ReadDataFile, so the cap is applied here too; exactly
    // kMaxDataFileBytes still passes.
    if (text.size() > kMaxDataFileBytes) throw DataFileError(fileName + ": " + TooLarge(text.size()));
    json root;
    StrictBuilder builder(text, root);
    bool parsed = false;
    try {
        // False means that a handler refused an event or that the parser met an error; root may
        // then be half built and is not returned.
        parsed = json::sax_parse(text, &builder);
    } catch (const json::exception& error) {
        // The builder takes every error the parser reports; this is only a guard.
        throw DataFileError(fileName + ": " + ShortenQuotedToken(error.what()));
    }
    if (!parsed) {
        throw DataFileError(fileName + ": " +
                            (builder.failure().empty() ? std::string("not valid JSON") : builder.failure()));
    }
    return root;
}

std::string DataPath(const std::string& path, std::string_view key) {
    const std::string shown = Excerpt(key);
    return path.empty() ? shown : path + "." + shown;
}

std::string DataIndex(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// ------------------------------------------------------------------------------------------- DataObject

DataObject::DataObject(std::string file, const json& value, std::string path)
    : file_(std::move(file)), value_(value), path_(std::move(path)) {
    // The lookups by key in the other methods rely on this check.
    if (!value_.is_object()) Fail(path_.empty() ? "(top)" : path_, "must be an object");
}

void DataObject::Fail(const std::string& where, const std::string& what) const {
    throw DataFileError(file_ + ": " + where + ": " + what);
}

const json& DataObject::Take(const std::string& key) {
    auto it = value_.find(key);
    if (it == value_.end()) Fail(At(key), "is missing");
    // Marks the key as known for Done. Has does not, so an optional key that is present must still
    // be taken.
    seen_.insert(key);
    return *it;
}

float DataObject::Number(const std::string& key, double lo, double hi) {
    const json& v = Take(key);
    if (!v.is_number()) Fail(At(key), "must be a number");
    const double d = v.get<double>();
    // The finite test is needed because NaN would pass both comparisons. The range is checked as a
    // double, before the value is rounded to float.
    if (!std::isfinite(d) || d < lo || d > hi) {
        std::ostringstream range;
        range << "must be in " << lo << ".." << hi;
        Fail(At(key), range.str());
    }
    return static_cast<float>(d);
}

int DataObject::Integer(const std::string& key, long long lo, long long hi) {
    const json& v = Take(key);
    // Goes by how the number is written: 3 passes, 3.0 is stored as a floating-point value and is
    // refused.
    if (!v.is_number_integer()) Fail(At(key), "must be a whole number");
    // A value past long long's range would wrap into it: it is simply too large.
    const bool tooLarge = v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi);
    // With hi at 100, the value 18446744073709551615 is flagged as too large and hi stands in for
    // it, so the wrapping conversion is never made.
    const long long n = tooLarge ? hi : v.get<long long>();
    if (tooLarge || n < lo || n > hi)
        Fail(At(key), "must be in " + std::to_string(lo) + ".." + std::to_string(hi));
    // The bounds are long long but the result is int, so callers must pass bounds that fit an int.
    return static_cast<int>(n);
}

bool DataObject::Bool(const std::string& key) {
    const json& v = Take(key);
    if (!v.is_boolean()) Fail(At(key), "must be true or false");
    return v.get<bool>();
}

std::string DataObject::Text(const std::string& key, bool allowEmpty) {
    const json& v = Take(key);
    if (!v.is_string()) Fail(At(key), "must be a string");
    std::string s = v.get<std::string>();
    if (!allowEmpty && s.empty()) Fail(At(key), "must not be empty");
    return s;
}

const json& DataObject::Array(const std::string& key, std::string& where) {
    const json& v = Take(key);
    where = At(key);
    if (!v.is_array()) Fail(where, "must be a list");
    return v;
}

void DataObject::Done() const {
    // Stops at the first key that was not taken, so a message names one unknown setting at a time.
    for (auto it = value_.begin(); it != value_.end(); ++it)
        if (!seen_.count(it.key())) Fail(At(it.key()), "is not a known setting");
}

bool DataObject::IsWhole(const json& v, long long n) {
    if (!v.is_number_integer()) return false;
    // The parser stores whole numbers without a minus sign as unsigned. Without the test on n, -1
    // would convert to 18446744073709551615 and match that value.
    if (v.is_number_unsigned()) return n >= 0 && v.get<std::uint64_t>() == static_cast<std::uint64_t>(n);
    return v.get<long long>() == n;
}

}  // namespace platform
