#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/device/debug.h"
#include "platform/device/draw_scale.h"
#include "platform/device/image.h"
#include "platform/device/recording.h"
#include "platform/device/screen_capture.h"
#include "platform/device/screen_sleep.h"
#include "platform/device/trace.h"
#include "platform/device/url.h"
#include "platform/gles/gl_util.h"
#include "platform/gles/renderer.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/share/share_sheet.h"
#include "platform/web/web_audio.h"

// clang-format off
// The canvas's place on the page in CSS pixels, and its drawing-buffer size: the device's pixel ratio
// (capped: a phone's 3x buys little and costs more than twice the pixels of 2x) times `scale`.
EM_JS(void, tumbleron_canvas_layout, (double* out, double scale), {
    var canvas = Module['canvas'];
    var r = canvas.getBoundingClientRect();
    var ratio = Math.min(window.devicePixelRatio || 1, 2) * scale;
    var w = Math.max(1, Math.round(r.width * ratio));
    var h = Math.max(1, Math.round(r.height * ratio));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    HEAPF64[(out >> 3) + 0] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
    HEAPF64[(out >> 3) + 4] = w;
    HEAPF64[(out >> 3) + 5] = h;
});

// The browser's file system is a copy in memory: this writes the data folder back to IndexedDB. One
// write at a time; a save during a write is written once that one is done. IndexedDB is written only
// some time later, and a page being closed may never get there: the preferences also go to
// localStorage at once, which holds what was saved even when the tab is closed this very frame (the
// page's start prefers that copy).
EM_JS(void, tumbleron_sync_data, (), {
    try {
        var bytes = FS.readFile('/data/prefs.json');
        var text = "";
        for (var i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        localStorage.setItem('tumbleron:/data/prefs.json', text);
    } catch (e) {
        // No copy is better than an old one that would win over IndexedDB's newer one.
        try { localStorage.removeItem('tumbleron:/data/prefs.json'); } catch (e2) {}
    }
    var sync = Module['tumbleronSync'] || (Module['tumbleronSync'] = {busy: false, again: false});
    if (sync.busy) { sync.again = true; return; }
    sync.busy = true;
    FS.syncfs(false, function(err) {
        sync.busy = false;
        if (err) console.error('tumbleron: could not store the preferences in IndexedDB: ' + err);
        Module['tumbleronSavedAt'] = Date.now();
        if (sync.again) { sync.again = false; _tumbleron_sync_again(); }
    });
});

// Web addresses only, in a new tab the game's page cannot reach back into.
EM_JS(void, tumbleron_open_url, (const char* address), {
    var url = UTF8ToString(address);
    var lower = url.toLowerCase();
    if (lower.indexOf('https://') !== 0 && lower.indexOf('http://') !== 0) { console.error('tumbleron: not a web address, not opened: ' + url); return; }
    var tab = window.open(url, '_blank', 'noopener,noreferrer');
    if (tab) tab.opener = null;
});

// A capture just written to the file system, handed to the page as a PNG blob (the newest one is
// window.tumbleron.lastCapture, with its name).
EM_JS(void, tumbleron_publish_capture, (const char* path), {
    var name = UTF8ToString(path);
    var bytes = FS.readFile(name);
    var page = window['tumbleron'] || (window['tumbleron'] = {});
    if (page.lastCaptureUrl) URL.revokeObjectURL(page.lastCaptureUrl);
    page.lastCapture = new Blob([bytes], {type: 'image/png'});
    page.lastCaptureName = name;
    page.lastCaptureUrl = URL.createObjectURL(page.lastCapture);
});

// The browser's own share sheet (Web Share), with the picture where the browser can share files. 0 when
// the browser has none, so the game's overlay shows instead. A share the player cancels is done with;
// one the browser refuses falls back to the overlay.
EM_JS(int, tumbleron_web_share, (const char* title, const char* text, const char* picture), {
    if (!navigator.share) return 0;
    var data = {text: UTF8ToString(text)};
    var heading = UTF8ToString(title);
    if (heading) data.title = heading;
    var path = UTF8ToString(picture);
    if (path) {
        try {
            var files = [new File([FS.readFile(path)], path.split('/').pop(), {type: 'image/png'})];
            if (navigator.canShare && navigator.canShare({files: files})) data.files = files;
        } catch (e) {}
    }
    if (navigator.canShare && !navigator.canShare(data)) return 0;
    navigator.share(data).catch(function(err) {
        if (err && err.name === 'AbortError') return;
        console.error('tumbleron: the browser could not share: ' + err);
        _tumbleron_share_fallback();
    });
    return 1;
});

// A log line is an ordinary message, not an error: the console's info level. Errors go to stderr,
// which the page shows as errors.
EM_JS(void, tumbleron_console_info, (const char* text, int length), {
    console.info(UTF8ToString(text, length));
});

// Counters the page and its tests read.
// The never-sleep setting reaches the page's wake lock (wake_lock.js).
EM_JS(void, tumbleron_keep_awake, (int on), {
    if (Module['tumbleronKeepAwake']) Module['tumbleronKeepAwake'](on);
});

EM_JS(void, tumbleron_report_frame, (double frames, double fps, double scale), {
    var page = window['tumbleron'] || (window['tumbleron'] = {});
    page.frames = frames;
    page.fps = fps;
    page.scale = scale;
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void tumbleron_sync_again() {
    tumbleron_sync_data();
}

namespace {
// What was last handed to the browser's sheet, for the overlay if the browser refuses it.
platform::share::Overlay& LastShared() {
    static platform::share::Overlay shared;
    return shared;
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tumbleron_share_fallback() {
    platform::share::Present(LastShared(), "sheet", true);
}

namespace platform {

namespace {
constexpr float kDefaultDelta = 1.0f / 60.0f;
constexpr const char* kCanvas = "#canvas";
// Frame times kept for a second's median (more than a second holds at 240 frames a second).
constexpr int kFrameSamples = 256;

std::optional<DesktopAction> KeyAction(const char* code) {
    if (!std::strcmp(code, "ArrowLeft") || !std::strcmp(code, "KeyA")) return DesktopAction::Left;
    if (!std::strcmp(code, "ArrowRight") || !std::strcmp(code, "KeyD")) return DesktopAction::Right;
    if (!std::strcmp(code, "ArrowUp") || !std::strcmp(code, "KeyW") || !std::strcmp(code, "Space"))
        return DesktopAction::Jump;
    if (!std::strcmp(code, "KeyP")) return DesktopAction::Pause;
    if (!std::strcmp(code, "Escape") || !std::strcmp(code, "GoBack")) return DesktopAction::Back;
    return std::nullopt;
}
}  // namespace

struct WebBackend::State {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<gles::Renderer> renderer;
    std::vector<std::string> pendingCaptures;
    std::vector<std::string> capturesNow;
    Bitmap capture;
    // The canvas on the page (CSS pixels) and its drawing buffer (device pixels).
    double left = 0, top = 0, cssWidth = 1, cssHeight = 1;
    int width = 1, height = 1;
    // The one finger the game follows, by the browser's id; -1 while none is down.
    long finger = -1;
    bool mouseDown = false;
    double lastFrameMs = 0;
    double fpsSince = 0;
    int fpsFrames = 0;
    double fps = 0;
    std::array<float, kFrameSamples> frameMs{};
    DrawScale drawScale;
    int64_t framesRun = 0;

    // Page coordinates to the runtime's: drawing-buffer pixels from the bottom left.
    float X(double clientX) const { return static_cast<float>((clientX - left) * width / cssWidth); }
    float Y(double clientY) const {
        return static_cast<float>(height - (clientY - top) * height / cssHeight);
    }
};

WebBackend::WebBackend(WebConfig config) : config_(std::move(config)), s_(std::make_unique<State>()) {}

void WebBackend::LogToConsole() {
    Debug::SetEchoWriter(
        [](std::string_view line) { tumbleron_console_info(line.data(), static_cast<int>(line.size())); });
}

WebBackend::~WebBackend() {
    ScreenCapture::SetWriter({});
    Url::SetOpener({});
    share::SetSystemSheet({});
    Prefs::SetOnWritten({});
    Runtime::Get().SetBackend({});
    s_->renderer.reset();
    if (s_->context) emscripten_webgl_destroy_context(s_->context);
}

gles::Renderer& WebBackend::renderer() {
    return *s_->renderer;
}

bool WebBackend::Open(std::string& error) {
    if (!CreateContext(error)) return false;
    InstallServices();
    ListenToTouches();
    ListenToMouse();
    ListenToKeys();
    ListenToPage();
    ConnectFrameLoop();
    Resize();
    return true;
}

bool WebBackend::CreateContext(std::string& error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    // The scene is drawn straight into the canvas. Multisampling is the browser's, and only on screens
    // of large pixels: at twice the pixels or more an edge's steps are too small to see, and on a phone
    // drawing in software they would halve the frame rate.
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = emscripten_get_device_pixel_ratio() < 2.0 ? EM_TRUE : EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    s_->context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (s_->context <= 0) {
        error = "this browser cannot draw WebGL 2";
        return false;
    }
    emscripten_webgl_make_context_current(s_->context);
    Debug::Log(std::string("video WebGL 2, ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
               ", " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    s_->renderer = std::make_unique<gles::Renderer>();
    // The frame a picture of the scene alone is asked for keeps its scene before the interface is drawn.
    s_->renderer->KeepSceneWhen(&ScreenCapture::SceneWanted);
    return s_->renderer->Init(0, error, true);
}

// The device services the page stands in for: sound, captures, addresses, the share sheet, and the
// browser's copy of the preferences.
void WebBackend::InstallServices() {
    Audio::SetDevice(std::make_unique<WebAudioDevice>());

    // A picture of the whole frame is read while the next frame is drawn (the canvas keeps nothing once
    // the browser has shown it); the scene alone was kept while this one was drawn.
    ScreenCapture::SetWriter([this](const std::string& path, int, CaptureOf what) {
        if (what == CaptureOf::Scene) return WriteScene(path);
        s_->pendingCaptures.push_back(path);
        return true;
    });
    Url::SetOpener([](const std::string& address) { tumbleron_open_url(address.c_str()); });
    share::SetSystemSheet([](const share::Overlay& o) {
        const std::string& title = o.subject.empty() ? o.title : o.subject;
        if (!tumbleron_web_share(title.c_str(), o.text.c_str(), o.pictureExists ? o.picturePath.c_str() : ""))
            return false;
        LastShared() = o;
        return true;
    });
    Prefs::SetOnWritten([] { tumbleron_sync_data(); });
}

void WebBackend::ListenToTouches() {
    State* s = s_.get();
    // Touches: the first finger down is the game's until it lifts; the others are ignored. Handling
    // every touch event keeps the browser from scrolling, zooming or making mouse events of them.
    auto touch = [](int type, const EmscriptenTouchEvent* e, void* user) -> EM_BOOL {
        State& st = *static_cast<State*>(user);
        WebAudioDevice::Unlock();
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const float x = st.X(t.clientX), y = st.Y(t.clientY);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (st.finger >= 0) continue;
                st.finger = t.identifier;
                Input::QueueTouchBegan(0, x, y);
            } else if (t.identifier == st.finger) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    Input::QueueTouchMoved(0, x, y);
                } else {
                    Input::QueueTouch(
                        0, type == EMSCRIPTEN_EVENT_TOUCHEND ? TouchPhase::Ended : TouchPhase::Canceled, x,
                        y);
                    st.finger = -1;
                }
            }
        }
        return EM_TRUE;
    };
    emscripten_set_touchstart_callback(kCanvas, s, EM_FALSE, touch);
    emscripten_set_touchmove_callback(kCanvas, s, EM_FALSE, touch);
    emscripten_set_touchend_callback(kCanvas, s, EM_FALSE, touch);
    emscripten_set_touchcancel_callback(kCanvas, s, EM_FALSE, touch);
}

void WebBackend::ListenToMouse() {
    State* s = s_.get();
    // The mouse: pressed on the canvas, followed and released anywhere on the page, so a drag that
    // leaves the canvas still ends.
    emscripten_set_mousedown_callback(kCanvas, s, EM_FALSE,
                                      [](int, const EmscriptenMouseEvent* e, void* user) {
                                          State& st = *static_cast<State*>(user);
                                          WebAudioDevice::Unlock();
                                          if (e->button != 0) return EM_FALSE;
                                          st.mouseDown = true;
                                          Input::QueuePointerDown(st.X(e->clientX), st.Y(e->clientY));
                                          return EM_TRUE;
                                      });
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, s, EM_FALSE,
                                      [](int, const EmscriptenMouseEvent* e, void* user) {
                                          State& st = *static_cast<State*>(user);
                                          Input::QueuePointerMove(st.X(e->clientX), st.Y(e->clientY));
                                          return EM_FALSE;
                                      });
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, s, EM_FALSE,
                                    [](int, const EmscriptenMouseEvent* e, void* user) {
                                        State& st = *static_cast<State*>(user);
                                        if (e->button != 0 || !st.mouseDown) return EM_FALSE;
                                        st.mouseDown = false;
                                        Input::QueuePointerUp(st.X(e->clientX), st.Y(e->clientY));
                                        return EM_TRUE;
                                    });
}

void WebBackend::ListenToKeys() {
    // Keys: Escape is the back key; the arrows, WASD, space and P are the desktop's controls.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE,
                                    [](int, const EmscriptenKeyboardEvent* e, void* user) {
                                        auto& self = *static_cast<WebBackend*>(user);
                                        WebAudioDevice::Unlock();
                                        auto a = KeyAction(e->code);
                                        if (!a) return EM_FALSE;
                                        if (e->repeat) return EM_TRUE;
                                        if (*a == DesktopAction::Back)
                                            Input::QueueBackKey();
                                        else if (self.config_.action)
                                            self.config_.action(*a);
                                        return EM_TRUE;
                                    });
}

// The page's own life: the screen kept on while the game is in front, and the preferences written when
// the page is put away.
void WebBackend::ListenToPage() {
    ScreenSleep::SetApplier([](int timeout) { tumbleron_keep_awake(timeout == ScreenSleep::NeverSleep); });

    // A page put away (another tab, the phone locked, the tab closed) may never come back: what is
    // unsaved is written now.
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE,
                                             [](int, const EmscriptenVisibilityChangeEvent* e, void*) {
                                                 if (e->hidden) Prefs::Save();
                                                 return EM_FALSE;
                                             });
    emscripten_set_beforeunload_callback(nullptr, [](int, const void*, void*) -> const char* {
        Prefs::Save();
        return nullptr;
    });
}

