/*
 * Replaces malloc, calloc, realloc, free and the aligned allocators for the whole program. Each
 * one forwards to glibc's __libc_ function and adds the block's usable size to held, or takes it
 * away, while peak keeps the highest held seen. reset makes the current held both base and peak.
 * riseSinceReset returns peak minus base, so a run counts only what rose above the bytes held when
 * it began.
 */
#include "heappeak.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>

// glibc's own allocator under its internal names: the counting functions below replace malloc and its
// kin for the whole benchmark program and hand every call on to them.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
std::atomic<std::size_t> base{0};

void taken(void* p) {
    if (p == nullptr) {
        return;
    }
    // fetch_add returns the total from before the add, so the size is added again to get the total
    // with this block. Sizes come from malloc_usable_size, which may exceed the size asked for, so
    // given later subtracts exactly what was added here.
    const std::size_t now =
        held.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t top = peak.load(std::memory_order_relaxed);
    // When compare_exchange_weak fails it reloads top. The loop ends once peak already holds at
    // least now, or once this store succeeds.
    while (now > top && !peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
    }
}

void given(void* p) {
    if (p != nullptr) {
        held.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    }
}

} // namespace

namespace HeapPeak {

void reset() {
    base = held.load();
    peak = base.load();
}

std::size_t riseSinceReset() { return peak.load() - base.load(); }

} // namespace HeapPeak

extern "C" {

void* malloc(std::size_t size) {
    void* p = __libc_malloc(size);
    taken(p);
    return p;
}

void* calloc(std::size_t count, std::size_t size) {
    void* p = __libc_calloc(count, size);
    taken(p);
    return p;
}

void* realloc(void* old, std::size_t size) {
    // Read before the call, because a successful realloc may free the old block.
    const std::size_t before = old != nullptr ? malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, size);
    // A null result with a nonzero size leaves the old block in place, so the counts stay as they
    // are. Otherwise the old block counts as given back and the new one, if any, as taken.
    if (p != nullptr || size == 0) {
        held.fetch_sub(before, std::memory_order_relaxed);
        taken(p);
    }
    return p;
}

void free(void* p) {
    given(p);
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size) {
    void* p = __libc_memalign(alignment, size);
    taken(p);
    return p;
}

// Forwards through memalign, so each aligned block is counted once.
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = memalign(alignment, size);
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

void* valloc(std::size_t size) { return memalign(4096, size); }

// Rounds up to whole 4096-byte pages: a request for 5000 bytes asks for 8192.
void* pvalloc(std::size_t size) { return memalign(4096, (size + 4095) / 4096 * 4096); }

} // extern "C"
