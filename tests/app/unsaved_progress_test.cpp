// A run whose progress does not reach the disk says so: the autoplay's summary and one line on
// stderr, and a failing exit code, never a "won" that looks kept.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../platform_services/TempDir.h"
#include "platform/PrefsStore.h"

namespace bl {
namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game under bash with `before` (a limit, say) in front of it.
Outcome RunGame(const std::string& before, const std::string& args, const TempDir& dir) {
    const std::string errFile = dir.str() + "/stderr.txt";
    std::string inner = before + "exec '" BUSLOAD_APP "' " + args;
    std::string cmd = "cd '" + dir.str() + "' && BUSLOAD_DATA_DIR='" + dir.str() + "/data' bash -c \"" + inner + "\" 2>'" +
                      errFile + "'";
    Outcome o;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (p && fgets(buf.data(), buf.size(), p)) o.out += buf.data();
    int status = p ? pclose(p) : -1;
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.err = ReadText(errFile);
    return o;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(UnsavedProgress, TheAutoplaySaysWhenItsWinWasNotSaved) {
    TempDir dir;
    // A store larger than the file-size limit below, so no write of it fits.
    PrefsStore big;
    for (int k = 0; k < 300; ++k) big.SetInt("Filler" + std::to_string(k), k);
    big.SetInt("Progress", 1);
    const std::string bigText = big.serialize();
    struct Case {
        const char* what;
        std::string before;  // shell commands before the game
        std::string save;
        bool held;           // this process holds the store: another game plays on it
        const char* why;
    } cases[] = {
        {"a regular file where the data folder should be", "", "file/prefs.json", false, "cannot create directory"},
        {"a full disk (a file-size limit)", "trap '' XFSZ; ulimit -f 2; ", "limited.json", false, "cannot write"},
        {"another game holds the store", "", "held.json", true, "in use by another game"},
    };
    dir.write("file", "a file, not a folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.str() + "/" + c.save;
        if (c.save != "file/prefs.json") dir.write(c.save, bigText);
        PrefsStore holder;
        if (c.held) {
            ASSERT_TRUE(holder.open(path)) << "the other game";
        }
        Outcome o = RunGame(c.before, "--headless --autoplay --save '" + path + "'", dir);
        EXPECT_EQ(o.code, 1) << o.out << o.err;
        EXPECT_NE(o.out.find("won"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("; progress not saved\n"), std::string::npos) << o.out;
        EXPECT_EQ(Count(o.err, "progress not saved: "), 1u) << o.err;
        EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
        if (c.save != "file/prefs.json") {
            EXPECT_EQ(ReadText(path), bigText) << "the store is as it was";
        }
    }

    // With the store free and the disk fine, the same run is saved and says nothing of it.
    Outcome ok = RunGame("", "--headless --autoplay --save '" + dir.str() + "/held.json'", dir);
    EXPECT_EQ(ok.code, 0) << ok.out << ok.err;
    EXPECT_EQ(ok.out.find("not saved"), std::string::npos) << ok.out;
    PrefsStore back;
    ASSERT_TRUE(back.open(dir.str() + "/held.json"));
    EXPECT_EQ(back.GetInt("Progress"), 2);
}

}  // namespace
}  // namespace bl
