#pragma once
// The page side of the browser back end (tidyrooms.js), as C++ sees it. Strings returned by the page
// are allocated with malloc and freed by the caller.

extern "C" {
// Window and drawing.
void tr_web_window_open(int fixedW, int fixedH);
int tr_web_canvas_width();
int tr_web_canvas_height();
void tr_web_safe_insets(float* leftTopRightBottom);  // canvas pixels a notch may hide
int tr_web_poll(float* events, int max);             // event records (platform/PageRecords.h)
void tr_web_name_art(int id, const char* art);
void tr_web_name_text(int id, const char* text);
void tr_web_forget_texts();
void tr_web_draw(const float* list, int count);
char* tr_web_png();
// Sound.
int tr_web_audio_open();
void tr_web_audio_start(int voice, const char* clip, int loop, float volume);
void tr_web_audio_stop(int voice);
void tr_web_audio_volume(int voice, float volume);
int tr_web_audio_playing(int voice);
// Local storage: set answers 0 when stored, 1 without storage, 2 when the storage is full.
char* tr_web_storage_get(const char* key);
int tr_web_storage_set(const char* key, const char* value);
void tr_web_storage_remove(const char* key);
// Bytes held by the page's cache of art rasters.
double tr_web_art_bytes();
// A new tab for an https: address.
int tr_web_open_url(const char* url);
}