void WebBackend::ConnectFrameLoop() {
    // A recording takes what the page's events delivered between frames, not what the built-in players
    // make of the game's state.
    Recorder::Listen(true, false);
    Runtime::Get().SetBackend({[this] {
                                   Recorder::NoteSize(s_->width, s_->height);
                                   Recorder::Listen(false, false);
                                   if (config_.beforeInput) config_.beforeInput();
                                   Recorder::Listen(true, false);
                                   Input::BeginFrame();
                               },
                               [this] {
                                   s_->renderer->RenderFrame(s_->width, s_->height);
                                   WriteCaptures();
                               }});
}

void WebBackend::Resize() {
    double layout[6];
    tumbleron_canvas_layout(layout, s_->drawScale.scale());
    s_->left = layout[0];
    s_->top = layout[1];
    s_->cssWidth = layout[2] > 0 ? layout[2] : 1;
    s_->cssHeight = layout[3] > 0 ? layout[3] : 1;
    s_->width = static_cast<int>(layout[4]);
    s_->height = static_cast<int>(layout[5]);
    Screen::SetSize(s_->width, s_->height);
}

bool WebBackend::WriteScene(const std::string& path) {
    std::string error;
    bool written = s_->renderer->ReadScenePixels(s_->capture.pixels, s_->capture.width, s_->capture.height);
    if (!written)
        error = path + ": no scene drawn this frame";
    else
        written = WritePng(path, s_->capture, error);
    if (written)
        tumbleron_publish_capture(path.c_str());
    else
        Debug::Log("capture " + error);
    return written;
}

