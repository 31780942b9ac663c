#pragma once
// Integrated loudness (EBU R128, through libebur128) of a mono clip, the one measure the sound generator levels
// the sounds with and the tests check them by.
//
// The measure works in 400 ms blocks and most of our effects are shorter, so every clip is measured with 0.4 s
// of silence after it: each sample then falls in a full block, and a short click counts as quieter than a long
// chime of the same peak, as it sounds.

#include <ebur128.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tr::loudness {

// LUFS of `mono` (samples in -1..1) at `rate` Hz; -HUGE_VAL for silence or when the library refuses.
inline double integratedLufs(const std::vector<double>& mono, unsigned rate) {
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(ebur128_init(1, rate, EBUR128_MODE_I),
                                                                [](ebur128_state* s) { ebur128_destroy(&s); });
    if (!st) return -HUGE_VAL;
    std::vector<double> padded(mono);
    padded.resize(mono.size() + rate * 2 / 5, 0.0);
    if (ebur128_add_frames_double(st.get(), padded.data(), padded.size()) != EBUR128_SUCCESS) return -HUGE_VAL;
    double lufs = -HUGE_VAL;
    if (ebur128_loudness_global(st.get(), &lufs) != EBUR128_SUCCESS) return -HUGE_VAL;
    return lufs;
}

}  // namespace tr::loudness
