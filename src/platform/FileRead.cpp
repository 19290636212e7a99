#include "platform/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace bl {

namespace {

const char* KindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a plain file";
}

// Closes the descriptor on every way out.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Length of the well-formed UTF-8 sequence at text[i], or 0 when it is ill formed. `bad` is then
// the length of its maximal ill-formed subpart (at least 1), so a replacement skips exactly that.
size_t SequenceAt(const std::string& text, size_t i, size_t& bad) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    bad = 1;
    if (c < 0x80) return 1;
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if (c == 0xED) len = 3, hi = 0x9F;  // no surrogates
    else if (c >= 0xE1 && c <= 0xEF) len = 3;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c == 0xF4) len = 4, hi = 0x8F;  // nothing above U+10FFFF
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else return 0;
    for (size_t k = 1; k < len; ++k) {
        if (i + k >= text.size()) return 0;
        const unsigned char n = b(i + k);
        const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (n < l || n > h) return 0;
        bad = k + 1;
    }
    return len;
}

}  // namespace

FileReadStatus ReadRegularFile(const std::string& path, size_t maxBytes, std::string& out, std::string& why) {
    out.clear();
    why.clear();
    // Not blocking: opening a FIFO with no writer would wait for ever otherwise.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            why = "no such file";
            return FileReadStatus::Missing;
        }
        why = "cannot be opened: " + std::string(std::strerror(err));
        return FileReadStatus::Failed;
    }
    struct stat st;
    if (::fstat(f.fd, &st) != 0) {
        why = "cannot be examined: " + std::string(std::strerror(errno));
        return FileReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file (" + std::string(KindOf(st.st_mode)) + ")";
        return FileReadStatus::Failed;
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = tooLarge;
        return FileReadStatus::TooLarge;
    }
    // Reads on a regular file do not block; the flag is cleared all the same.
    const int flags = ::fcntl(f.fd, F_GETFL);
    if (flags >= 0) ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
    // The size from fstat is only a hint (files under /proc say 0, a file may grow while read):
    // the bound holds on what is actually read.
    std::string text;
    if (st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = "cannot be read: " + std::string(std::strerror(errno));
            return FileReadStatus::Failed;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            why = tooLarge;
            return FileReadStatus::TooLarge;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    out = std::move(text);
    return FileReadStatus::Ok;
}

std::string ReadFileOrThrow(const std::string& path, size_t maxBytes) {
    std::string text, why;
    if (ReadRegularFile(path, maxBytes, text, why) != FileReadStatus::Ok) throw std::runtime_error(path + ": " + why);
    return text;
}

size_t FirstBadUtf8(const std::string& text) {
    for (size_t i = 0, bad = 0; i < text.size();) {
        const size_t n = SequenceAt(text, i, bad);
        if (n == 0) return i;
        i += n;
    }
    return std::string::npos;
}

size_t ReplaceBadUtf8(std::string& text) {
    if (FirstBadUtf8(text) == std::string::npos) return 0;
    std::string out;
    out.reserve(text.size() + 16);
    size_t replaced = 0;
    for (size_t i = 0, bad = 0; i < text.size();) {
        const size_t n = SequenceAt(text, i, bad);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++replaced;
            i += bad;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    text = std::move(out);
    return replaced;
}

std::string ReadUtf8FileOrThrow(const std::string& path, size_t maxBytes) {
    std::string text = ReadFileOrThrow(path, maxBytes);
    const size_t at = FirstBadUtf8(text);
    if (at != std::string::npos) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(text[at])));
        throw std::runtime_error(path + ": not UTF-8 text (byte " + hex + " at offset " + std::to_string(at) + ")");
    }
    return text;
}

}  // namespace bl
