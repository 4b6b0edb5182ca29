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

// The shapes a character can take, each fitted into a unit box around the origin (the ball's size), so
// every character rolls, probes the ground and collides exactly like the plain ball.
namespace character_mesh {
std::shared_ptr<platform::Mesh> Sphere();
// A faceted gem: an icosahedron split `detail` times, flat shaded.
std::shared_ptr<platform::Mesh> Gem(int detail);
// A melon: `ribs` grooves from pole to pole, `depth` deep (a share of the radius).
std::shared_ptr<platform::Mesh> Ribbed(int ribs, float depth);
// A sea urchin: twelve rounded spikes along the icosahedron's corners; `sharpness` narrows them.
std::shared_ptr<platform::Mesh> Spiky(float depth, float sharpness);
// Between an octahedron (2), a sphere (1) and a cube (towards 0): a die at about 0.25.
std::shared_ptr<platform::Mesh> Superellipsoid(float exponent);
// A small planet with a tilted ring round it.
std::shared_ptr<platform::Mesh> Planet(float core, float tilt);
}  // namespace character_mesh
