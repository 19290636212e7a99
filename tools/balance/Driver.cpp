/*
 * Runs a range of seeds in parallel by starting this same executable once per seed with the "play"
 * command, then merges what the processes wrote. One thread does it all: it polls the children's
 * output pipes, counts progress from the lines they print, stops a silent one, and starts the next
 * seed as one ends. Results do not pass through the pipes; each child has a folder under "seeds",
 * read back after the last one has ended.
 */
#include "balance/Driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "balance/Results.h"

extern char** environ;

namespace bl {

namespace fs = std::filesystem;

namespace {

// One running process. The entry owns the pipe's read end and the pid, so it may be dropped only
// after close and waitpid. spawn fills it by position: keep the field order in step.
struct Child {
    uint64_t seed = 0;
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
    int settled = 0;
    int tries = 0;
    fs::path dataDir;  // its own data folder, removed when it ends
    double heardAt = 0;  // when it last printed a line
    bool hung = false;
};

// Rounds to the nearest second: 65.4 gives 1m05s, 3725 gives 1h02m.
std::string Clock(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    if (s >= 3600) std::snprintf(buf, sizeof buf, "%ldh%02ldm", s / 3600, (s / 60) % 60);
    else std::snprintf(buf, sizeof buf, "%ldm%02lds", s / 60, s % 60);
    return buf;
}

// A file that cannot be opened gives an empty string. The merge relies on this: a seed without
// results adds no CSV rows, and parsing its empty JSON throws into the catch there.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Needs firstSeed <= lastSeed; both ends are played. The children take their options from
// d.passOn, while `o` supplies the level count and the metadata here, so the two must agree.
int RunSeeds(const CampaignOptions& o, const DriverOptions& d, const char* argv0) {
    const fs::path out = fs::absolute(o.outDir);
    fs::create_directories(out / "seeds");
    std::error_code ec;
    // On Linux this link finds the executable whatever the working directory or PATH; elsewhere
    // argv0 has to do.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const uint64_t seeds = d.lastSeed - d.firstSeed + 1;
    // No more jobs than seeds: 3 seeds on 8 cores make 3 jobs.
    const int jobs = static_cast<int>(std::min<uint64_t>(seeds, d.jobs > 0 ? static_cast<unsigned>(d.jobs) : cores));
    const int levels = o.to - o.from + 1;
    const long total = static_cast<long>(seeds) * levels;
    const bool tty = isatty(STDOUT_FILENO);
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    std::vector<Child> running;
    uint64_t next = d.firstSeed;
    long done = 0;
    int failed = 0;
    double drawnAt = -1;
    auto draw = [&](bool force) {
        if (!tty || (!force && elapsed() - drawnAt < 0.5)) return;
        drawnAt = elapsed();
        const int width = 30;
        const int filled = total ? static_cast<int>(width * done / total) : width;
        // Assumes the average pace so far: 70 of 280 done in 60 s leaves 60 * 210 / 70 = 180 s,
        // shown as 3m00s.
        const std::string left = done > 0 ? Clock(elapsed() * static_cast<double>(total - done) / static_cast<double>(done)) : "?";
        std::printf("\r[%s%s] %ld/%ld runs, %ld left, %s left   ", std::string(static_cast<size_t>(filled), '#').c_str(),
                    std::string(static_cast<size_t>(width - filled), '.').c_str(), done, total, total - done, left.c_str());
        std::fflush(stdout);
    };
    auto spawn = [&](uint64_t seed) {
        int pipefd[2];
        if (pipe(pipefd) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
        std::vector<std::string> args = {self.string(), "play", "--seed", std::to_string(seed), "--out",
                                         (out / "seeds" / ("seed-" + std::to_string(seed))).string()};
        args.insert(args.end(), d.passOn.begin(), d.passOn.end());
        // These pointers lead into the strings of `args`, so `args` must be complete by now and
        // outlive posix_spawn; `env` and `envp` below work the same way.
        std::vector<char*> argvs;
        for (std::string& a : args) argvs.push_back(a.data());
        argvs.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Only standard output goes into the pipe. Standard error stays shared with this process,
        // which is why the failure message can point to it.
        posix_spawn_file_actions_adddup2(&fa, pipefd[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, pipefd[0]);
        posix_spawn_file_actions_addclose(&fa, pipefd[1]);
        // Each seed's process gets a data folder of its own inside this process's one.
        std::vector<std::string> env;
        // The inherited setting is left out, or the child would have two entries for one name; 17
        // is the length of the name with its equals sign.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "BUSLOAD_DATA_DIR=", 17) != 0) env.emplace_back(*e);
        const char* dataDir = std::getenv("BUSLOAD_DATA_DIR");
        const fs::path own = fs::path(dataDir && *dataDir ? dataDir : fs::temp_directory_path().c_str()) / ("seed-" + std::to_string(seed));
        fs::create_directories(own);
        env.push_back("BUSLOAD_DATA_DIR=" + own.string());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        // posix_spawn returns the error number, so the message uses `err` and not errno.
        const int err = posix_spawn(&pid, self.c_str(), &fa, nullptr, argvs.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        // The parent must give up its copy of the write end, or reading would never report the end
        // of the child's output.
        close(pipefd[1]);
        if (err != 0) {
            close(pipefd[0]);
            throw std::runtime_error("cannot start " + self.string() + ": " + std::strerror(err));
        }
        running.push_back({seed, pid, pipefd[0], "", 0, 0, own, elapsed(), false});
    };

    while (next <= d.lastSeed && static_cast<int>(running.size()) < jobs) spawn(next++);
    draw(true);
    while (!running.empty()) {
        std::vector<pollfd> fds;
        for (const Child& c : running) fds.push_back({c.fd, POLLIN, 0});
        // The half-second timeout keeps the hang check and the progress bar going while no child
        // prints.
        poll(fds.data(), fds.size(), 500);
        for (size_t i = 0; i < running.size();) {
            Child& c = running[i];
            bool ended = false;
            // A hang-up can be signalled with output still in the pipe, so the end is taken from
            // read returning 0 or less, not from the flag.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[4096];
                const ssize_t n = read(c.fd, buf, sizeof buf);
                if (n <= 0) ended = true;
                else c.buffer.append(buf, static_cast<size_t>(n));
            }
            size_t nl;
            // Handles whole lines only; a read may stop in the middle of one, and the rest waits
            // in the buffer for the next read.
            while ((nl = c.buffer.find('\n')) != std::string::npos) {
                c.heardAt = elapsed();
                const std::string line = c.buffer.substr(0, nl);
                c.buffer.erase(0, nl + 1);
                int k = 0;
                if (std::sscanf(line.c_str(), "settled %d", &k) == 1) {
                    c.settled += k;
                    done += k;
                } else if (line.rfind("try ", 0) == 0) {
                    ++c.tries;
                }
            }
            // A try that prints nothing for that long has a frame that never ends: stop it.
            if (!ended && !c.hung && elapsed() - c.heardAt > 60.0 * d.hangMinutes) {
                // The child is not removed here. Its death closes the pipe, and a later read then
                // takes it through the same ending as the others.
                kill(c.pid, SIGKILL);
                c.hung = true;
            }
            if (!ended) {
                ++i;
                continue;
            }
            close(c.fd);
            int status = 0;
            waitpid(c.pid, &status, 0);
            // A process killed by a signal has not exited in this sense, so a hung seed counts as
            // failed.
            const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            fs::remove_all(c.dataDir, ec);
            if (!ok) ++failed;
            // With 28 levels and 5 settled this adds 23, so the bar still reaches its total.
            done += levels - std::min(levels, c.settled);  // a failed process settles what it left
            if (tty) std::printf("\r%*s\r", 100, "");
            if (!ok || !tty)
                std::printf("seed %llu: %s, %d tries (%s elapsed)\n", static_cast<unsigned long long>(c.seed),
                            ok ? "done"
                            : c.hung ? "HUNG (nothing heard for the --hang-minutes; stopped, its rows so far are kept)"
                                     : "FAILED (see its stderr above)",
                            c.tries, Clock(elapsed()).c_str());
            running.erase(running.begin() + static_cast<long>(i));
            fds.erase(fds.begin() + static_cast<long>(i));
            if (next <= d.lastSeed) spawn(next++);
        }
        draw(false);
    }
    draw(true);
    if (tty) std::printf("\n");

    // Merge the seeds' rows.
    std::ofstream csv(out / "results.csv", std::ios::trunc);
    csv << CsvHeader() << "\n";
    Json rows = Json::array();
    // Goes by seed number, not by order of finishing, so the merged rows do not depend on timing.
    for (uint64_t s = d.firstSeed; s <= d.lastSeed; ++s) {
        const fs::path dir = out / "seeds" / ("seed-" + std::to_string(s));
        std::istringstream lines(ReadAll(dir / "results.csv"));
        std::string line;
        bool header = true;
        while (std::getline(lines, line)) {
            if (!header && !line.empty()) csv << line << "\n";
            header = false;
        }
        try {
            const Json j = Json::parse(ReadAll(dir / "results.json"));
            for (const Json& r : j.at("rows")) rows.push_back(r);
        } catch (const std::exception&) {
            // A process that failed wrote no JSON; its CSV rows are merged above.
        }
    }
    Json economy = Json();
    // The override's values are stored beside its path, so the results still show them if the file
    // changes later.
    if (!o.economyFile.empty()) economy = Json{{"file", fs::absolute(o.economyFile).string()}, {"values", Json::parse(ReadAll(o.economyFile))}};
    const Json meta = {{"seeds", {d.firstSeed, d.lastSeed}},
                       {"levels", {o.from, o.to}},
                       {"retries", o.retries},
                       {"stall_seconds", o.stallSeconds},
                       {"max_minutes", o.maxMinutes},
                       {"buy_upgrades", o.buyUpgrades},
                       {"collect_missions", o.collectMissions},
                       {"economy", economy},
                       {"scene", o.scene},
                       {"jobs", jobs},
                       {"cores", cores},
                       {"wall_seconds", elapsed()},
                       {"failed_seeds", failed},
                       {"profile", o.profile.name},
                       {"profile_who", o.profile.who}};
    std::ofstream json(out / "results.json", std::ios::trunc);
    json << Json{{"meta", meta}, {"rows", rows}}.dump(1) << "\n";
    std::printf("balance: %llu seeds x %d levels in %s on %d jobs (%u cores); %s\n", static_cast<unsigned long long>(seeds),
                levels, Clock(elapsed()).c_str(), jobs, cores, (out / "results.csv").string().c_str());
    // One failed seed makes the exit code 1, though the merged files have been written with the
    // rows there are.
    return failed == 0 ? 0 : 1;
}

}  // namespace bl
