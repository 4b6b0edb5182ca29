#include "platform/web/web_audio.h"

#include <emscripten.h>

// clang-format off
// The audio context is made at the player's first gesture, not at the start: browsers let it play
// only from one, and making it costs the start a good part of a frame (the browser's audio service
// starts with it). Sounds are kept as buffers until then; the music asked for earlier starts with it.
EM_JS(void, tumbleron_audio_open, (), {
    var A = Module['tumbleronAudio'] = {buffers: [], music: null, ctx: null, master: null, muted: false, onRunning: []};
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) { console.warn('tumbleron: no Web Audio in this browser, playing silently'); return; }
    A.context = function() {
        if (A.ctx) return A.ctx;
        A.ctx = new Context();
        A.master = A.ctx.createGain();
        A.master.gain.value = A.muted ? 0 : 1;
        A.master.connect(A.ctx.destination);
        A.ctx.addEventListener('statechange', function() {
            if (A.ctx.state !== 'running') return;
            var waiting = A.onRunning;
            A.onRunning = [];
            waiting.forEach(function(f) { f(); });
        });
        return A.ctx;
    };
    A.wake = function() {
        var ctx = A.context();
        if (ctx.state !== 'running') ctx.resume();
    };
    ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function(type) {
        document.addEventListener(type, A.wake, {capture: true, passive: true});
    });
});

EM_JS(void, tumbleron_audio_unlock, (), {
    var A = Module['tumbleronAudio'];
    if (A && A.wake) A.wake();
});

EM_JS(int, tumbleron_audio_buffer, (const short* samples, int frames, int rate), {
    var A = Module['tumbleronAudio'];
    if (!A || !A.wake || frames <= 0) return -1;
    // A buffer needs no context where the browser has the AudioBuffer constructor.
    var buffer;
    try { buffer = new AudioBuffer({numberOfChannels: 1, length: frames, sampleRate: rate}); }
    catch (e) { buffer = A.context().createBuffer(1, frames, rate); }
    var data = buffer.getChannelData(0);
    var from = samples >> 1;
    for (var i = 0; i < frames; ++i) data[i] = HEAP16[from + i] / 32768;
    A.buffers.push(buffer);
    return A.buffers.length - 1;
});

EM_JS(void, tumbleron_audio_free, (int id), {
    var A = Module['tumbleronAudio'];
    if (A && A.buffers[id]) A.buffers[id] = null;
});

EM_JS(void, tumbleron_audio_play, (int id, double volume), {
    var A = Module['tumbleronAudio'];
    if (!A || !A.ctx || A.ctx.state !== 'running' || !A.buffers[id]) return;
    var source = A.ctx.createBufferSource();
    source.buffer = A.buffers[id];
    var gain = A.ctx.createGain();
    gain.gain.value = volume;
    source.connect(gain);
    gain.connect(A.master);
    source.start();
});

EM_JS(void, tumbleron_music_stop, (), {
    var A = Module['tumbleronAudio'];
    if (!A || !A.music) return;
    if (A.music.source) { A.music.source.onended = null; A.music.source.stop(); }
    A.music = null;
});

// Starts the music `offset` seconds in; remembers where it started so a pause knows where it was.
EM_JS(void, tumbleron_music_start, (int id, int loop, double offset), {
    var A = Module['tumbleronAudio'];
    if (!A || !A.wake || !A.buffers[id]) return;
    var buffer = A.buffers[id];
    var music = A.music = {id: id, loop: !!loop, offset: offset, source: null, startedAt: 0};
    var begin = function() {
        if (A.music !== music || music.source) return;
        var source = music.source = A.ctx.createBufferSource();
        source.buffer = buffer;
        source.loop = music.loop;
        source.connect(A.master);
        source.onended = function() { if (A.music === music && !music.loop) A.music = null; };
        music.startedAt = A.ctx.currentTime - music.offset;
        source.start(0, music.offset % buffer.duration);
    };
    // Music asked for before the first touch starts with it, from the beginning.
    if (A.ctx && A.ctx.state === 'running') begin();
    else A.onRunning.push(begin);
});

EM_JS(void, tumbleron_music_pause, (), {
    var A = Module['tumbleronAudio'];
    if (!A || !A.music || !A.music.source) return;
    var m = A.music;
    m.offset = A.ctx.currentTime - m.startedAt;
    m.source.onended = null;
    m.source.stop();
    m.source = null;
    m.paused = true;
});

EM_JS(void, tumbleron_music_resume, (), {
    var A = Module['tumbleronAudio'];
    if (!A || !A.music || !A.music.paused) return;
    var m = A.music;
    _tumbleron_music_restart(m.id, m.loop ? 1 : 0, m.offset);
});

EM_JS(void, tumbleron_audio_mute, (int muted), {
    var A = Module['tumbleronAudio'];
    if (!A) return;
    A.muted = !!muted;
    if (A.master) A.master.gain.value = muted ? 0 : 1;
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void tumbleron_music_restart(int id, int loop, double offset) {
    tumbleron_music_start(id, loop, offset);
}

namespace platform {

WebAudioDevice::WebAudioDevice() {
    tumbleron_audio_open();
}

WebAudioDevice::~WebAudioDevice() {
    tumbleron_music_stop();
    for (auto& [clip, id] : buffers_) tumbleron_audio_free(id);
}

void WebAudioDevice::Unlock() {
    tumbleron_audio_unlock();
}

int WebAudioDevice::BufferOf(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    // A clip freed and another made at the same address is a new clip.
    if (it != buffers_.end() && alive_[clip.get()].lock() == clip) return it->second;
    if (it != buffers_.end()) tumbleron_audio_free(it->second);
    const std::vector<int16_t>& samples = clip->samples();
    const int id = tumbleron_audio_buffer(samples.data(), static_cast<int>(samples.size()), clip->sampleRate);
    buffers_[clip.get()] = id;
    alive_[clip.get()] = clip;
    return id;
}

void WebAudioDevice::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volume) {
    if (!clip) return;
    const int id = BufferOf(clip);
    if (id >= 0) tumbleron_audio_play(id, volume);
}

void WebAudioDevice::PlayMusic(const std::shared_ptr<AudioClip>& clip, bool loop) {
    tumbleron_music_stop();
    if (!clip) return;
    const int id = BufferOf(clip);
    if (id >= 0) tumbleron_music_start(id, loop ? 1 : 0, 0.0);
}

void WebAudioDevice::PauseMusic() {
    tumbleron_music_pause();
}

void WebAudioDevice::ResumeMusic() {
    tumbleron_music_resume();
}

void WebAudioDevice::StopMusic() {
    tumbleron_music_stop();
}

void WebAudioDevice::SetMuted(bool muted) {
    tumbleron_audio_mute(muted ? 1 : 0);
}

}  // namespace platform
