#pragma once

#include <string>
#include <vector>

// Large buffers of this thread, kept for the next use instead of given back to the system. Every
// command opens the car profile file anew and reads, indexes and rewrites it whole; fresh memory for
// each of those costs more in page faults than the work itself.
class BufferPool {
public:
    static std::string takeBytes();
    static void giveBack(std::string&& bytes);

    template <typename T>
    static std::vector<T> takeVector() {
        auto& spare = spares<T>();
        if (spare.empty()) {
            return {};
        }
        std::vector<T> v = std::move(spare.back());
        spare.pop_back();
        v.clear();
        return v;
    }

    template <typename T>
    static void giveBack(std::vector<T>&& v) {
        auto& spare = spares<T>();
        if (v.capacity() > 0 && v.capacity() * sizeof(T) <= maxKeptBytes && spare.size() < maxKept) {
            spare.push_back(std::move(v));
        }
    }

    // Gives every buffer this thread keeps back to the system: for a run that must end with the memory
    // it started with, as a fuzzer's input or a leak check. The short lists that held them stay, so
    // that the next use does not allocate them again.
    static void releaseAll();

private:
    static constexpr std::size_t maxKept = 4;
    static constexpr std::size_t maxKeptBytes = 16u << 20; // a rare huge file's buffers are not kept

    static void registerRelease(void (*release)());

    template <typename T>
    static void releaseSpares() {
        spares<T>().clear();
    }

    template <typename T>
    static std::vector<std::vector<T>>& spares() {
        thread_local std::vector<std::vector<T>> kept;
        thread_local const bool registered = (registerRelease(&releaseSpares<T>), true);
        static_cast<void>(registered);
        return kept;
    }
};
