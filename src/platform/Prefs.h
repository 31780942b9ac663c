#pragma once
// The settings store: integers and strings by key, one human-readable JSON file.
//
// Writes are atomic (temporary file, flushed to disk, renamed over the old one). A damaged or unreadable file
// is moved aside under a new name and the game starts with defaults; nothing is thrown away silently.

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace tr {

class Prefs {
public:
    Prefs() = default;  // in memory only until a path is set
    explicit Prefs(std::string path);

    // Loads the file; on damage keeps it aside and starts empty. Returns the log line it wrote, if any.
    std::string load();
    bool save();  // true when written
    const std::string& path() const { return path_; }
    void setPath(std::string p) { path_ = std::move(p); }

    int GetInt(const std::string& key, int fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    void Save() { save(); }
    bool dirty() const { return dirty_; }

    using Value = std::variant<int, std::string>;
    const std::map<std::string, Value>& values() const { return values_; }

    // Default location: $XDG_DATA_HOME/tidyrooms/settings.json (or ~/.local/share/...).
    static std::string defaultPath();

private:
    std::string path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
};

}  // namespace tr