void WebBackend::WriteCaptures() {
    if (s_->pendingCaptures.empty()) return;
    s_->capturesNow.swap(s_->pendingCaptures);
    for (const std::string& path : s_->capturesNow) {
        std::string error;
        bool written = s_->renderer->ReadPixels(s_->capture.pixels, s_->capture.width, s_->capture.height);
        if (!written)
            error = path + ": nothing drawn yet";
        else
            written = WritePng(path, s_->capture, error);
        if (written) {
            tumbleron_publish_capture(path.c_str());
            Trace::Event("capture", {{"file", path}, {"written", true}});
        } else {
            Trace::Event("capture", {{"file", path}, {"written", false}, {"error", error}});
            Debug::Log("capture " + error);
        }
    }
    s_->capturesNow.clear();
}

void WebBackend::Step() {
    const double now = emscripten_get_now();
    const float delta =
        s_->framesRun == 0 ? kDefaultDelta : static_cast<float>((now - s_->lastFrameMs) / 1000.0);
    s_->lastFrameMs = now;
    Resize();
    Runtime& rt = Runtime::Get();
    const int64_t micros = static_cast<int64_t>(delta * 1e6f);
    if (config_.clock) config_.clock->Advance(micros, 1000000);
    Recorder::BeginFrame(delta, micros, 1000000);
    rt.Step(delta);
    ++s_->framesRun;
    if (rt.quitRequested) {
        // A page cannot close itself: the game stops, with everything saved.
        emscripten_cancel_main_loop();
        Prefs::Close();
        return;
    }
    // Frames per second over the last second or so, for the page.
    if (s_->framesRun > 1 && s_->fpsFrames < kFrameSamples)
        s_->frameMs[static_cast<std::size_t>(s_->fpsFrames)] = delta * 1000.0f;
    ++s_->fpsFrames;
    if (now - s_->fpsSince >= 1000.0) {
        const bool measured = s_->fpsSince > 0;
        s_->fps = measured ? s_->fpsFrames * 1000.0 / (now - s_->fpsSince) : 0.0;
        const auto kept = static_cast<std::ptrdiff_t>(std::min(s_->fpsFrames, kFrameSamples));
        double medianFps = s_->fps;
        if (kept > 0) {
            auto middle = s_->frameMs.begin() + kept / 2;
            std::nth_element(s_->frameMs.begin(), middle, s_->frameMs.begin() + kept);
            if (*middle > 0.0f) medianFps = 1000.0 / *middle;
        }
        s_->fpsSince = now;
        s_->fpsFrames = 0;
        if (measured && s_->drawScale.OnSecond(medianFps)) {
            Debug::Log("drawing at " +
                       std::to_string(static_cast<int>(std::lround(s_->drawScale.scale() * 100))) +
                       "% of the screen's resolution (" + std::to_string(static_cast<int>(medianFps)) +
                       " frames a second)");
        }
    }
    tumbleron_report_frame(static_cast<double>(s_->framesRun), s_->fps, s_->drawScale.scale());
}

void WebBackend::Run() {
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebBackend*>(self)->Step(); }, this, 0,
                                 EM_TRUE);
}

}  // namespace platform
