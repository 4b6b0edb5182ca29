/*
 * Turns a JSON list of characters into finished CharacterLook values, building each mesh and
 * material as it reads. LoadCharacterTable reads the file and passes its text to
 * ParseCharacterTable, which parses it and has ReadCharacters walk the list; that in turn calls
 * ReadMesh and ReadColor for every entry. A DataFileError from reading, parsing or checking is
 * rethrown as a CharacterTableError with the same text, so a caller has one type to catch.
 */
#include "app/character_table.h"

#include <cctype>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "app/character_mesh.h"
#include "platform/data/data_file.h"

using nlohmann::json;
using platform::Mesh;

namespace {

using Fields = platform::DataObject;

// The shape decides which other fields are read and within what limits, so a new shape needs its
// own branch and a place in the message of the last one.
std::shared_ptr<Mesh> ReadMesh(Fields f) {
    const std::string shape = f.Text("shape");
    std::shared_ptr<Mesh> mesh;
    if (shape == "sphere") {
        mesh = character_mesh::Sphere();
    } else if (shape == "gem") {
        mesh = character_mesh::Gem(f.Integer("detail", 0, 2));
    } else if (shape == "ribbed") {
        // Read into a local first: C++ does not fix the order in which arguments are evaluated, so
        // with both reads inside the call either field could be read, and complained about, first.
        // The spiky and planet branches do the same.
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

// The owner and the path serve only the error messages. Alpha is not read from the list: it is set
// to 1.
platform::Color ReadColor(const json& v, const Fields& owner, const std::string& where) {
    if (!v.is_array() || v.size() != 3)
        owner.Fail(where, "must be a list of three numbers (red, green, blue)");
    float c[3];
    for (std::size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number()) owner.Fail(where + "[" + std::to_string(i) + "]", "must be a number");
        double d = v[i].get<double>();
        // Tested as a double, before narrowing. NaN compares false with both limits, so the range
        // test alone would let it through.
        if (!std::isfinite(d) || d < 0 || d > 1)
            owner.Fail(where + "[" + std::to_string(i) + "]", "must be in 0..1");
        c[i] = static_cast<float>(d);
    }
    return {c[0], c[1], c[2], 1.0f};
}

}  // namespace

namespace {

std::vector<CharacterLook> ReadCharacters(const json& doc, const std::string& file) {
    Fields top(file, doc, "");
    const json& list = top.Take("characters");
    top.Done();
    // The type comes before the size, because empty() and size() also answer for objects and null.
    if (!list.is_array()) top.Fail("characters", "must be a list");
    if (list.empty()) top.Fail("characters", "must list at least one character");
    if (list.size() > 64) top.Fail("characters", "lists more than 64 characters");

    std::vector<CharacterLook> looks;
    std::set<std::string> keys;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Counted from zero, so the third entry appears in messages as characters[2].
        const std::string path = "characters[" + std::to_string(i) + "]";
        Fields f(file, list[i], path);
        CharacterLook look;
        look.name = f.Text("name");
        // The upper-cased name is the owned flag's preference key: plain words only, so it can never
        // be mistaken for another setting.
        if (look.name.empty() || look.name.size() > 24)
            f.Fail(f.At("name"), "must be 1 to 24 characters long");
        std::string key;
        // Unsigned, because isalnum and toupper are undefined for negative values other than EOF,
        // which a plain char can hold for bytes above 127.
        for (unsigned char ch : look.name) {
            if (!std::isalnum(ch) && ch != ' ' && ch != '-')
                f.Fail(f.At("name"), "may hold only letters, digits, spaces and hyphens");
            key += static_cast<char>(std::toupper(ch));
        }
        // The set holds upper-cased names, so "Ball" followed by "BALL" fails on the second.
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

}  // namespace

std::vector<CharacterLook> ParseCharacterTable(const std::string& text, const std::string& file) {
    try {
        return ReadCharacters(platform::ParseDataJson(text, file), file);
    } catch (const platform::DataFileError& error) {
        throw CharacterTableError(error.what());
    }
}

std::vector<CharacterLook> LoadCharacterTable(const std::string& path) {
    std::string text;
    try {
        text = platform::ReadDataFile(path);
    } catch (const platform::DataFileError& error) {
        throw CharacterTableError(error.what());
    }
    // Outside the try: ParseCharacterTable converts its own errors.
    return ParseCharacterTable(text, platform::DataFileName(path));
}
