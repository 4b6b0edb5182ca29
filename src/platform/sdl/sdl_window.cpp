#include "platform/sdl/sdl_window.h"
#include "platform/device/screen_sleep.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/image.h"
#include "platform/device/recording.h"
#include "platform/device/screen_capture.h"
#include "platform/device/stop_signal.h"
#include "platform/device/trace.h"
#include "platform/device/url.h"
#include "platform/gles/gl_util.h"
#include "platform/gles/renderer.h"
#include "platform/input/input.h"
#include "platform/lifecycle/app_focus.h"
#include "platform/prefs/prefs.h"

namespace platform {

namespace {
constexpr int kSamples = 4;
constexpr int kDefaultFrameRate = 60;

// Drivers that draw on the processor, where every sample of every pixel is paid for by the frame.
bool SoftwareRenderer(const char* renderer) {
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

bool DriverIsHeadless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::optional<DesktopAction> KeyAction(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
        case SDLK_a:
            return DesktopAction::Left;
        case SDLK_RIGHT:
        case SDLK_d:
            return DesktopAction::Right;
        case SDLK_UP:
        case SDLK_w:
        case SDLK_SPACE:
            return DesktopAction::Jump;
        case SDLK_p:
            return DesktopAction::Pause;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // Android's back key
            return DesktopAction::Back;
        default:
            return std::nullopt;
    }
}

std::optional<DesktopAction> ButtonAction(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return DesktopAction::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return DesktopAction::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_A:
            return DesktopAction::Jump;
        case SDL_CONTROLLER_BUTTON_START:
            return DesktopAction::Pause;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return DesktopAction::Back;
        default:
            return std::nullopt;
    }
}
}  // namespace

struct SdlWindow::State {
    bool sdlOpen = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<gles::Renderer> renderer;
    std::vector<SDL_GameController*> controllers;
    std::vector<std::string> pendingCaptures;
    std::vector<std::string> capturesNow;
    Bitmap capture;
    ScriptPlayer script;
    bool closed = false;
    Uint64 lastCounter = 0;
    int drawableWidth = 0, drawableHeight = 0;
    int windowWidth = 0, windowHeight = 0;
};

SdlWindow::SdlWindow(WindowConfig config) : config_(std::move(config)), s_(std::make_unique<State>()) {}

SdlWindow::~SdlWindow() {
    ScreenCapture::SetWriter({});
    Url::SetOpener({});
    ScreenSleep::SetApplier({});
    Runtime::Get().SetBackend({});
    s_->renderer.reset();  // while its context is current
    for (SDL_GameController* c : s_->controllers) SDL_GameControllerClose(c);
    if (s_->context) SDL_GL_DeleteContext(s_->context);
    if (s_->window) SDL_DestroyWindow(s_->window);
    if (s_->sdlOpen) SDL_Quit();
}

gles::Renderer& SdlWindow::renderer() {
    return *s_->renderer;
}

bool SdlWindow::OpenVideo(std::string& error, bool& noDisplay, const char*& driver) {
    noDisplay = false;
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool haveDisplay = (display && *display) || (wayland && *wayland);
    if (!haveDisplay && !(requested && *requested)) {
        noDisplay = true;
        error = "no display to open a window on";
        return false;
    }
    // One source of pointer input: real mouse events and real finger events, no copies of either.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Video and events open here; gamepads once the first frame is on screen (OpenGamepads), as looking
    // through the input devices would hold it back.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        noDisplay = !haveDisplay;
        error = std::string("cannot open the video device: ") + SDL_GetError();
        return false;
    }
    s_->sdlOpen = true;
    // Without a display SDL quietly picks a driver that shows nothing; only an explicit request counts.
    driver = SDL_GetCurrentVideoDriver();
    if (DriverIsHeadless(driver) && !(requested && std::strcmp(requested, driver) == 0)) {
        noDisplay = true;
        error = "no display to open a window on";
        return false;
    }
    return true;
}

