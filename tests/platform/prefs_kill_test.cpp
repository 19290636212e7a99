// Kill injection for the preference store: a child process saves the store over and over with
// changing contents (a different set of keys and values every save) and the parent kills it with
// SIGKILL after a random number of microseconds, many times over. After every kill the store
// must load without an error as exactly one whole state the child wrote: the last save it
// finished, or the one it was in the middle of. Never a mix of two saves, never an older one.
//
// BUSLOAD_KILL_COUNT sets the number of kills (default 1000), BUSLOAD_KILL_SEED the seed of the
// delays (default: a fresh one, printed on a failure so the run can be repeated).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "platform/Log.h"
#include "platform/PrefsStore.h"
#include "platform_services/TempDir.h"

namespace bl {
namespace {

// The whole contents of save number n: the number of keys and the size of the file change with n.
void Fill(int n, std::map<std::string, int>& ints, std::map<std::string, float>& floats) {
    ints = {{"Count", n}, {"Progress", n % 23 + 1}};
    floats = {{"Cash", static_cast<float>(n) * 0.25f}};
    for (int j = 0; j < n % 9; ++j) ints["K" + std::to_string(j)] = n * 31 + j;
    for (int j = 0; j < (n / 3) % 5; ++j) floats["F" + std::to_string(j)] = static_cast<float>(n) / static_cast<float>(j + 3);
}

[[noreturn]] void SaveForever(const std::string& path, int ackFd) {
    PrefsStore s;
    s.open(path, nullptr);
    for (int n = s.GetInt("Count") + 1;; ++n) {
        std::map<std::string, int> ints;
        std::map<std::string, float> floats;
        Fill(n, ints, floats);
        s.clear();
        for (const auto& [k, v] : ints) s.SetInt(k, v);
        for (const auto& [k, v] : floats) s.SetFloat(k, v);
        if (!s.save()) _exit(3);
        // Tells the parent this save is complete: from now on it must never be lost.
        if (::write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

uint64_t EnvOr(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

TEST(PrefsStoreKill, EveryKillLeavesTheLastCompleteSaveOrTheOneInFlight) {
    const int kills = static_cast<int>(EnvOr("BUSLOAD_KILL_COUNT", 1000));
    const uint64_t seed = EnvOr("BUSLOAD_KILL_SEED", std::random_device{}());
    SCOPED_TRACE("BUSLOAD_KILL_SEED=" + std::to_string(seed));
    std::mt19937_64 rng(seed);
    // Every fourth kill comes after a short delay from the start, to land inside opening or the
    // first save. The others first wait for one to three saves to be acknowledged and then for a
    // delay of up to about one save (a few milliseconds: three flushes to the disk), so they land
    // among the saves however slowly a loaded machine starts the child.
    std::uniform_int_distribution<int> shortDelay(0, 1500), longDelay(0, 4000), savesFirst(1, 3);

    TempDir dir;
    const std::string path = dir.str() + "/prefs.json";
    int stored = 0;  // Count of the state the store held before this round (0: no store yet)
    int savesSeen = 0;
    for (int kill = 0; kill < kills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveForever(path, fds[1]);
        }
        ::close(fds[1]);
        const bool early = kill % 4 == 3;
        const int delay = early ? shortDelay(rng) : longDelay(rng);
        int acked = stored, n = 0;
        for (int wait = early ? 0 : savesFirst(rng); wait > 0; --wait)
            if (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) acked = n;
        ::usleep(static_cast<useconds_t>(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) acked = n;
        ::close(fds[0]);
        savesSeen += acked - stored;

        ErrorLog log;
        log.quiet = true;
        PrefsStore s;
        ASSERT_TRUE(s.open(path, &log)) << "kill " << kill << " after " << delay << " us";
        ASSERT_TRUE(log.errors().empty()) << "kill " << kill << ": " << log.errors()[0];
        const int count = s.GetInt("Count");
        ASSERT_TRUE(count == acked || count == acked + 1)
            << "kill " << kill << " after " << delay << " us: store holds save " << count << ", the last complete save was "
            << acked;
        if (count == 0) {
            ASSERT_TRUE(s.ints().empty() && s.floats().empty()) << "kill " << kill << ": a partial first save";
        } else {
            std::map<std::string, int> ints;
            std::map<std::string, float> floats;
            Fill(count, ints, floats);
            ASSERT_EQ(s.ints(), ints) << "kill " << kill << ": ints of save " << count << " mixed with another";
            ASSERT_EQ(s.floats(), floats) << "kill " << kill << ": floats of save " << count << " mixed with another";
        }
        stored = count;
    }
    // The kills must land among the saves, not only before the first one.
    EXPECT_GT(savesSeen, kills / 2);
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dir.path, ec))
        EXPECT_EQ(f.path().string().find(".corrupt"), std::string::npos) << f.path();
}

}  // namespace
}  // namespace bl
