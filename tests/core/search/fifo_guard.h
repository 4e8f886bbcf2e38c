#pragma once
// Reads of a FIFO put where a file is expected: the reader runs on another thread, and one
// stuck on the FIFO is released by opening its other end, so the case fails instead of hanging.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace vellumark::testing {

inline void makeFifo(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

template <typename Read>
auto readWithinTimeLimit(const std::filesystem::path& fifo, Read read) -> decltype(read()) {
    auto pending = std::async(std::launch::async, read);
    while (pending.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "reading " << fifo << " waited on the FIFO";
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    return pending.get();
}

}  // namespace vellumark::testing
