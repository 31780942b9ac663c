#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/Log.h"
#include "platform/NullBackend.h"
#include "platform/Paths.h"

namespace tr {
namespace {

constexpr int kChannels = 32;

// An installed game carries its sounds as Ogg Opus beside where the WAV would be (the WAV is only the
// source the build encodes); a checkout plays the WAV itself.
std::string soundFile(const std::string& clip, bool opus) {
    constexpr std::string_view wav = ".wav";
    if (opus && clip.size() > wav.size() && clip.compare(clip.size() - wav.size(), wav.size(), wav) == 0) {
        std::string ogg = assetPath(clip.substr(0, clip.size() - wav.size()) + ".ogg");
        if (plainFileProblem(ogg).empty()) return ogg;
    }
    return assetPath(clip);
}

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

class MixerAudio final : public AudioDevice {
public:
    explicit MixerAudio(bool opus) : opus_(opus) {}
    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        for (auto& [path, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void start(int voice, const std::string& clip, bool loop, float volume) override {
        Mix_Chunk* chunk = load(clip);
        int ch = channelOf(voice);
        if (ch >= 0) Mix_HaltChannel(ch);
        if (!chunk) {
            if (ch >= 0) voices_.erase(voice);
            return;
        }
        if (ch < 0) ch = freeChannel();
        Mix_Volume(ch, mixVolume(volume));
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            voices_.erase(voice);
            return;
        }
        voices_[voice] = ch;
    }

    void stop(int voice) override {
        if (const int ch = channelOf(voice); ch >= 0) {
            Mix_HaltChannel(ch);
            voices_.erase(voice);
        }
    }

    void setVolume(int voice, float volume) override {
        if (const int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, mixVolume(volume));
    }

    bool playing(int voice) const override {
        const int ch = channelOf(voice);
        return ch >= 0 && Mix_Playing(ch) != 0;
    }

private:
    int channelOf(int voice) const {
        auto it = voices_.find(voice);
        return it == voices_.end() ? -1 : it->second;
    }

    // A channel no voice holds; voices whose one-shot sound has ended give theirs back first.
    int freeChannel() {
        std::unordered_set<int> used;
        for (auto it = voices_.begin(); it != voices_.end();) {
            if (!Mix_Playing(it->second)) {
                it = voices_.erase(it);
            } else {
                used.insert(it->second);
                ++it;
            }
        }
        const int count = Mix_AllocateChannels(-1);
        for (int ch = 0; ch < count; ++ch)
            if (!used.count(ch)) return ch;
        Mix_AllocateChannels(count + 16);
        return count;
    }

    Mix_Chunk* load(const std::string& clip) {
        auto it = chunks_.find(clip);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = nullptr;
        const std::string path = soundFile(clip, opus_);
        if (const std::string why = plainFileProblem(path); !why.empty() && why.find("No such file") == std::string::npos)
            Log::warn("tidyrooms: broken sound " + clip + " (it " + why + ")");
        else if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb"); !rw)
            Log::warn("tidyrooms: missing sound " + clip);
        else if (!(c = Mix_LoadWAV_RW(rw, 1)))
            Log::warn("tidyrooms: broken sound " + clip + " (" + Mix_GetError() + ")");
        chunks_[clip] = c;  // a failure is remembered too, so it is reported once
        return c;
    }

    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<int, int> voices_;  // engine voice -> mixer channel
    bool opus_;
};

}  // namespace

std::unique_ptr<AudioDevice> createSdlAudio(std::string& note) {
    note.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        note = std::string("no audio device: sound is off (") + SDL_GetError() + ")";
        return std::make_unique<NullAudio>();
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        note = std::string("no audio device: sound is off (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<NullAudio>();
    }
    // Opus is decoded by a library the mixer loads on demand; without it the WAVs play where there are
    // any, and the reason is said once here rather than once per sound.
    const bool opus = (Mix_Init(MIX_INIT_OPUS) & MIX_INIT_OPUS) != 0;
    if (!opus)
        Log::warn(std::string("tidyrooms: this SDL_mixer cannot decode Opus, so only WAV sounds play (") + Mix_GetError() + ")");
    Mix_AllocateChannels(kChannels);
    return std::make_unique<MixerAudio>(opus);
}

}  // namespace tr
