#pragma once
// The playable characters, as a designer lists them in characters.json: a name, a price, whether it is
// owned from the start, and a look (a generated mesh and a material of its own).
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

struct CharacterLook {
    std::string name;  // as written; the game upper-cases it for the owned flag's key
    int price = 0;
    bool free = false;
    std::shared_ptr<platform::Mesh> mesh;
    std::shared_ptr<platform::Material> material;
};

// what() is "characters.json: path.to.field: what is wrong".
class CharacterTableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// fileName is only used in messages.
std::vector<CharacterLook> ParseCharacterTable(const std::string& jsonText,
                                               const std::string& fileName = "characters.json");
std::vector<CharacterLook> LoadCharacterTable(const std::string& path);
