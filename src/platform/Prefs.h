#pragma once
// The settings store: integers and strings by key, one human-readable JSON file.
//
// Writes are atomic (a temporary file of this writer's own, flushed to disk, renamed over the old one; a
// symbolic link is written through to its target). A damaged or unreadable file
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
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Claims the file for this process (a lock beside it, released at exit, also on a crash). False with a
    // message when another process holds it or the name can never be a file. When the lock cannot be made
    // (a read-only folder, a parent that is a plain file) the game plays on: see unsaved().
    bool lock(std::string& error);
    // Why progress is only kept in memory for now ("" while saves reach the file): the file could not be
    // created, locked or written. Warned about once; every later save tries again.
    const std::string& unsaved() const { return unsaved_; }

    // Loads the file. A file that cannot be read as a whole is kept aside and the store starts empty; single
    // values of the wrong kind are dropped and a copy of the file is kept. Returns the log line it wrote, if any.
    std::string load();
    // Set by load when the path is not a plain file (a pipe, a folder, a device): nothing is read or written.
    const std::string& refused() const { return refused_; }
    bool save();  // true when written
    int saveCount() const { return saves_; }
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
    enum class Claim { Held, Taken, Refused, Failed };
    Claim claim(std::string& why);
    bool lockLost() const;
    void trouble(const std::string& reason);
    std::string path_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    std::string refused_;
    int lockFd_ = -1;
    bool lockWanted_ = false;
    std::string unsaved_;
    int saves_ = 0;
};

}  // namespace tr
