#include "platform/Prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include <atomic>
#include <vector>

#include "platform/Log.h"

namespace tr {
namespace fs = std::filesystem;

Prefs::Prefs(std::string path) : path_(std::move(path)) {}

namespace {
// JSON text must be UTF-8; keys or strings that are not (raw bytes from elsewhere) are stored as hex instead.
// Well-formed UTF-8 only, as the JSON writer takes it: no overlong forms, no surrogates, nothing past U+10FFFF.
bool validUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (n - i < len || p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += len;
    }
    return true;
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
// Lower-case hex back to bytes; false when it is not that.
bool fromHex(const std::string& h, std::string& out) {
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (h.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < h.size(); i += 2) {
        const int a = nib(h[i]), b = nib(h[i + 1]);
        if (a < 0 || b < 0) return false;
        out += static_cast<char>(a * 16 + b);
    }
    return true;
}
// What stands in for a number too large for any value (1e400, an integer of thousands of digits), which the
// JSON reader would refuse along with the whole file. A list, which no settings value may be, so that it is
// dropped alone like any other value of the wrong kind.
const char* const kTooLarge = "\x01number too large";

// The text with every number outside what a double holds replaced by the stand-in above.
std::string markHugeNumbers(const std::string& text) {
    std::string out;
    std::size_t copied = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) continue;
        std::size_t end = i;
        while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) && text[end] != '\0') ++end;
        const std::string token = text.substr(i, end - i);
        if (!std::isfinite(std::strtod(token.c_str(), nullptr))) {
            out.append(text, copied, i - copied);
            out += "[\"\\u0001number too large\"]";
            copied = end;
        }
        i = end - 1;
    }
    if (copied == 0) return text;
    out.append(text, copied, std::string::npos);
    return out;
}

bool fitsInt(const nlohmann::json& v) {
    return v.is_number_unsigned() ? v.get<std::uint64_t>() <= 2147483647u
                                  : v.get<std::int64_t>() >= -2147483648LL && v.get<std::int64_t>() <= 2147483647LL;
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

namespace {
// Follows a chain of symbolic links to the file they name, so that saves replace the target and keep the link.
std::string resolveLinks(const std::string& path) {
    fs::path p(path);
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path t = fs::read_symlink(p, ec);
        if (ec) break;
        p = t.is_absolute() ? t : p.parent_path() / t;
    }
    return p.string();
}

// A copy of the file beside it that never overwrites an earlier one: "settings.json.damaged-<time>[-n]".
std::string asideName(const std::string& file) {
    std::error_code ec;
    const auto stamp = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::string aside = file + ".damaged-" + std::to_string(stamp);
    for (int i = 1; fs::exists(fs::symlink_status(aside, ec)); ++i)
        aside = file + ".damaged-" + std::to_string(stamp) + "-" + std::to_string(i);
    return aside;
}

// The file's bytes as read, written to `to` with its permissions, never over an existing file: what
// copy_file does, without the file streams it brings into the browser build.
std::error_code writeCopy(const std::string& to, const std::string& text, mode_t mode) {
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 07777);
    if (fd < 0) return {errno, std::generic_category()};
    std::error_code ec;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ec = {errno, std::generic_category()};
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && !ec) ec = {errno, std::generic_category()};
    return ec;
}

std::string kindOf(const nlohmann::json& v) {
    if (v.is_array() && v.size() == 1 && v[0] == kTooLarge) return "a number too large";
    if (v.is_number_float()) return "a fraction (" + v.dump() + ")";
    if (v.is_boolean()) return "a yes/no value";
    if (v.is_null()) return "nothing (null)";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "a group of values";
    return "a number too large";
}

// Where JSON text stops being readable: the byte the reader gave up at, found without exceptions.
class ErrorByte final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::size_t byte = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        byte = position;
        return false;
    }
};

