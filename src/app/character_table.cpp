#include "app/character_table.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/character_mesh.h"
#include "platform/core/text.h"

using nlohmann::json;
using platform::Mesh;

namespace {

// A strict view of one JSON object: every key must be read exactly once.
class Fields {
  public:
    Fields(const std::string& file, const json& value, std::string path)
        : file_(file), value_(value), path_(std::move(path)) {
        if (!value_.is_object()) Fail(path_.empty() ? "(top)" : path_, "must be an object");
    }
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw CharacterTableError(file_ + ": " + where + ": " + what);
    }
    std::string At(const std::string& key) const {
        const std::string shown = platform::Excerpt(key);
        return path_.empty() ? shown : path_ + "." + shown;
    }
    const json& Take(const std::string& key) {
        auto it = value_.find(key);
        if (it == value_.end()) Fail(At(key), "is missing");
        seen_.insert(key);
        return *it;
    }
    float Number(const std::string& key, double lo, double hi) {
        const json& v = Take(key);
        if (!v.is_number()) Fail(At(key), "must be a number");
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) {
            std::ostringstream range;
            range << "must be in " << lo << ".." << hi;
            Fail(At(key), range.str());
        }
        return static_cast<float>(d);
    }
    int Integer(const std::string& key, long long lo, long long hi) {
        const json& v = Take(key);
        if (!v.is_number_integer()) Fail(At(key), "must be a whole number");
        long long n = v.get<long long>();
        if (n < lo || n > hi) Fail(At(key), "must be in " + std::to_string(lo) + ".." + std::to_string(hi));
        return static_cast<int>(n);
    }
    bool Bool(const std::string& key) {
        const json& v = Take(key);
        if (!v.is_boolean()) Fail(At(key), "must be true or false");
        return v.get<bool>();
    }
    std::string Text(const std::string& key) {
        const json& v = Take(key);
        if (!v.is_string()) Fail(At(key), "must be a string");
        return v.get<std::string>();
    }
    void Done() const {
        for (auto it = value_.begin(); it != value_.end(); ++it)
            if (!seen_.count(it.key())) Fail(At(it.key()), "is not a known setting");
    }

  private:
    std::string file_;
    const json& value_;
    std::string path_;
    std::set<std::string> seen_;
};

std::shared_ptr<Mesh> ReadMesh(Fields f) {
    const std::string shape = f.Text("shape");
    std::shared_ptr<Mesh> mesh;
    if (shape == "sphere") {
        mesh = character_mesh::Sphere();
    } else if (shape == "gem") {
        mesh = character_mesh::Gem(f.Integer("detail", 0, 2));
    } else if (shape == "ribbed") {
        int ribs = f.Integer("ribs", 3, 24);
        mesh = character_mesh::Ribbed(ribs, f.Number("depth", 0.0, 0.4));
    } else if (shape == "spiky") {
        float depth = f.Number("depth", 0.0, 0.6);
        mesh = character_mesh::Spiky(depth, f.Number("sharpness", 2.0, 200.0));
    } else if (shape == "superellipsoid") {
        mesh = character_mesh::Superellipsoid(f.Number("exponent", 0.1, 2.0));
    } else if (shape == "planet") {
        float core = f.Number("core", 0.3, 0.9);
        mesh = character_mesh::Planet(core, f.Number("tilt", 0.0, 60.0));
    } else {
        f.Fail(f.At("shape"), "must be one of sphere, gem, ribbed, spiky, superellipsoid, planet");
    }
    f.Done();
    return mesh;
}

platform::Color ReadColor(const json& v, const Fields& owner, const std::string& where) {
    if (!v.is_array() || v.size() != 3)
        owner.Fail(where, "must be a list of three numbers (red, green, blue)");
    float c[3];
    for (std::size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number()) owner.Fail(where + "[" + std::to_string(i) + "]", "must be a number");
        double d = v[i].get<double>();
        if (!std::isfinite(d) || d < 0 || d > 1)
            owner.Fail(where + "[" + std::to_string(i) + "]", "must be in 0..1");
        c[i] = static_cast<float>(d);
    }
    return {c[0], c[1], c[2], 1.0f};
}

}  // namespace

std::vector<CharacterLook> ParseCharacterTable(const std::string& text, const std::string& file) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        std::string what = e.what();
        std::size_t bracket = what.find("] ");
        throw CharacterTableError(
            file + ": " +
            platform::ShortenQuotedToken(bracket == std::string::npos ? what : what.substr(bracket + 2)));
    }
    Fields top(file, doc, "");
    const json& list = top.Take("characters");
    top.Done();
    if (!list.is_array()) top.Fail("characters", "must be a list");
    if (list.empty()) top.Fail("characters", "must list at least one character");
    if (list.size() > 64) top.Fail("characters", "lists more than 64 characters");

    std::vector<CharacterLook> looks;
    std::set<std::string> keys;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = "characters[" + std::to_string(i) + "]";
        Fields f(file, list[i], path);
        CharacterLook look;
        look.name = f.Text("name");
        // The upper-cased name is the owned flag's preference key: plain words only, so it can never
        // be mistaken for another setting.
        if (look.name.empty() || look.name.size() > 24)
            f.Fail(f.At("name"), "must be 1 to 24 characters long");
        std::string key;
        for (unsigned char ch : look.name) {
            if (!std::isalnum(ch) && ch != ' ' && ch != '-')
                f.Fail(f.At("name"), "may hold only letters, digits, spaces and hyphens");
            key += static_cast<char>(std::toupper(ch));
        }
        if (!keys.insert(key).second)
            f.Fail(f.At("name"), "'" + look.name + "' is already used (names ignore case)");
        look.price = f.Integer("price", 0, 1000000);
        look.free = f.Bool("free");
        if (i == 0 && !look.free) f.Fail(f.At("free"), "the first character must be free");
        look.mesh = ReadMesh(Fields(file, f.Take("mesh"), f.At("mesh")));
        look.material =
            std::make_shared<platform::Material>(look.name, ReadColor(f.Take("color"), f, f.At("color")));
        f.Done();
        looks.push_back(std::move(look));
    }
    return looks;
}

std::vector<CharacterLook> LoadCharacterTable(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CharacterTableError(name + ": cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    if (out.str().size() > (1u << 20)) throw CharacterTableError(name + ": is larger than 1 MB");
    return ParseCharacterTable(out.str(), name);
}
