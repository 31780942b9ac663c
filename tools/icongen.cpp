// Rasterises the game's SVG icon into the PNG sizes desktops look for, at build time, with the same
// SVG renderer the game draws its art with: icongen IN.svg OUT_DIR SIZE...
// Writes OUT_DIR/SIZExSIZE.png for each size.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: icongen IN.svg OUT_DIR SIZE...\n");
        return 2;
    }
    int rc = 0;
    for (int i = 3; i < argc; ++i) {
        const int px = std::atoi(argv[i]);
        if (px < 8 || px > 4096) {
            std::fprintf(stderr, "icongen: bad size %s\n", argv[i]);
            return 2;
        }
        SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
        SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, px, px) : nullptr;
        if (in) SDL_RWclose(in);
        if (!s) {
            std::fprintf(stderr, "icongen: cannot read %s: %s\n", argv[1], SDL_GetError());
            return 1;
        }
        const std::string out = std::string(argv[2]) + "/" + std::to_string(px) + "x" + std::to_string(px) + ".png";
        if (IMG_SavePNG(s, out.c_str()) != 0) {
            std::fprintf(stderr, "icongen: cannot write %s: %s\n", out.c_str(), SDL_GetError());
            rc = 1;
        }
        SDL_FreeSurface(s);
    }
    return rc;
}
