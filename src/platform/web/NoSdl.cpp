// The browser build has no SDL: the driver's own window and offscreen pictures are not available there,
// the page's canvas and Web Audio take their place.
#include "platform/NullBackend.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlWindow.h"

namespace tr {

std::unique_ptr<Window> createSdlWindow(const SdlOptions&, std::string& error) {
    error = "this build runs in a browser page: its only window is the page's canvas";
    return nullptr;
}

std::unique_ptr<AudioDevice> createSdlAudio(std::string& note) {
    note = "this build runs in a browser page: sound goes through the page";
    return std::make_unique<NullAudio>();
}

}  // namespace tr
