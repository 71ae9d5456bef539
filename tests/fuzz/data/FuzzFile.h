#pragma once
// An in-memory file reachable by path, so the harnesses drive the real file code without touching
// the disk.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

class FuzzFile {
public:
    FuzzFile()
        : m_fd(memfd_create("veldran_fuzz", 0))
    {
        if (m_fd < 0)
            std::abort();
    }
    ~FuzzFile() { close(m_fd); }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

    void Fill(const uint8_t* data, size_t size)
    {
        if (ftruncate(m_fd, 0) != 0)
            std::abort();
        size_t done = 0;
        while (done < size) {
            ssize_t w = pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
            if (w <= 0)
                std::abort();
            done += static_cast<size_t>(w);
        }
    }

private:
    int m_fd;
};
