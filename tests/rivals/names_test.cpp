// Name tags and the word list: the split keeps empty entries and turns backslash-n into a space;
// tags draw from the first 425 entries (a shorter list from its own length, an empty one leaves
// the tag blank); a tag keeps its world rotation while its bus turns; our own list has at least
// 425 entries, none of the first 425 empty.
#include <gtest/gtest.h>

#include <set>

#include "platform/Engine.h"
#include "platform/services/TextAsset.h"
#include "platform/ui/TextLabel.h"
#include "rivals/AiNames.h"
#include "rivals/GetNameList.h"

namespace bl {
namespace {

// The cast is unchecked: it relies on T::StaticType() naming exactly T, so that the component the
// engine makes is one.
template <class T>
T* Add(Engine& e, GameObject* o) {
    return static_cast<T*>(e.AddComponent(o, T::StaticType()));
}

TEST(WordList, SplitKeepsEmptyEntriesAndTurnsBackslashNIntoASpace) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    // In these literals "\\n" is two characters, a backslash and an n, while "\n" is a real line
    // feed. Only the real one splits: the last case turns two escapes into two spaces that stay
    // inside a single entry, and its lone closing backslash is kept. N separators give N + 1
    // entries, so "a\r\nb" has three.
    const Case cases[] = {
        {"Big\\nBus", {"Big Bus"}},
        {"a b\tc", {"a", "b", "c"}},
        {"a\r\nb", {"a", "", "b"}},
        {"a\n", {"a", ""}},
        {"", {""}},
        {"\\n\\nx\\", {"  x\\"}},
    };
    for (const Case& c : cases) EXPECT_EQ(GetNameList::SplitNames(c.text), c.names) << c.text;
}

// Every character of Unicode's White_Space set ends an entry, one separator per character
// however many bytes it takes; other characters, the zero-width space among them, stay in the
// name byte for byte.
TEST(WordList, SplitsAtEveryUnicodeWhiteSpaceCharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"vertical tab and form feed", "a\vb\fc", {"a", "b", "c"}},
        {"next line U+0085", "a\u0085b", {"a", "b"}},
        {"no-break space U+00A0", "Big\u00a0Bus", {"Big", "Bus"}},
        {"ogham space mark U+1680", "a\u1680b", {"a", "b"}},
        {"en quad U+2000", "a\u2000b", {"a", "b"}},
        {"hair space U+200A", "a\u200ab", {"a", "b"}},
        {"line separator U+2028", "a\u2028b", {"a", "b"}},
        {"paragraph separator U+2029", "a\u2029b", {"a", "b"}},
        {"narrow no-break space U+202F", "a\u202fb", {"a", "b"}},
        {"medium mathematical space U+205F", "a\u205fb", {"a", "b"}},
        {"ideographic space U+3000", "a\u3000b", {"a", "b"}},
        {"two in a row give one empty entry", "a\u00a0\u3000b", {"a", "", "b"}},
        {"a CR LF pair still gives one empty entry", "a\r\n\u2028b", {"a", "", "", "b"}},
        {"zero-width space U+200B is no separator", "a\u200bb", {"a\u200bb"}},
        {"word joiner U+2060 is no separator", "a\u2060b", {"a\u2060b"}},
        {"U+180E is no longer a space", "a\u180eb", {"a\u180eb"}},
        {"other letters stay whole", "\u00c5sa Bj\u00f6rk\u00a0\u5df4\u58eb \U0001F68C", {"\u00c5sa", "Bj\u00f6rk", "\u5df4\u58eb", "\U0001F68C"}},
        {"a separator at the very end", "a\u3000", {"a", ""}},
        {"backslash n still becomes a space", "Big\\n\u00a0Bus", {"Big ", "Bus"}},
    };
    for (const Case& c : cases) EXPECT_EQ(GetNameList::SplitNames(c.text), c.names) << c.what;
}

struct Tags {
    Engine eng{EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .quietErrors = true}};
    GameObject* group = nullptr;
    GetNameList* list = nullptr;

    explicit Tags(const std::string& text) {
        group = eng.CreateObject("AiBuses");
        list = Add<GetNameList>(eng, group);
        // The text has to be in place before the first frame, whose start hook splits it into the
        // word list the tags draw from.
        list->assetNames = std::make_shared<TextAsset>();
        list->assetNames->text = text;
        eng.Frame(0.02f);
    }
    // A bus with a tag; returns the tag's label after its start hook.
    std::pair<GameObject*, TextLabel*> tag(Vec3 euler = {47, 0, 0}) {
        // Nothing removes these buses, so each call adds one more to the same engine.
        GameObject* bus = eng.CreateObject("Rival");
        GameObject* t = eng.CreateObject("NameTag", bus);
        t->localRotation = Euler(euler);
        auto* label = Add<TextLabel>(eng, t);
        auto* names = Add<AiNames>(eng, t);
        // Both references are set before the frame below, because the start hook that fills the
        // label runs in it.
        names->BusGroup = group;
        names->MyName = label;
        eng.Frame(0.02f);
        return {bus, label};
    }
};