// An integer that fits or a string, as a stored value; false for anything else.
bool plainValue(const nlohmann::json& val, Prefs::Value& out) {
    if (val.is_number_integer() && fitsInt(val)) {
        out = static_cast<int>(val.get<std::int64_t>());
        return true;
    }
    if (!val.is_string()) return false;
    out = val.get<std::string>();
    return true;
}

// The values of a settings text into `values`, each one of the wrong kind named in `dropped`. Returns why
// the text cannot be used as a whole ("" when it can).
std::string readValues(const std::string& text, std::map<std::string, Prefs::Value>& values, std::vector<std::string>& dropped) {
    const std::string marked = markHugeNumbers(text);
    const auto j = nlohmann::json::parse(marked, nullptr, false);
    if (j.is_discarded()) {
        ErrorByte at;
        nlohmann::json::sax_parse(marked, &at);
        return "is not readable settings text (byte " + std::to_string(at.byte) + ")";
    }
    if (!j.is_object()) return "is not a settings object";
    const auto& v = j.contains("values") ? j["values"] : j;
    if (!v.is_object()) return "has no values";
    for (const auto& [k, val] : v.items()) {
        Prefs::Value value;
        if (plainValue(val, value))
            values[k] = std::move(value);
        else if (&v != &j || (k != "format" && k != "raw"))
            dropped.push_back("\"" + k + "\" holds " + kindOf(val));
    }
    if (!j.contains("raw")) return "";
    const auto& raw = j["raw"];
    if (!raw.is_object()) {
        dropped.push_back("the raw entries are damaged");
        return "";
    }
    for (const auto& [hk, val] : raw.items()) {
        std::string k, bytes;
        Prefs::Value value;
        const bool good = fromHex(hk, k) && plainValue(val, value) &&
                          (std::holds_alternative<int>(value) || fromHex(std::get<std::string>(value), bytes));
        if (!good) {
            dropped.push_back("the raw entry " + hk.substr(0, 40) + " is damaged");
            continue;
        }
        if (std::holds_alternative<std::string>(value)) value = std::move(bytes);
        values[k] = std::move(value);
    }
    return "";
}
}  // namespace

Prefs::~Prefs() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool Prefs::lock(std::string& error) {
    if (path_.empty() || lockFd_ >= 0) return true;
    lockWanted_ = true;
    std::string why;
    const Claim c = claim(why);
    if (c == Claim::Taken || c == Claim::Refused) {
        error = why;
        return false;
    }
    if (c == Claim::Failed) trouble(why);
    return true;
}

Prefs::Claim Prefs::claim(std::string& why) {
    const std::string target = resolveLinks(path_);
    std::error_code ec;
    const fs::path t(target);
    if (t.has_parent_path()) fs::create_directories(t.parent_path(), ec);
    const std::string lockFile = target + ".lock";
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int e = errno;
        why = std::string("its lock file cannot be made: ") + std::strerror(e);
        if (e == ENAMETOOLONG || e == ELOOP) {
            why = "the settings file " + path_ + " cannot be a file (" + std::strerror(e) + "); choose another with --prefs";
            return Claim::Refused;
        }
        return Claim::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            why = "the game is already running with the settings file " + path_ +
                  "; close it first, or give this one its own file with --prefs";
            return Claim::Taken;
        }
        why = std::string("cannot lock it: ") + std::strerror(e);
        return Claim::Failed;
    }
    lockFd_ = fd;
    // Temporary files left by a writer that was killed mid-save: nobody else writes while we hold the lock.
    const std::string stale = t.filename().string() + ".tmp-";
    for (const auto& e : fs::directory_iterator(t.has_parent_path() ? t.parent_path() : fs::path("."), ec))
        if (e.path().filename().string().rfind(stale, 0) == 0) fs::remove(e.path(), ec);
    return Claim::Held;
}

