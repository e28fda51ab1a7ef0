#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, writes of this process that would take a regular file past the given size
// fail with EFBIG ("File too large"), as writes to a full disk fail: a real write failure in
// every writer, including libraries that open their files themselves, without root.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // Without this the kernel ends the process instead of failing the write.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        FActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    bool Active() const { return FActive; }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = SIG_DFL;
    bool FActive = false;
};
