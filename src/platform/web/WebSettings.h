#pragma once
// The settings store's file kept in the browser's local storage. The game's settings store works on a
// file in the page's memory file system exactly as on the desktop (same JSON, same damage handling); this
// copies the stored text in before it loads, moves a damaged copy it set aside to another key, and copies
// every save back out.

#include <string>

namespace tr {

class WebSettings {
public:
    // `key`: the local-storage name ("tidyrooms-settings", or the driver's prefs=NAME).
    explicit WebSettings(std::string key);
    // The file the settings store should use; call before the store loads.
    const std::string& path() const { return path_; }
    void restore();
    // After the store loaded: a damaged text it kept aside goes to key + ".damaged-<time>".
    void afterLoad();
    // Copies a save made since the last call to local storage. Cheap when nothing changed.
    void sync();

private:
    bool write(const std::string& key, const std::string& text);
    std::string key_, path_;
    unsigned long long lastIno_ = 0;
    long long lastMtime_ = 0;
    bool warnedFull_ = false;
};

// The web address for a store or promotion link: https: stays, the store's market: links become its web
// pages; anything else gives an empty string.
std::string webAddressFor(const std::string& url);

}  // namespace tr
