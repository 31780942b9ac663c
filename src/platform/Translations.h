#pragma once
// The texts a grown-up reads, in the grown-up's language: gettext catalogues (.mo files compiled from po/)
// under the locale folder, <language>/LC_MESSAGES/tidyrooms.mo. The English text is the key; a text missing
// from the catalogue, or no catalogue at all, shows in English. Children's play has no words to translate.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tr {

// One compiled catalogue: msgid to msgstr.
class Catalogue {
public:
    // Reads the bytes of a .mo file (either byte order). False with a reason in `error` when they are not
    // one; the catalogue is then empty.
    bool load(std::string_view bytes, std::string& error);
    // The translation, or nullptr when the catalogue has none (or an empty one) for this text.
    const std::string* find(std::string_view msgid) const;
    std::size_t size() const { return map_.size(); }

private:
    std::unordered_map<std::string, std::string> map_;
};

// The languages asked for, most wanted first, as gettext reads the environment: the LANGUAGE list, then the
// first set of LC_ALL, LC_MESSAGES and LANG. Codesets and modifiers are dropped ("de_AT.UTF-8@euro" is
// "de_AT"), "-" becomes "_"; "C" and "POSIX" read as "en". `env` returns a variable or nullptr.
std::vector<std::string> wantedLanguages(const std::function<const char*(const char*)>& env);

// The first wanted language that one of `have` serves, by its whole name ("pt_BR") or its language alone
// ("de_AT" takes "de", "pt" takes "pt_BR"); "en" when English comes first or nothing fits.
std::string chooseLanguage(const std::vector<std::string>& wanted, const std::vector<std::string>& have);

namespace i18n {

// The catalogues found under the locale folder (language names, sorted), English not among them.
std::vector<std::string> installedLanguages();
// Switches every later text to `language` ("en": the English texts). False, with English, when its
// catalogue is missing or broken (said once in the log).
bool useLanguage(const std::string& language);
// Picks from the process environment (in the browser the page sets LANGUAGE from its languages).
void useEnvironmentLanguage();
const std::string& language();
// `english` in the current language.
const std::string& text(const std::string& english);

}  // namespace i18n

}  // namespace tr
