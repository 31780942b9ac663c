/*
 * Saves a rendered frame as a PNG in two steps: the pixels are read back into a tightly packed RGB
 * buffer, which is then encoded and written to disk. Encoding goes to memory first, so a failure
 * there leaves an existing file at the path untouched.
 */
#include "platform/sdl/SdlCapture.h"

#include <SDL_image.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tr {
namespace {

bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t off = 0;
    int err = 0;
    // write may take only part of the data, so the loop continues from off. An interrupted call
    // (EINTR) is simply tried again.
    while (off < bytes.size() && !err) {
        const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno != EINTR) err = errno;
        if (n > 0) off += static_cast<std::size_t>(n);
    }
    // Closing can report a delayed write error. An earlier error is kept, as it is nearer the
    // cause.
    if (::close(fd) != 0 && !err) err = errno;
    if (err) error = "cannot write " + path + ": " + std::strerror(err);
    return err == 0;
}

}  // namespace

bool SdlCapture::read(SDL_Renderer* renderer, int w, int h, std::vector<unsigned char>& rgb, std::string& error) {
    // Three bytes per pixel without row padding: 640 x 480 needs 921600 bytes, at 1920 per row.
    rgb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
        error = std::string("cannot read the frame back: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool SdlCapture::savePng(std::vector<unsigned char>& rgb, int w, int h, const std::string& path, std::string& error) {
    // The surface borrows rgb's memory, so the vector must not be resized until the surface is
    // freed.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        error = SDL_GetError();
        return false;
    }
    std::vector<unsigned char> png;
    SDL_RWops* mem = SDL_AllocRW();
    bool ok = mem != nullptr;
    if (mem) {
        // SDL takes plain function pointers, so the lambdas capture nothing and find the output
        // vector through this field.
        mem->hidden.unknown.data1 = &png;
        mem->write = [](SDL_RWops* rw, const void* p, size_t size, size_t n) -> size_t {
            auto* out = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
            const auto* b = static_cast<const unsigned char*>(p);
            out->insert(out->end(), b, b + size * n);
            return n;
        };
        mem->size = [](SDL_RWops* rw) -> Sint64 {
            return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
        };
        mem->seek = [](SDL_RWops* rw, Sint64, int) -> Sint64 {
            return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
        };
        // Frees only the stream; the vector belongs to savePng and is still needed for writing.
        mem->close = [](SDL_RWops* rw) -> int {
            SDL_FreeRW(rw);
            return 0;
        };
        // The final 1 makes the encoder close the stream, so mem must not be used after this call.
        ok = IMG_SavePNG_RW(shot, mem, 1) == 0;
        if (!ok) error = std::string("cannot encode ") + path + ": " + IMG_GetError();
    }
    SDL_FreeSurface(shot);
    if (!ok) return false;
    return writeFile(path, png, error);
}

}  // namespace tr
