// The grown-ups' texts in the grown-up's language: the language the environment asks for, catalogues read
// as msgfmt writes them (and refused when damaged), every text fitting its box in every language, and a
// parents' button that says how it is used.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "TestGame.h"
#include "platform/Components.h"
#include "platform/Paths.h"
#include "platform/Translations.h"
#include "platform/sdl/TextureCache.h"
#include "ui/HoldButton.h"
#include "ui/MenuManager.h"
#include "ui/ParentalGate.h"

using namespace tr;
using tr::test::TestGame;
namespace fs = std::filesystem;

namespace {

// In the order installedLanguages() must return them, since the vectors are compared element by
// element. English is not listed: it needs no catalogue, and chooseLanguage() must still be able
// to answer "en" when given this list.
const std::vector<std::string> kShipped = {"de", "es", "fr", "it", "pt_BR"};

// The catalogue is the process's: every test leaves English behind.
struct BackToEnglish {
    // Runs also when an ASSERT leaves the test early, so a failure in one language cannot spill
    // over into the tests after it.
    ~BackToEnglish() { i18n::useLanguage("en"); }
};

// A .mo file as msgfmt lays it out, in either byte order.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian) {
    std::string out;
    // Appends one 32-bit word; the cast keeps the low eight bits of the shifted value. Big-endian
    // shifts by 24, 16, 8, 0 and little-endian by 0, 8, 16, 24, whatever the byte order of the
    // machine running the test.
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
    };
    const auto n = static_cast<std::uint32_t>(entries.size());
    // Each table has eight bytes per entry, a length and an offset. With four entries the ids'
    // table starts at 28, the translations' at 60 and the string bytes at 92.
    const std::uint32_t ids = 28, strs = ids + 8 * n;
    std::uint32_t data = strs + 8 * n;
    // Seven words: the magic, revision 0, the number of entries, where the two tables start, and
    // an empty hash table. They take 28 bytes, which is why ids starts there; a word added here
    // would shift the offsets computed above.
    put(0x950412de);
    put(0);
    put(n);
    put(ids);
    put(strs);
    put(0);
    put(0);
    // The strings are gathered before the tables are written, because the tables hold absolute
    // file offsets: data plus the blob's length at the moment the string is added.
    std::string blob;
    std::vector<std::uint32_t> idAt, strAt;
    for (const auto& e : entries) {
        idAt.push_back(data + static_cast<std::uint32_t>(blob.size()));
        // The terminating zero is stored but not counted: the lengths written below are the plain
        // string sizes, so "Music" has length 5 and takes six bytes.
        blob += e.first + '\0';
    }
    for (const auto& e : entries) {
        strAt.push_back(data + static_cast<std::uint32_t>(blob.size()));
        blob += e.second + '\0';
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        put(static_cast<std::uint32_t>(entries[i].first.size()));
        put(idAt[i]);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        put(static_cast<std::uint32_t>(entries[i].second.size()));
        put(strAt[i]);
    }
    return out + blob;
}

// A component of an object found also while it is hidden (a closed pop-up); fails the test when missing.
template <class T>
T& part(TestGame& g, const std::string& path) {
    GameObject* o = g.world().FindAnywhere(path);
    T* c = o ? o->GetComponent<T>() : nullptr;
    // Throws instead of asserting, since a fatal gtest assertion needs a function returning void.
    // The exception fails the test and names the path, both for a missing object and for a missing
    // component.
    if (!c) throw std::runtime_error("no " + path);
    return *c;
}

// A text with the box it was given (w, h) beside what it needs: the measured width textW, and
// lines times fontPx for the height.
struct Drawn {
    std::string text;
    float w, h, textW, fontPx;
    int lines;
};

// Every text drawn now, measured as the desktop's back end rasterises it.
std::vector<Drawn> drawnTexts(TestGame& g) {
    std::vector<Drawn> out;
    for (const DrawItem& d : g.world().buildDrawList().items) {
        // Empty, fully faded and boxless texts are left out: a child cannot see them, and a box
        // narrower than one pixel would fail the fit test for nothing.
        if (d.kind != DrawItem::Kind::Text || d.text.empty() || d.color.a <= 0.01f || d.w < 1) continue;
        float w = 0, h = 0;
        EXPECT_TRUE(measureText(d.text, d.bold, d.fontPx, w, h)) << "the font cannot be opened";
        // Counts the line breaks present in the text itself, so "a\nb" is two lines. The width
        // measured above belongs to the same string, breaks included.
        const int lines = 1 + static_cast<int>(std::count(d.text.begin(), d.text.end(), '\n'));
        out.push_back({d.text, d.w, d.h, w, d.fontPx, lines});
    }
    return out;
}

}  // namespace

