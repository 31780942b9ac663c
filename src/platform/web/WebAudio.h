#pragma once
// Sound through the page's Web Audio context. Browsers start it only after a touch or key press, so sounds
// asked for before that are skipped and loops wait for it; without Web Audio the result is silent and
// the page says so once.

#include <memory>

#include "platform/Backend.h"

namespace tr {

std::unique_ptr<AudioDevice> createWebAudio();

}  // namespace tr
