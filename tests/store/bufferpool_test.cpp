/*
 * Checks that BufferPool hands back an empty string or vector that keeps the capacity it had when
 * given back, and that releaseAll drops everything held, so the next take starts small.
 */
#include "bufferpool.h"

#include <gtest/gtest.h>

namespace {

TEST(BufferPool, KeepsLargeBuffersForTheNextUseUntilAllAreReleased) {
    BufferPool::releaseAll(); // what earlier tests of this process kept would come back first
    std::string bytes(1 << 20, 'x');
    std::vector<int> numbers(1 << 18, 7);
    BufferPool::giveBack(std::move(bytes));
    BufferPool::giveBack(std::move(numbers));

    std::string reused = BufferPool::takeBytes();
    EXPECT_TRUE(reused.empty());
    EXPECT_GE(reused.capacity(), std::size_t{1} << 20) << "the kept buffer comes back";
    std::vector<int> reusedNumbers = BufferPool::takeVector<int>();
    EXPECT_TRUE(reusedNumbers.empty());
    EXPECT_GE(reusedNumbers.capacity(), std::size_t{1} << 18);

    BufferPool::giveBack(std::move(reused));
    BufferPool::giveBack(std::move(reusedNumbers));
    BufferPool::releaseAll();
    // Both buffers were given back just before releaseAll, so a capacity below 1 MiB here shows
    // the pool dropped them rather than keeping them.
    EXPECT_LT(BufferPool::takeBytes().capacity(), std::size_t{1} << 20) << "released, not kept";
    EXPECT_EQ(BufferPool::takeVector<int>().capacity(), 0u);
}

} // namespace
