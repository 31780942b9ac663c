#pragma once
// Sound through SDL2_mixer: one mixer channel per engine voice; music loops are chunks as well, so a
// muted loop (volume 0) keeps its place.

#include <memory>
#include <string>

#include "platform/Backend.h"

namespace tr {

// Never nullptr. Without an audio device the result is silent and `note` says so in one line
// (the caller logs it once); otherwise `note` is left empty.
std::unique_ptr<AudioDevice> createSdlAudio(std::string& note);

}  // namespace tr
