#include "platform/Prefs.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "platform/Log.h"

namespace tr {
namespace fs = std::filesystem;

Prefs::Prefs(std::string path) : path_(std::move(path)) {}

namespace {
// JSON text must be UTF-8; keys or strings that are not (raw bytes from elsewhere) are stored as hex instead.
bool validUtf8(const std::string& s) {
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}
std::string toHex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}
std::string fromHex(const std::string& h) {
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        throw std::runtime_error("holds a damaged raw entry");
    };
    if (h.size() % 2) throw std::runtime_error("holds a damaged raw entry");
    std::string out;
    for (std::size_t i = 0; i < h.size(); i += 2) out += static_cast<char>(nib(h[i]) * 16 + nib(h[i + 1]));
    return out;
}
int intValue(const nlohmann::json& v, const std::string& key) {
    const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= 2147483647u
                                             : v.get<std::int64_t>() >= -2147483648LL && v.get<std::int64_t>() <= 2147483647LL;
    if (!fits) throw std::runtime_error("holds a number too large for a setting under \"" + key + "\"");
    return static_cast<int>(v.get<std::int64_t>());
}
}  // namespace

std::string Prefs::defaultPath() {
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && x[0] == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        base = ".";
    return base + "/tidyrooms/settings.json";
}

std::string Prefs::load() {
    values_.clear();
    dirty_ = false;
    if (path_.empty()) return "";
    std::error_code ec;
    if (!fs::exists(path_, ec)) return "";
    std::string reason;
    try {
        std::ifstream in(path_, std::ios::binary);
        if (!in) throw std::runtime_error("cannot be read");
        std::stringstream ss;
        ss << in.rdbuf();
        const auto j = nlohmann::json::parse(ss.str());
        if (!j.is_object()) throw std::runtime_error("is not a settings object");
        const auto& v = j.contains("values") ? j["values"] : j;
        if (!v.is_object()) throw std::runtime_error("has no values");
        for (auto& [k, val] : v.items()) {
            if (val.is_number_integer())
                values_[k] = intValue(val, k);
            else if (val.is_string())
                values_[k] = val.get<std::string>();
            else
                throw std::runtime_error("holds a value of an unknown kind under \"" + k + "\"");
        }
        if (j.contains("raw")) {
            const auto& raw = j["raw"];
            if (!raw.is_object()) throw std::runtime_error("holds a damaged raw entry");
            for (auto& [hk, val] : raw.items()) {
                const std::string k = fromHex(hk);
                if (val.is_number_integer())
                    values_[k] = intValue(val, hk);
                else if (val.is_string())
                    values_[k] = fromHex(val.get<std::string>());
                else
                    throw std::runtime_error("holds a damaged raw entry");
            }
        }
        return "";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    values_.clear();
    // Keep the damaged file for the player (or a parent) to recover; never overwrite an earlier one.
    const auto stamp = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::string aside = path_ + ".damaged-" + std::to_string(stamp);
    for (int i = 1; fs::exists(aside, ec); ++i) aside = path_ + ".damaged-" + std::to_string(stamp) + "-" + std::to_string(i);
    fs::rename(path_, aside, ec);
    const std::string line = "settings: " + path_ + " is damaged (" + reason + "); kept it as " + aside +
                             " and started with default settings";
    Log::warn(line);
    return line;
}

bool Prefs::save() {
    if (path_.empty()) {
        dirty_ = false;
        return false;
    }
    nlohmann::json v = nlohmann::json::object(), raw = nlohmann::json::object();
    for (auto& [k, val] : values_) {
        const auto* i = std::get_if<int>(&val);
        const std::string* str = std::get_if<std::string>(&val);
        if (validUtf8(k) && (i || validUtf8(*str))) {
            if (i)
                v[k] = *i;
            else
                v[k] = *str;
        } else if (i) {
            raw[toHex(k)] = *i;
        } else {
            raw[toHex(k)] = toHex(*str);
        }
    }
    nlohmann::json doc = {{"format", "tidyrooms-settings-1"}, {"values", v}};
    if (!raw.empty()) doc["raw"] = raw;
    const std::string text = doc.dump(2) + "\n";
    std::error_code ec;
    const fs::path target(path_);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string tmp = path_ + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::write("settings: cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    std::size_t off = 0;
    bool ok = true;
    while (off < text.size()) {
        const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        off += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        Log::write("settings: cannot save " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

int Prefs::GetInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

void Prefs::SetInt(const std::string& key, int value) {
    values_[key] = value;
    dirty_ = true;
}
void Prefs::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    dirty_ = true;
}
bool Prefs::HasKey(const std::string& key) const { return values_.count(key) > 0; }
void Prefs::DeleteKey(const std::string& key) {
    values_.erase(key);
    dirty_ = true;
}
void Prefs::DeleteAll() {
    values_.clear();
    dirty_ = true;
}

}  // namespace tr
