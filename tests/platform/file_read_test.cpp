// The one reader of files: only regular files within the size limit are read, anything else is
// refused with its kind before a byte is read; texts are checked and repaired as UTF-8.
#include "platform/FileRead.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempPath.h"

namespace bl {
namespace {

namespace fs = std::filesystem;

// Owns a temporary directory for the length of one test. Cleanup uses the error_code overload of
// remove_all, so a failed removal does not throw out of the destructor.
struct Folder {
    fs::path path = test::MakeTempDir("busload_file_read_");
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is returned. Binary mode keeps the bytes exactly as given.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
};

TEST(FileRead, OnlyRegularFilesWithinTheLimitAreRead) {
    Folder d;
    const std::string ok = d.write("ok.json", "{}");
    // The limit is inclusive: 100 bytes pass with a limit of 100, 101 do not.
    const std::string exact = d.write("exact.txt", std::string(100, 'x'));
    const std::string over = d.write("over.txt", std::string(101, 'x'));
    // A sparse file far above the limit is refused from its size, without reading it.
    const std::string huge = (d.path / "huge.bin").string();
    { std::ofstream(huge) << ""; }
    // The shift needs a 64-bit operand, since 1 << 40 does not fit a 32-bit int. The result is 1
    // TiB.
    fs::resize_file(huge, 1ull << 40);
    const std::string fifo = (d.path / "pipe.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        FileReadStatus status;
        const char* why;
    } cases[] = {
        {ok, FileReadStatus::Ok, ""},
        {exact, FileReadStatus::Ok, ""},
        {over, FileReadStatus::TooLarge, "larger than 100 bytes"},
        {huge, FileReadStatus::TooLarge, "larger than 100 bytes"},
        {(d.path / "none.json").string(), FileReadStatus::Missing, "no such file"},
        {(d.path / "none" / "deeper.json").string(), FileReadStatus::Missing, "no such file"},
        {d.path.string(), FileReadStatus::Failed, "not a regular file (a folder)"},
        // Opened without blocking: a FIFO with no writer is refused, not waited on.
        {fifo, FileReadStatus::Failed, "not a regular file (a FIFO)"},
        {"/dev/zero", FileReadStatus::Failed, "not a regular file (a character device)"},
        {"/dev/null", FileReadStatus::Failed, "not a regular file (a character device)"},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that a refusal has to clear the caller's string, not merely leave it
        // alone.
        std::string out = "left over", why;
        EXPECT_EQ(ReadRegularFile(c.path, 100, out, why), c.status) << c.path;
        // A substring match, so the empty text of the Ok cases matches whatever why holds.
        EXPECT_NE(why.find(c.why), std::string::npos) << c.path << ": " << why;
        if (c.status != FileReadStatus::Ok) {
            EXPECT_TRUE(out.empty()) << c.path;
        }
    }
    std::string out, why;
    // The loop compares only the status of successful reads; this one also checks that all 100
    // bytes arrive.
    ASSERT_EQ(ReadRegularFile(exact, 100, out, why), FileReadStatus::Ok);
    EXPECT_EQ(out, std::string(100, 'x'));
    // Files under /proc say they are empty: the bound holds on what is read.
    EXPECT_EQ(ReadRegularFile("/proc/self/maps", 10, out, why), FileReadStatus::TooLarge);
    EXPECT_NE(why.find("larger than 10 bytes"), std::string::npos) << why;
    try {
        ReadFileOrThrow(fifo);
        ADD_FAILURE() << "a FIFO was read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), fifo + ": not a regular file (a FIFO)");
    }
}

TEST(FileRead, TextsAreCheckedAndRepairedAsUtf8) {
    struct Case {
        const char* name;
        std::string text;
        size_t firstBad;  // npos: well formed
        std::string repaired;
        // Counts markers written, not bytes lost: the cut-short E2 82 is two bytes but one
        // replacement.
        size_t replaced;
    };
    const size_t ok = std::string::npos;
    const std::string R = "\xEF\xBF\xBD";
    // A sequence that starts validly and breaks off becomes one marker, so F0 9F 9A before x gives
    // R and keeps the x. Bytes that can't start or continue a sequence get one each: A0 may not
    // follow ED, so ED A0 80 gives three. The binary case passes its length because a NUL would
    // otherwise end the literal.
    const Case cases[] = {
        {"plain", "Bob Ann", ok, "Bob Ann", 0},
        {"two, three and four bytes", "Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x8C", ok, "Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x8C", 0},
        {"Latin-1", "Jos\xE9\nAnn", 3, "Jos" + R + "\nAnn", 1},
        {"a lone continuation byte", "a\x80" "b", 1, "a" + R + "b", 1},
        {"overlong slash", "\xC0\xAF", 0, R + R, 2},
        {"a surrogate", "\xED\xA0\x80", 0, R + R + R, 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, R + R + R + R, 4},
        {"cut short at the end", "ok\xE2\x82", 2, "ok" + R, 1},
        {"cut short before a letter", "\xF0\x9F\x9Ax", 0, R + "x", 1},
        {"binary", std::string("\xFF\xFE\x00z", 4), 0, R + R + std::string("\0z", 2), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstBadUtf8(c.text), c.firstBad) << c.name;
        // The repair works in place, so it needs a mutable copy.
        std::string t = c.text;
        EXPECT_EQ(ReplaceBadUtf8(t), c.replaced) << c.name;
        EXPECT_EQ(t, c.repaired) << c.name;
        EXPECT_EQ(FirstBadUtf8(t), ok) << c.name << ": the repaired text is UTF-8";
    }
    Folder d;
    const std::string latin = d.write("names.txt", "Jos\xE9");
    try {
        ReadUtf8FileOrThrow(latin);
        ADD_FAILURE() << "Latin-1 accepted";
    } catch (const std::runtime_error& e) {
        // J, o and s take offsets 0 to 2, which puts E9 at 3.
        EXPECT_EQ(std::string(e.what()), latin + ": not UTF-8 text (byte 0xE9 at offset 3)");
    }
}

}  // namespace
}  // namespace bl