// The closing line feed adds an empty entry at index n. With 500 names it lies beyond the first
// 425; if it could be drawn, std::stoi would throw on the blank tag.
std::string Numbered(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "N" + std::to_string(i) + "\n";
    return s;
}

TEST(NameTag, NamesAt425AndBeyondAreNeverShown) {
    Tags t(Numbered(500));
    std::set<std::string> seen;
    for (int i = 0; i < 600; ++i) seen.insert(t.tag().second->text);
    for (const std::string& s : seen) EXPECT_LT(std::stoi(s.substr(1)), 425) << s;
    // 600 even draws from 425 names meet about 322 different ones on average, so 300 leaves only a
    // modest margin.
    EXPECT_GT(seen.size(), 300u) << "draws spread over the whole range";
    // 424 is the highest index allowed; seeing it shows that the range isn't cut one short.
    EXPECT_TRUE(seen.count("N424")) << "424 is drawn";
}

TEST(NameTag, AShortListDrawsFromItsLengthAnEmptyOneLeavesTheTagBlank) {
    Tags shortList("Zippy Honk");
    for (int i = 0; i < 50; ++i) {
        const std::string s = shortList.tag().second->text;
        EXPECT_TRUE(s == "Zippy" || s == "Honk") << s;
    }
    Tags empty("");  // one empty entry
    EXPECT_EQ(empty.tag().second->text, "");
    Tags none("x");
    // Unlike the empty text above, which leaves one blank entry to draw, this list has length zero
    // and no valid index at all.
    none.list->wordList.clear();
    EXPECT_EQ(none.tag().second->text, "");
}

TEST(NameTag, AGroupWithoutAWordListSaysSoOnceAndLeavesTheTagsBlank) {
    Tags t("x");
    t.list->assetNames = nullptr;
    t.list->wordList.clear();
    // The constructor's frame has already run the start hook with a text, so it is called again by
    // hand, now without one. The errors are counted before any tag is made.
    t.list->OnStart();
    EXPECT_EQ(t.eng.log().errors().size(), 1u);
    EXPECT_NE(t.eng.log().errors()[0].find("AiBuses"), std::string::npos) << "names the object";
    EXPECT_EQ(t.tag().second->text, "");
}

TEST(NameTag, ShowsTwoWordNamesWithASpaceAndCrlfEmptiesAsBlank) {
    Tags t("Big\\nBus");
    EXPECT_EQ(t.tag().second->text, "Big Bus");
    // Four separators give five entries, "A", "", "B", "" and "", so blanks are expected among the
    // 60 draws.
    Tags crlf("A\r\nB\r\n");
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) seen.insert(crlf.tag().second->text);
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B", ""}));
}

TEST(NameTag, KeepsItsWorldRotationWhileItsBusTurns) {
    Tags t("Bobbo");
    auto [bus, label] = t.tag({47, 0, 0});
    GameObject* tag = label->gameObject();
    const Quat start = tag->rotation();
    for (int i = 1; i <= 10; ++i) {
        bus->localRotation = Euler({0, 33.0f * static_cast<float>(i), 0});
        t.eng.Frame(0.02f);
        const Quat q = tag->rotation();
        // q and -q are the same rotation, hence the absolute value. A tag that simply followed its
        // bus would give cos(16.5°), about 0.959, at the first 33° turn.
        EXPECT_NEAR(std::abs(Dot(q, start)), 1.0f, 1e-5f) << "turn " << i;
    }
}

TEST(WordList, OursHasAtLeast425ShortNonEmptyNamesOneALine) {
    Engine eng(EngineConfig{.assetsDir = BUSLOAD_ASSETS_DIR, .quietErrors = true});
    auto text = eng.resources().get<TextAsset>("RivalNames");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text.find('\r'), std::string::npos) << "LF line ends";
    EXPECT_EQ(text->text.find("\n\n"), std::string::npos) << "no blank lines";
    // A two-word name is written with backslash-n in the list; a plain space would split it into
    // two entries.
    EXPECT_EQ(text->text.find(' '), std::string::npos) << "one name a line";
    const auto names = GetNameList::SplitNames(text->text);
    ASSERT_GE(names.size(), 425u);
    int twoWords = 0;
    // Only the drawable range must be non-empty, so a line feed at the end of the list may leave
    // one blank last entry. The size limit counts bytes, not characters.
    for (size_t i = 0; i < 425; ++i) {
        EXPECT_FALSE(names[i].empty()) << i;
        EXPECT_LE(names[i].size(), 16u) << names[i];
        twoWords += names[i].find(' ') != std::string::npos;
    }
    EXPECT_GT(twoWords, 0);
    // This covers the whole list, beyond the first 425 too; a single blank entry passes, a second
    // would count as a repeat.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "no name twice";
}

}  // namespace
}  // namespace bl
