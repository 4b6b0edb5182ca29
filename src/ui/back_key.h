#pragma once
// The device's back key and the few screen changes bound to buttons: the quit and leave dialogs
// (which freeze game time while open), the character screen's way back, the exit screen and the
// reload button.
#include "platform/core/object.h"
#include "platform/ui/ui.h"

// The back key opens a dialog asking whether to leave the app; yes goes to the exit screen.
class ExitGameEscap : public platform::Component {
  public:
    platform::GameObject* QuitDilog = nullptr;
    void YesQuit();
    void NoQuit();
    void Update() override;
};

// The gameplay screen's back key, which means what the screen shows. On the home menu it asks whether to
// quit the app (yes goes to the exit screen). During an attempt (play, pause, the revive offer, the
// level's end) it asks whether to leave the run; yes goes to the home menu, at the level play would
// start from. On the game-over panel, where nothing is left to lose, it goes to the home menu at once.
class QuitGameEscap : public platform::Component {
  public:
    platform::GameObject* QuitDilog = nullptr;
    // The dialog's texts, worded for what yes will do.
    platform::Text* titleTxt = nullptr;
    platform::Text* messageTxt = nullptr;
    platform::Text* yesTxt = nullptr;

    void YesQuit();
    void NoQuit();
    void Update() override;

  private:
    bool quitsApp_ = false;  // what the open dialog asks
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
