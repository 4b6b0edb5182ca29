#pragma once
// The device's back key and the few screen changes bound to buttons: the quit and leave dialogs
// (which freeze game time while open), the character screen's way back, the exit screen and the
// reload button.
#include "platform/core/object.h"

// The back key opens a dialog asking whether to leave the app; yes goes to the exit screen.
class ExitGameEscap : public platform::Component {
  public:
    platform::GameObject* QuitDilog = nullptr;
    void YesQuit();
    void NoQuit();
    void Update() override;
};

// The back key opens a dialog asking whether to give up this screen; yes starts it afresh.
class QuitGameEscap : public platform::Component {
  public:
    platform::GameObject* QuitDilog = nullptr;
    void YesQuit();
    void NoQuit();
    void Update() override;
};

// On the character screen the back key goes straight back to play, choosing nothing.
class CharacterEscap : public platform::Component {
  public:
    void Update() override;
};

// The exit screen's one component: it quits as soon as the screen starts.
class ReloadExit : public platform::Component {
  public:
    void Loader();
    void Start() override;
};

class ReStartGame : public platform::Component {
  public:
    void Reload();
};
