#pragma once
// The settings store's file kept in the browser's local storage. The game's settings store works on a
// file in the page's memory file system exactly as on the desktop (same JSON, same damage handling); this
// copies the stored text in before it loads, moves a damaged copy it set aside to another key, and copies
// every save back out.
//
// Every tab of the game shares the one stored value. Each save replaces the whole value in one write; when
// another tab wrote since this one last read or wrote it, the two are merged first (PrefsMerge.h), so a
// tab never undoes another's progress, and this tab's store takes in what the other one saved.

#include <string>

#include "platform/PrefsMerge.h"

namespace tr {

class Prefs;

class WebSettings {
public:
    // `key`: the local-storage name ("tidyrooms-settings", or the driver's prefs=NAME).
    explicit WebSettings(std::string key, MergeRules rules = {});
    // The file the settings store should use; call before the store loads.
    const std::string& path() const { return path_; }
    void restore();
    // After the store loaded: a damaged text it kept aside goes to key + ".damaged-<time>".
    void afterLoad(const Prefs& prefs);
    // Copies a save made since the last call to local storage, merged with another tab's save if there was
    // one. Cheap when nothing changed.
    void sync(Prefs& prefs);
    int merges() const { return merges_; }

private:
    bool write(const std::string& key, const std::string& text);
    bool readOthers(const std::string& text, PrefsValues& out);
    std::string key_, path_;
    MergeRules rules_;
    PrefsValues agreed_;    // the values this tab and the stored value last had in common
    std::string lastText_;  // the stored text as this tab last read or wrote it
    unsigned long long lastIno_ = 0;
    long long lastMtime_ = 0;
    bool warnedFull_ = false;
    int merges_ = 0;
};

// The web address for a store or promotion link: https: stays, the store's market: links become its web
// pages; anything else gives an empty string.
std::string webAddressFor(const std::string& url);

}  // namespace tr
