#pragma once
// The designer-edited data files (levels, characters, ad and share settings) come through one strict
// reader: only a regular file of a sane size is read, and its JSON is parsed with a depth cap, a
// length cap on strings, repeated keys refused and every number kept finite. The loaders add their own
// field rules on top, through DataObject.
//
// Every message is "file: where: what is wrong", where `where` is a path such as "levels[2].MinBallSpeed"
// or, for text that is not JSON, "line L column C". Outside text is only ever quoted by an excerpt.
#include <cstddef>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace platform {

class DataFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A data file is a few kilobytes; anything near this is not one, and reading it would stall the start.
constexpr std::size_t kMaxDataFileBytes = 1024 * 1024;
// The deepest file is four levels deep; far deeper is not one of ours.
constexpr std::size_t kMaxDataDepth = 32;
// No name, id or address comes near this.
constexpr std::size_t kMaxDataTextBytes = 2048;

// The name messages give the file at `path`: its last component.
std::string DataFileName(const std::string& path);

// The bytes of the file at `path`. Only a regular file is read: it is opened without blocking (a FIFO
// in its place must not hang the start) and its kind and size are checked before a byte is read.
// Throws DataFileError naming the file and why.
std::string ReadDataFile(const std::string& path);

// Parses `text` as described above. Throws DataFileError naming `fileName` and the place.
nlohmann::json ParseDataJson(std::string_view text, const std::string& fileName);

// Paths as messages show them; a key is outside text, so a huge one shows by its start.
std::string DataPath(const std::string& path, std::string_view key);
std::string DataIndex(const std::string& path, std::size_t index);

// A strict view of one JSON object of a data file: every key must be taken exactly once, by name and
// type, and Done refuses whatever is left (a typo or a stale key).
class DataObject {
  public:
    // Refuses a value that is not an object; `path` is empty for the top level.
    DataObject(std::string file, const nlohmann::json& value, std::string path);

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const;
    // The path of a key of this object.
    std::string At(std::string_view key) const { return DataPath(path_, key); }

    const nlohmann::json& Take(const std::string& key);
    bool Has(const std::string& key) const { return value_.contains(key); }
    DataObject Object(const std::string& key) { return DataObject(file_, Take(key), At(key)); }

    // A number in lo..hi.
    float Number(const std::string& key, double lo, double hi);
    // A whole number in lo..hi.
    int Integer(const std::string& key, long long lo, long long hi);
    bool Bool(const std::string& key);
    std::string Text(const std::string& key, bool allowEmpty = true);
    // A list; `where` is set to its path.
    const nlohmann::json& Array(const std::string& key, std::string& where);

    // An enumeration value, by name or by its number.
    template <typename E>
    E Enum(const nlohmann::json& v, const std::string& where,
           std::initializer_list<std::pair<const char*, E>> values) const {
        for (const auto& [name, value] : values) {
            if (v.is_string() && v.get_ref<const std::string&>() == name) return value;
            if (IsWhole(v, static_cast<long long>(value))) return value;
        }
        std::string names;
        for (const auto& [name, value] : values)
            names += (names.empty() ? "" : ", ") + std::string(name) + " (" +
                     std::to_string(static_cast<long long>(value)) + ")";
        Fail(where, "must be one of " + names);
    }

    void Done() const;

    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }

  private:
    // Whether `v` is the whole number `n` (an unsigned value past long long's range is none).
    static bool IsWhole(const nlohmann::json& v, long long n);

    std::string file_;
    const nlohmann::json& value_;
    std::string path_;
    std::set<std::string> seen_;
};

}  // namespace platform
