#pragma once
// What a player at a computer asks for with a key or a gamepad button. Backends report these; the app
// turns them into the same pointer drags a finger makes, so the game sees one kind of input.
namespace platform {

enum class DesktopAction { Left, Right, Jump, Pause, Back };

}  // namespace platform