bool SdlWindow::OpenContext(std::string& error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene is drawn straight into the window's own frame, multisampled by the driver: no frame of
    // ours, and no copies of it, on top of the window's.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto open = [&](int samples) {
        if (s_->context) SDL_GL_DeleteContext(s_->context);
        if (s_->window) SDL_DestroyWindow(s_->window);
        s_->context = nullptr;
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        s_->window = SDL_CreateWindow("Tumbleron", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      config_.width, config_.height, flags);
        if (s_->window) s_->context = SDL_GL_CreateContext(s_->window);
        return s_->context != nullptr;
    };
    // Plain frames first: on a processor's driver, where two samples already double a frame's cost,
    // they stay so. Any other driver gets the samples asked for, in a window made again with them (or
    // keeps the plain one where it has none).
    if (!open(0)) {
        error = std::string(s_->window ? "no OpenGL ES 3.0 context: " : "cannot open the window: ") +
                SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(s_->window, s_->context);
    if (kSamples > 0 && !SoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) {
        if (!open(kSamples) && !open(0)) {
            error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(s_->window, s_->context);
    }
    if (config_.vsync) {
        if (SDL_GL_SetSwapInterval(1) != 0) Debug::Log("no vsync: the frame loop paces itself");
    } else {
        SDL_GL_SetSwapInterval(0);  // refused by some drivers (GLX under Xvfb): then it just waits
    }
    return true;
}

void SdlWindow::ConnectServices() {
    // The game's captures are written after the frame is drawn, like the script's.
    s_->script = ScriptPlayer(std::move(config_.script));
    s_->script.click = config_.click;
    s_->script.capture = [this](const std::string& path) { s_->pendingCaptures.push_back(path); };
    ScreenCapture::SetWriter([this](const std::string& path, int, CaptureOf what) {
        std::string error;
        if (WriteFrame(path, error, what)) return true;
        Debug::Log(error);
        return false;
    });
    Url::SetOpener([](const std::string& address) {
        if (!Url::SpawnDesktopOpener(address)) Debug::Log("could not start xdg-open for " + address);
    });
    // A game asking never to sleep keeps the desktop's screen saver away too.
    ScreenSleep::SetApplier([](int timeout) {
        if (timeout == ScreenSleep::NeverSleep)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    });
    Runtime::Get().SetBackend({[this] {
                                   // A recording takes what the devices and the script fed, not what
                                   // the built-in players make of the game's state.
                                   Recorder::Listen(true, false);
                                   PollEvents();
                                   Recorder::NoteSize(s_->drawableWidth, s_->drawableHeight);
                                   Recorder::Listen(false, false);
                                   if (config_.beforeInput) config_.beforeInput();
                                   Recorder::Listen(true, true);
                                   s_->script.Feed(Runtime::Get().frameCount);
                                   Recorder::Listen(false, false);
                                   Input::BeginFrame();
                               },
                               [this] {
                                   s_->renderer->RenderFrame(s_->drawableWidth, s_->drawableHeight);
                                   WriteCaptures();
                               }});
}

bool SdlWindow::Open(std::string& error, bool& noDisplay) {
    const char* driver = nullptr;
    if (!OpenVideo(error, noDisplay, driver)) return false;
    if (!OpenContext(error)) return false;
    Debug::Log(std::string("video ") + driver + ", " +
               reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    s_->renderer = std::make_unique<gles::Renderer>();
    s_->renderer->DeferSceneShaders();
    if (!s_->renderer->Init(0, error, true)) return false;

    // The frame a picture of the scene alone is asked for keeps its scene before the interface is drawn.
    s_->renderer->KeepSceneWhen(&ScreenCapture::SceneWanted);
    ConnectServices();
    SDL_GL_GetDrawableSize(s_->window, &s_->drawableWidth, &s_->drawableHeight);
    SDL_GetWindowSize(s_->window, &s_->windowWidth, &s_->windowHeight);
    Screen::SetSize(s_->drawableWidth, s_->drawableHeight);
    s_->lastCounter = SDL_GetPerformanceCounter();
    return true;
}

void SdlWindow::OpenGamepads() {
    // The pads already plugged in arrive as events, like those plugged in later.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Debug::Log(std::string("no gamepads: ") + SDL_GetError());
}

void SdlWindow::SetFullscreen(bool on) {
    SDL_SetWindowFullscreen(s_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlWindow::PollEvents() {
    SDL_GL_GetDrawableSize(s_->window, &s_->drawableWidth, &s_->drawableHeight);
    SDL_GetWindowSize(s_->window, &s_->windowWidth, &s_->windowHeight);
    Screen::SetSize(s_->drawableWidth, s_->drawableHeight);
    // Window points to drawable pixels, y turned to count from the bottom.
    const float sx = s_->windowWidth > 0 ? static_cast<float>(s_->drawableWidth) / s_->windowWidth : 1.0f;
    const float sy = s_->windowHeight > 0 ? static_cast<float>(s_->drawableHeight) / s_->windowHeight : 1.0f;
    auto px = [&](int x) { return (static_cast<float>(x) + 0.5f) * sx; };
    auto py = [&](int y) { return (static_cast<float>(s_->windowHeight - y) - 0.5f) * sy; };
    auto action = [&](DesktopAction a) {
        if (a == DesktopAction::Back)
            Input::QueueBackKey();
        else if (config_.action)
            config_.action(a);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                s_->closed = true;
                break;
            case SDL_WINDOWEVENT:
                // A call or a notification takes the screen: the game pauses and writes what is unsaved.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    AppFocus::Report(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    AppFocus::Report(true);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                SDL_CaptureMouse(SDL_TRUE);  // the release counts even outside the window
                Input::QueuePointerDown(px(e.button.x), py(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::QueuePointerMove(px(e.motion.x), py(e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                SDL_CaptureMouse(SDL_FALSE);
                Input::QueuePointerUp(px(e.button.x), py(e.button.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                float x = e.tfinger.x * static_cast<float>(s_->drawableWidth);
                float y = (1.0f - e.tfinger.y) * static_cast<float>(s_->drawableHeight);
                auto id = static_cast<int>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN)
                    Input::QueueTouchBegan(id, x, y);
                else if (e.type == SDL_FINGERMOTION)
                    Input::QueueTouchMoved(id, x, y);
                else
                    Input::QueueTouchEnded(id, x, y);
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F11) {
                    bool on = (SDL_GetWindowFlags(s_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SetFullscreen(!on);
                } else if (auto a = KeyAction(e.key.keysym.sym)) {
                    action(*a);
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                    s_->controllers.push_back(c);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (auto it = s_->controllers.begin(); it != s_->controllers.end(); ++it) {
                    SDL_Joystick* j = SDL_GameControllerGetJoystick(*it);
                    if (j && SDL_JoystickInstanceID(j) == e.cdevice.which) {
                        SDL_GameControllerClose(*it);
                        s_->controllers.erase(it);
                        break;
                    }
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (auto a = ButtonAction(e.cbutton.button)) action(*a);
                break;
            default:
                break;
        }
    }
}

bool SdlWindow::WriteFrame(const std::string& path, std::string& error, CaptureOf what) {
    Bitmap& c = s_->capture;
    const bool read = what == CaptureOf::Scene ? s_->renderer->ReadScenePixels(c.pixels, c.width, c.height)
                                               : s_->renderer->ReadPixels(c.pixels, c.width, c.height);
    if (!read) {
        error = path + (what == CaptureOf::Scene ? ": no scene drawn this frame" : ": nothing drawn yet");
        return false;
    }
    return WritePng(path, s_->capture, error);
}

void SdlWindow::WriteCaptures() {
    if (s_->pendingCaptures.empty()) return;
    s_->capturesNow.swap(s_->pendingCaptures);
    for (const std::string& path : s_->capturesNow) {
        std::string error;
        bool written = WriteFrame(path, error);
        if (written)
            Trace::Event("capture", {{"file", path}, {"written", true}});
        else {
            Trace::Event("capture", {{"file", path}, {"written", false}, {"error", error}});
            Debug::Log("capture " + error);
        }
    }
    s_->capturesNow.clear();
}

bool SdlWindow::Step() {
    Runtime& rt = Runtime::Get();
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 now = SDL_GetPerformanceCounter();
    float delta = framesRun_ == 0 || config_.fixedStep
                      ? 1.0f / kDefaultFrameRate
                      : static_cast<float>(static_cast<double>(now - s_->lastCounter) / frequency);
    s_->lastCounter = now;
    // A scripted hitch is a long frame; only a window on fixed steps can have one on cue.
    if (config_.fixedStep) delta = static_cast<float>(s_->script.FrameSeconds(rt.frameCount + 1, delta));
    const int64_t micros = static_cast<int64_t>(delta * 1e6f);
    if (config_.clock) config_.clock->Advance(micros, 1000000);
    Recorder::BeginFrame(delta, micros, 1000000);
    rt.Step(delta);
    ++framesRun_;
    // A window without a screen (the offscreen driver's) presents nothing, so nothing would hand the
    // frame to the driver: its queued frames would pile up.
    glFlush();
    SDL_GL_SwapWindow(s_->window);
    // How long a start takes is seen from outside by this line (make bench-start).
    if (framesRun_ == 1) Debug::Log("first frame on screen");
    if (config_.vsync) {
        int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : kDefaultFrameRate;
        double frame = 1.0 / fps;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < frame) SDL_Delay(static_cast<Uint32>((frame - spent) * 1000.0));
    }
    if (s_->closed || s_->script.quitRequested() || rt.quitRequested || StopSignal::Received()) return false;
    return !config_.frames || framesRun_ < *config_.frames;
}

void SdlWindow::RestartClock() {
    s_->lastCounter = SDL_GetPerformanceCounter();
}

void SdlWindow::PresentEmpty() {
    s_->renderer->RenderEmpty(s_->drawableWidth, s_->drawableHeight);
    SDL_GL_SwapWindow(s_->window);
}

int64_t SdlWindow::Run() {
    while (Step()) {
    }
    return framesRun_;
}

}  // namespace platform