// The lock file was removed or replaced under us (a cleaner, a parent tidying the folder): another game
// could claim the settings through the new one, so it is claimed again before writing.
bool Prefs::lockLost() const {
    struct stat held {};
    struct stat now {};
    if (::fstat(lockFd_, &held) != 0 || held.st_nlink == 0) return true;
    const std::string lockFile = resolveLinks(path_) + ".lock";
    return ::stat(lockFile.c_str(), &now) != 0 || now.st_ino != held.st_ino || now.st_dev != held.st_dev;
}

void Prefs::trouble(const std::string& reason) {
    if (unsaved_.empty())
        Log::warn("settings: cannot save progress to " + path_ + " (" + reason +
                  "); the game plays on with it kept in memory and tries again at each save; --prefs FILE chooses a "
                  "file that can be written");
    unsaved_ = reason;
}

std::string Prefs::load() {
    values_.clear();
    dirty_ = false;
    refused_.clear();
    if (path_.empty()) return "";
    const std::string target = resolveLinks(path_);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec))) return "";
    // Never block on a pipe or a device: open without waiting, then look at what it is.
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        const char* what = S_ISFIFO(st.st_mode)   ? "a pipe"
                           : S_ISDIR(st.st_mode)  ? "a folder"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "a device";
        refused_ = "the settings file " + path_ + " is " + what + ", not a plain file; remove it or choose another with --prefs";
        Log::warn("settings: " + refused_);
        return refused_;
    }
    std::string text, reason;
    if (fd < 0) {
        reason = std::string("cannot be read: ") + std::strerror(errno);
    } else {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reason = std::string("cannot be read: ") + std::strerror(errno);
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    // Values of the wrong kind are dropped one by one; only a file that cannot be read as a whole is set aside.
    std::vector<std::string> dropped;
    if (reason.empty()) reason = readValues(text, values_, dropped);
    if (reason.empty() && dropped.empty()) return "";
    std::string line;
    if (!reason.empty()) {
        values_.clear();
        // Keep the damaged file for the player (or a parent) to recover; never overwrite an earlier one.
        const std::string aside = asideName(target);
        fs::rename(target, aside, ec);
        line = "settings: " + path_ + " is damaged (" + reason + "); kept it as " + aside + " and started with default settings";
    } else {
        // The rest is good: keep it, and keep a copy of the file as it was for whoever wants the dropped values.
        const std::string aside = asideName(target);
        ec = writeCopy(aside, text, st.st_mode);
        std::string what;
        for (const auto& d : dropped) what += (what.empty() ? "" : "; ") + d;
        line = "settings: " + path_ + ": " + what + "; dropped " + (dropped.size() == 1 ? "that value" : "those values") +
               ", kept the rest" + (ec ? std::string() : " and a copy of the file as " + aside);
        dirty_ = true;
    }
    Log::warn(line);
    return line;
}

bool Prefs::save() {
    if (path_.empty() || !refused_.empty()) {
        dirty_ = false;
        return false;
    }
    if (lockWanted_) {
        if (lockFd_ >= 0 && lockLost()) {
            ::close(lockFd_);
            lockFd_ = -1;
        }
        std::string why;
        if (const Claim c = lockFd_ < 0 ? claim(why) : Claim::Held; c != Claim::Held) {
            trouble(c == Claim::Taken ? "another running game holds it now" : why);
            return false;
        }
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
    // A link keeps pointing at the settings: the target is what gets replaced.
    const std::string target = resolveLinks(path_);
    const fs::path tp(target);
    if (tp.has_parent_path()) fs::create_directories(tp.parent_path(), ec);
    // Each writer its own temporary file, so that two writers never write into one.
    static std::atomic<unsigned> serial{0};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        trouble(std::string("cannot write beside it: ") + std::strerror(errno));
        return false;
    }
    std::size_t off = 0;
    bool ok = true;
    int err = 0;
    while (off < text.size()) {
        const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            err = errno;
            break;
        }
        off += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        trouble(std::strerror(err));
        return false;
    }
    if (!unsaved_.empty()) Log::write("settings: progress is saved to " + path_ + " again");
    unsaved_.clear();
    ++saves_;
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
