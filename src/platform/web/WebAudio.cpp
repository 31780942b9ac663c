#include "platform/web/WebAudio.h"

#include "platform/web/WebPage.h"

namespace tr {
namespace {

class WebAudio final : public AudioDevice {
public:
    void start(int voice, const std::string& clip, bool loop, float volume) override {
        tr_web_audio_start(voice, clip.c_str(), loop ? 1 : 0, volume);
    }
    void stop(int voice) override { tr_web_audio_stop(voice); }
    void setVolume(int voice, float volume) override { tr_web_audio_volume(voice, volume); }
    bool playing(int voice) const override { return tr_web_audio_playing(voice) != 0; }
};

}  // namespace

std::unique_ptr<AudioDevice> createWebAudio() {
    tr_web_audio_open();  // a refusal is reported by the page; the voices then stay silent
    return std::make_unique<WebAudio>();
}

}  // namespace tr
