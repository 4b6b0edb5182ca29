#pragma once
// The shapes a character can take, each fitted into a unit box around the origin (the ball's size), so
// every character rolls, probes the ground and collides exactly like the plain ball.
#include <memory>

#include "platform/scene/scene.h"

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
