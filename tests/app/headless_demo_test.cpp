// Without a reachable display the game plays itself; it says so, and how to play in a window.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "../platform_services/TempDir.h"

namespace bl {
namespace {

TEST(HeadlessDemo, SaysWhatItIsAndHowToPlayInAWindow) {
    TempDir dir;
    struct Case {
        const char* args;
        bool note;
    };
    for (Case c : {Case{"", true}, Case{"--headless --autoplay", false}}) {
        // Unsetting the display variables makes the run without arguments find no display even on
        // a desktop. Stderr is folded in because popen's pipe carries stdout alone.
        const std::string cmd = "cd '" + dir.str() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER BUSLOAD_DATA_DIR='" +
                                dir.str() + "/data' '" BUSLOAD_APP "' " + c.args + " 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 512> buf{};
        while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
        // A failed popen leaves -1, which WIFEXITED rejects, so the check below fails and no null
        // stream is closed.
        const int status = p ? pclose(p) : -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.args << ": " << out;
        EXPECT_NE(out.find("level 1: won"), std::string::npos) << "the autopilot played: " << out;
        // Both halves of the note go together: present when the demo starts without arguments,
        // absent when its flags ask for it.
        EXPECT_EQ(out.find("this is the headless demo") != std::string::npos, c.note) << c.args << ": " << out;
        EXPECT_EQ(out.find("--size") != std::string::npos, c.note) << c.args << ": " << out;
    }
}

}  // namespace
}  // namespace bl
