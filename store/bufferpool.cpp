/*
 * Recycles large buffers per thread: takeBytes returns an emptied spare string or a new one,
 * giveBack keeps returned ones, and releaseAll frees them and runs each release function the
 * vector pools registered.
 */
#include "bufferpool.h"

namespace {

std::vector<std::string>& spareBytes() {
    thread_local std::vector<std::string> kept;
    return kept;
}

std::vector<void (*)()>& releases() {
    thread_local std::vector<void (*)()> registered;
    return registered;
}

} // namespace

void BufferPool::registerRelease(void (*release)()) { releases().push_back(release); }

void BufferPool::releaseAll() {
    spareBytes().clear();
    for (const auto release : releases()) {
        release();
    }
}

std::string BufferPool::takeBytes() {
    auto& spare = spareBytes();
    if (spare.empty()) {
        return {};
    }
    std::string bytes = std::move(spare.back());
    spare.pop_back();
    bytes.clear();
    return bytes;
}

void BufferPool::giveBack(std::string&& bytes) {
    auto& spare = spareBytes();
    // Only capacities from 65 bytes up to maxKeptBytes are kept, and at most maxKept of them; any
    // other string is freed with the caller's.
    if (bytes.capacity() > 64 && bytes.capacity() <= maxKeptBytes && spare.size() < maxKept) {
        spare.push_back(std::move(bytes));
    }
}
