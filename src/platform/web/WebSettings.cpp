#include "platform/web/WebSettings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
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

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

WebSettings::WebSettings(std::string key) : key_(std::move(key)) { path_ = "/settings/" + fileNameFor(key_) + ".json"; }

void WebSettings::restore() {
    std::error_code ec;
    fs::create_directories("/settings", ec);
    char* text = tr_web_storage_get(key_.c_str());
    if (!text) return;
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::free(text);
}

void WebSettings::afterLoad() {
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

void WebSettings::sync() {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return;
    // Every save writes a new file and renames it into place, so a new inode means a new save.
    if (st.st_ino == lastIno_ && static_cast<long long>(st.st_mtime) == lastMtime_) return;
    lastIno_ = st.st_ino;
    lastMtime_ = static_cast<long long>(st.st_mtime);
    write(key_, readFile(path_));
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
