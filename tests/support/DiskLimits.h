// Conditions of a disk the test cannot arrange as an ordinary user, made
// real in the process: a file-size limit under which every write past it
// fails as on a full disk (EFBIG instead of ENOSPC), and a chosen umask.
#pragma once

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace testsupport {

// While it lives, no file of the process grows past bytes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old = {};
    void (*m_oldHandler)(int) = nullptr;
};

// While it lives, the process's umask is mask.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_old;
};

// A file's or folder's permission bits.
inline mode_t modeOf(const char* path) {
    struct stat st = {};
    return ::stat(path, &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

} // namespace testsupport