TEST(ParentsLanguage, TheEnvironmentChoosesAsGettextDoesEvenForLocalesNotGenerated) {
    // Each row sets the four variables and names the expected answer. The rows pin the order
    // LANGUAGE, LC_ALL, LC_MESSAGES, LANG, so fr_CA in LC_ALL beats it_IT and de_DE, and
    // LC_ALL=POSIX gives English although LANG asks for French.
    const struct {
        const char *language, *lcAll, *lcMessages, *lang, *chosen;
    } cases[] = {
        {"", "", "", "de_DE.UTF-8", "de"},
        {"", "", "", "de_AT", "de"},  // a country with no catalogue of its own
        {"", "fr_CA.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", "fr"},
        {"", "", "it_IT.UTF-8", "de_DE.UTF-8", "it"},
        {"nl:es", "", "", "de_DE.UTF-8", "es"},  // the first of the list that is served
        {"sv:nl", "", "", "es_ES.UTF-8", "es"},  // none of the list: the locale's language
        {"pt", "", "", "", "pt_BR"},
        {"pt_PT.UTF-8", "", "", "", "pt_BR"},
        {"pt_BR.UTF-8@latin", "", "", "", "pt_BR"},
        {"de-CH", "", "", "", "de"},  // as a browser names it
        {"en_GB:de", "", "", "", "en"},
        {"", "", "", "C.UTF-8", "en"},
        {"", "POSIX", "", "fr_FR.UTF-8", "en"},
        {"", "", "", "nl_NL.UTF-8", "en"},
        {"", "", "", "", "en"},
    };
    for (const auto& c : cases) {
        const std::map<std::string, std::string> env = {
            {"LANGUAGE", c.language}, {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
        // The lookup is passed in, so the process's own environment is neither read nor changed.
        // The four names are in the map even when their value is empty; any other name gets a null
        // pointer, as getenv would give.
        const auto wanted = wantedLanguages([&](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(chooseLanguage(wanted, kShipped), c.chosen)
            << "LANGUAGE=" << c.language << " LC_ALL=" << c.lcAll << " LC_MESSAGES=" << c.lcMessages << " LANG=" << c.lang;
    }
}

TEST(ParentsLanguage, CataloguesAreReadInBothByteOrdersAndRefusedWhenDamaged) {
    // Two ordinary texts, the header under the empty id, and "Sound" with nothing translated. The
    // last must be reported as not found, so that the caller can fall back to the English text.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"Music", "Musik"}, {"Sound", ""}, {"No ads", "Keine Werbung"}};
    for (bool big : {false, true}) {
        Catalogue c;
        std::string error;
        ASSERT_TRUE(c.load(moFile(entries, big), error)) << error;
        EXPECT_EQ(c.size(), 2u) << "the header and an empty translation are not texts";
        ASSERT_NE(c.find("No ads"), nullptr);
        EXPECT_EQ(*c.find("No ads"), "Keine Werbung");
        EXPECT_EQ(c.find("Sound"), nullptr);
        EXPECT_EQ(c.find("Relaxed play"), nullptr);
    }
    // The damaged copies start from the little-endian file of 174 bytes, so the byte positions
    // below hold for that order. Cutting it in half leaves 87 bytes, which ends inside the
    // translations' table (bytes 60 to 91).
    const std::string good = moFile(entries, false);
    std::string badMagic = good, pastEnd = good, badRevision = good;
    badMagic[0] = 'x';
    // The second entry of the ids' table starts at 36, with its length in bytes 36 to 39 and its
    // offset in 40 to 43. Byte 43 is the offset's highest, so it becomes at least 0x7f000000.
    pastEnd[28 + 8 + 7] = '\x7f';  // the second text's offset points far past the end
    // The revision is the word at bytes 4 to 7. Byte 6 carries bits 16 to 23, so this makes the
    // major revision 2 and leaves the minor one at 0.
    badRevision[6] = 2;
    for (const auto& [name, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"empty", ""},
                                                          {"cut short", good.substr(0, good.size() / 2)},
                                                          {"not a catalogue", badMagic},
                                                          {"an offset past its end", pastEnd},
                                                          {"an unknown revision", badRevision}}) {
        // A refusal must give a reason and leave no entries behind, not even those read before the
        // damage was met.
        Catalogue c;
        std::string error;
        EXPECT_FALSE(c.load(bytes, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(c.size(), 0u) << name;
    }
}

TEST(ParentsLanguage, EveryShippedLanguageIsInstalledAndReachesTheScenes) {
    BackToEnglish restore;
    EXPECT_EQ(i18n::installedLanguages(), kShipped);
    const struct {
        const char *language, *music, *gate;
    } cases[] = {
        {"de", "Musik", "Für Erwachsene: Ergebnis eintippen"},
        {"fr", "Musique", "Pour les adultes : tapez le résultat"},
        {"en", "Music", "For grown-ups: type the answer"},
    };
    for (const auto& c : cases) {
        // The language is set before the game exists, so the scene is built with it. The labels
        // belong to closed pop-ups, which is why part() looks among hidden objects too.
        ASSERT_TRUE(i18n::useLanguage(c.language));
        TestGame g;
        g.cmd("load Home");
        g.advance(0.5);
        EXPECT_EQ(part<Text>(g, "Canvas/PopUps/PopUpParents/AnimationHolder/Body/Music/Label").text, c.music);
        EXPECT_EQ(part<Text>(g, "Canvas/GateLayer/PopUpParentalGate/AnimationHolder/Body/Instruction").text, c.gate);
        // A key's digit is no text to translate and must come through unchanged in each of these
        // languages.
        EXPECT_EQ(part<Text>(g, "Canvas/GateLayer/PopUpParentalGate/AnimationHolder/Body/Keypad/Key7/Text").text, "7");
    }
    // A language without a catalogue stays English, said once.
    EXPECT_FALSE(i18n::useLanguage("xx"));
    EXPECT_EQ(i18n::language(), "en");
    EXPECT_EQ(i18n::text("Music"), "Music");
}

TEST(ParentsLanguage, ADamagedOrOddCatalogueLeavesTheTextsInEnglish) {
    BackToEnglish restore;
    // The process id keeps test programs running side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms-locale-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left; mkfifo fails on a
    // path that already exists.
    fs::remove_all(dir);
    for (const char* l : {"de", "fr", "it"}) fs::create_directories(dir / l / "LC_MESSAGES");
    // The temporary stream closes at the end of this statement, so the words are on disk before a
    // catalogue is looked for.
    std::ofstream(dir / "de/LC_MESSAGES/tidyrooms.mo") << "not a catalogue at all, just words";
    // Opening a pipe that has no writer normally blocks the reader. A loader that opened it like a
    // plain file would hang the test here instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fr/LC_MESSAGES/tidyrooms.mo").c_str(), 0600), 0);  // never waited on
    fs::create_directories(dir / "it/LC_MESSAGES/tidyrooms.mo");
    ::setenv("TIDYROOMS_LOCALE", dir.c_str(), 1);
    // Four ways to have no usable catalogue: a damaged file, a pipe, a folder where the file
    // should be, and for "es" no folder at all. They must end alike, with false and English texts.
    for (const char* l : {"de", "fr", "it", "es"}) {
        EXPECT_FALSE(i18n::useLanguage(l)) << l;
        EXPECT_EQ(i18n::language(), "en") << l;
        EXPECT_EQ(i18n::text("Music"), "Music") << l;
    }
    ::unsetenv("TIDYROOMS_LOCALE");
    fs::remove_all(dir);
    EXPECT_TRUE(i18n::useLanguage("de")) << "the build's catalogues again";
}

// Runs the built program in a shell rather than a TestGame, so that its own start-up reads the
// real environment. The commands go in through standard input and the answers come back through a
// file.
TEST(ParentsLanguage, TheProgramTakesItsLanguageFromTheEnvironment) {
    const fs::path dir = fs::temp_directory_path() / ("tidyrooms-language-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        const char *env, *label;
    } cases[] = {
        {"LANGUAGE= LC_ALL=it_IT.UTF-8", "Adulti: tieni premuto"},  // a locale this machine need not have
        {"LANGUAGE=pt_BR LC_ALL= LANG=C.UTF-8", "Adultos: toque e segure"},
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8", "Grown-ups: hold"},
    };
    for (const auto& c : cases) {
        const fs::path out = dir / "out.txt";
        // The assignments stand directly before the program, so they hold for it and not for
        // printf. The dummy drivers do without a screen or sound card, and --prefs keeps the
        // stored settings inside the scratch folder.
        const std::string cmd = std::string("printf 'load Home\\nadvance 0.5\\nfind Canvas/ParentsLabel/Text\\nquit\\n' | ") +
                                "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TIDYROOMS_LOCALE= " + c.env + " '" + TIDYROOMS_BIN +
                                "' --driver --prefs '" + (dir / "p.json").string() + "' > '" + out.string() + "' 2>/dev/null";
        // A pipeline's exit status is that of its last command, so zero here means that the game
        // itself ended well after "quit".
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        // Looks for the label as a whole quoted JSON value, so a longer text that merely contains
        // it does not pass.
        EXPECT_NE(ss.str().find(std::string("\"text\":\"") + c.label + "\""), std::string::npos) << c.env << "\n" << ss.str();
    }
    fs::remove_all(dir);
}

// Walks both scenes in each language, once bare, then with each pop-up and with the gate open, and
// measures what is drawn at each stop. A new pop-up with texts has to be added to popUps to be
// covered.
TEST(ParentsLanguage, EveryTextFitsItsBoxInEveryLanguage) {
    BackToEnglish restore;
    std::vector<std::string> languages = {"en"};
    for (const auto& l : i18n::installedLanguages()) languages.push_back(l);
    ASSERT_GE(languages.size(), 6u);
    // Filled by check() and compared with English at the end. A set, so a text seen on several
    // screens counts once.
    std::map<std::string, std::set<std::string>> seen;  // language -> texts checked
    for (const auto& lang : languages) {
        ASSERT_TRUE(i18n::useLanguage(lang));
        for (const char* scene : {"Home", "Map"}) {
            TestGame g;
            g.cmd(std::string("load ") + scene);
            g.advance(1);
            auto check = [&](const std::string& screen) {
                const auto texts = drawnTexts(g);
                EXPECT_FALSE(texts.empty()) << screen;
                for (const Drawn& d : texts) {
                    seen[lang].insert(d.text);
                    // Half a pixel is allowed for rounding, here and for the height. Two lines of
                    // 30 px need 60 px, so a box of 59.5 still passes and one of 59 fails.
                    EXPECT_LE(d.textW, d.w + 0.5f)
                        << lang << ", " << screen << ": \"" << d.text << "\" is " << d.textW << " px wide in a box of " << d.w;
                    EXPECT_LE(d.lines * d.fontPx, d.h + 0.5f) << lang << ", " << screen << ": \"" << d.text << "\" has "
                                                              << d.lines << " lines of " << d.fontPx << " px in a box of " << d.h;
                }
            };
            check(scene);
            MenuManager* mm = g.comp<MenuManager>("Canvas");
            ASSERT_NE(mm, nullptr);
            std::vector<std::string> popUps = {"Canvas/PopUps/PopUpCrossPromotion"};
            // The parents' pop-up is looked for on the home screen alone; asking the map for it
            // would stop the test at the ASSERT below.
            if (std::string(scene) == "Home") popUps.push_back("Canvas/PopUps/PopUpParents");
            for (const auto& name : popUps) {
                GameObject* p = g.world().FindAnywhere(name);
                ASSERT_NE(p, nullptr) << name;
                mm->ShowPopUpMenu(p);
                // The second lets the opening animation end, so that texts are measured at their
                // final size; the one after closing keeps this pop-up's texts out of the next
                // check.
                g.advance(1);
                if (name == "Canvas/PopUps/PopUpParents")  // the start-over button's question too
                    if (GameObject* q = p->FindChild("AnimationHolder/Body/StartOver/Confirm")) q->SetActive(true);
                check(std::string(scene) + "/" + name);
                mm->ClosePopUpMenu(p);
                g.advance(1);
            }
            // Asked with empty callbacks, as nobody answers. It comes last because it is left open
            // until this game ends.
            AskParentalGate(g.world(), {}, {});
            g.advance(1);
            check(std::string(scene) + "/the grown-ups' gate");
        }
    }
    // The texts really changed with the language.
    for (const auto& lang : languages)
        if (lang != "en") {
            std::size_t differ = 0;
            // Adds one for a text that English does not show. Digits and words that two languages
            // share add nothing, hence a minimum of 15 instead of the whole set.
            for (const auto& t : seen[lang]) differ += !seen["en"].count(t);
            EXPECT_GE(differ, 15u) << lang;
        }
}

TEST(ParentsLanguage, TheParentsButtonSaysHoldAndATooShortPressShowsHowToHold) {
    // The hold must take more than 2.5 s and at most 3.05 s; the extra 0.05 s keeps the last case
    // clear of the exact limit. Each case gets a fresh game, so no earlier press can count.
    const struct {
        const char* name;
        double hold;
        bool hint;
    } cases[] = {{"a tap", 0.05, true}, {"held 2.5 s", 2.5, true}, {"held 3 s", 3.05, false}};
    for (const auto& c : cases) {
        TestGame g;
        g.cmd("load Home");
        g.advance(1);
        // The label sits under the button, inside the screen.
        const DrawList list = g.world().buildDrawList();
        // These point into list.items, so they are usable only as long as list lives.
        const DrawItem *button = nullptr, *label = nullptr;
        for (const DrawItem& d : list.items) {
            if (d.kind == DrawItem::Kind::Text && d.text == "Grown-ups: hold") label = &d;
            // The same round button art may be drawn elsewhere, so its centre must also lie in the
            // last fifth of the width and of the height.
            if (d.art == "ui/btn_round_blue.svg" && d.cx > list.width * 0.8f && d.cy > list.height * 0.8f) button = &d;
        }
        ASSERT_NE(label, nullptr) << "no \"Grown-ups: hold\" on the home screen";
        ASSERT_NE(button, nullptr);
        // Positions are centres and y grows downwards, so this compares the label's top edge with
        // the button's bottom edge and allows an overlap of 12.
        EXPECT_GE(label->cy - label->h / 2, button->cy + button->h / 2 - 12) << "the label is not under the button";
        EXPECT_LE(label->cy + label->h / 2, list.height);
        EXPECT_LE(std::abs(label->cx - button->cx), label->w / 2) << "the label is not beside its button";

        GameObject* hint = g.world().FindAnywhere("Canvas/ParentsHint");
        ASSERT_NE(hint, nullptr);
        EXPECT_FALSE(hint->activeInHierarchy()) << c.name;
        g.cmd("down Canvas/BtnParents");
        g.advance(c.hold);
        g.cmd("up");
        g.advance(0.5);
        EXPECT_EQ(hint->activeInHierarchy(), c.hint) << c.name;
        // Hint and gate exclude each other: a press that is too short shows the hint alone, and a
        // full hold opens the gate without it.
        EXPECT_EQ(ParentalGateAsking(g.world()), !c.hint) << c.name;
        if (!c.hint) continue;
        // Wordless: a ring that fills, then it goes by itself.
        for (const auto& ch : hint->children()) EXPECT_EQ(ch->GetComponent<Text>(), nullptr) << c.name;
        // Taken half a second after the release. A second later the ring must have gained more
        // than 0.2, and after 1.5 s more, 3 s from the release, the hint must be gone.
        const float early = part<Image>(g, "Canvas/ParentsHint/Ring").fillAmount;
        g.advance(1);
        EXPECT_GT(part<Image>(g, "Canvas/ParentsHint/Ring").fillAmount, early + 0.2f) << c.name;
        g.advance(1.5);
        EXPECT_FALSE(hint->activeInHierarchy()) << c.name;
        // A real hold afterwards still opens the gate.
        g.cmd("down Canvas/BtnParents");
        // A full hold again: the short press before it must neither be added to this one nor leave
        // the button dead.
        g.advance(3.05);
        g.cmd("up");
        EXPECT_TRUE(ParentalGateAsking(g.world())) << c.name;
    }
}

TEST(ParentsLanguage, TheMusicSwitchShowsMusicNotThePlayButton) {
    TestGame g;
    g.cmd("load Home");
    const std::string music = part<Image>(g, "Canvas/PopUps/PopUpParents/AnimationHolder/Body/Music/Icon").sprite;
    EXPECT_NE(music, part<Image>(g, "Canvas/BtnPlay/Icon").sprite);
    EXPECT_NE(music, "ui/icon_play.svg");
    // Sprite names are relative to the art folder, so a mistyped one is found here without drawing
    // it.
    EXPECT_TRUE(fs::exists(fs::path(assetRoot()) / "art" / music)) << music;
}
