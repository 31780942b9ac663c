#include "platform/web/WebSettings.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/web/WebPage.h"

namespace tr {
namespace fs = std::filesystem;

namespace {
// Local-storage names may hold anything; the file name keeps only safe characters.
std::string fileNameFor(const std::string& key) {
    std::string out;
    for (unsigned char c : key) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.')
            out += static_cast<char>(c);
        else
            out += '_';
    }
    return out.empty() || out[0] == '.' ? "s" + out : out;
}

// The C library's files rather than streams: the program then carries no stream or locale code.
std::string readFile(const std::string& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.append(chunk, n);
        std::fclose(f);
    }
    return out;
}

void writeFile(const std::string& path, const std::string& text) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}
}  // namespace

WebSettings::WebSettings(std::string key, MergeRules rules) : key_(std::move(key)), rules_(std::move(rules)) {
    path_ = "/settings/" + fileNameFor(key_) + ".json";
}

void WebSettings::restore() {
    std::error_code ec;
    fs::create_directories("/settings", ec);
    char* text = tr_web_storage_get(key_.c_str());
    if (!text) return;
    lastText_ = text;
    std::free(text);
    writeFile(path_, lastText_);
}

void WebSettings::afterLoad(const Prefs& prefs) {
    agreed_ = prefs.values();
    std::error_code ec;
    const std::string prefix = fs::path(path_).filename().string() + ".damaged-";
    for (const auto& e : fs::directory_iterator("/settings", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string aside = key_ + ".damaged-" + name.substr(prefix.size());
        if (write(aside, readFile(e.path().string()))) {
            tr_web_storage_remove(key_.c_str());
            Log::warn("settings: kept the damaged stored settings under \"" + aside + "\"");
        }
        fs::remove(e.path(), ec);
    }
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        lastIno_ = st.st_ino;
        lastMtime_ = static_cast<long long>(st.st_mtime);
    }
}

void WebSettings::sync(Prefs& prefs) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return;
    // Every save writes a new file and renames it into place, so a new inode means a new save.
    if (st.st_ino == lastIno_ && static_cast<long long>(st.st_mtime) == lastMtime_) return;
    std::string stored;
    if (char* t = tr_web_storage_get(key_.c_str())) {
        stored = t;
        std::free(t);
    }
    PrefsValues theirs;
    if (stored != lastText_ && readOthers(stored, theirs)) {
        // Another tab saved since: this tab's changes on top of theirs, and this tab's store takes in the rest.
        const PrefsValues merged = mergePrefs(agreed_, prefs.values(), theirs, rules_);
        for (const auto& [k, v] : PrefsValues(prefs.values()))
            if (!merged.count(k)) prefs.DeleteKey(k);
        for (const auto& [k, v] : merged) {
            if (const int* i = std::get_if<int>(&v))
                prefs.SetInt(k, *i);
            else
                prefs.SetString(k, std::get<std::string>(v));
        }
        prefs.save();
        ++merges_;
        if (::stat(path_.c_str(), &st) != 0) return;
    }
    lastIno_ = st.st_ino;
    lastMtime_ = static_cast<long long>(st.st_mtime);
    const std::string text = readFile(path_);
    if (write(key_, text)) {
        lastText_ = text;
        agreed_ = prefs.values();
    }
}

// Another tab's stored text as values. Only a value that reads back whole counts: anything else (gone,
// damaged) leaves this tab's own copy to be written over it.
bool WebSettings::readOthers(const std::string& text, PrefsValues& out) {
    if (text.empty()) return false;
    const std::string other = path_ + ".other";
    writeFile(other, text);
    Prefs p(other);
    const bool whole = p.load().empty();
    out = p.values();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/settings", ec))
        if (e.path().string().rfind(other, 0) == 0) fs::remove(e.path(), ec);
    return whole;
}

bool WebSettings::write(const std::string& key, const std::string& text) {
    const int r = tr_web_storage_set(key.c_str(), text.c_str());
    if (r == 2 && !warnedFull_) {
        warnedFull_ = true;
        Log::warn("settings: the browser's storage is full; progress is kept only until the page closes");
    }
    if (r == 0) warnedFull_ = false;
    return r == 0;
}

std::string webAddressFor(const std::string& url) {
    if (url.rfind("https:", 0) == 0) return url;
    static const std::string store = "https://play.google.com/store/";
    for (const char* p : {"market://details?", "market://search?"}) {
        const std::string prefix = p;
        if (url.rfind(prefix, 0) == 0) {
            const std::string page = prefix.find("details") != std::string::npos ? "apps/details?" : "search?";
            return store + page + url.substr(prefix.size());
        }
    }
    return {};
}

}  // namespace tr
