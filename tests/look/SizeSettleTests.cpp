/*
 * Checks the static SizeSettle tracker, which counts a window as moving only from its second
 * resize until it settles. Members that wait are told once, when no window is moving any more. A
 * member destroyed while waiting is never told.
 */
#include <gtest/gtest.h>

#include "look/SizeSettle.h"

namespace
{
    // Counts how often it was told, so double or missing calls show up.
    struct Waiter : SizeSettle::Member
    {
        int told = 0;
        void sizeSettled() override { ++told; }
    };
}

TEST (SizeSettle, ADragIsASecondChangeBeforeHoldingStillAndEndsWhenEveryWindowHoldsStill)
{
    // Only the addresses serve, as distinct window identities.
    int window = 0, other = 0;

    SizeSettle::moved (&window);
    EXPECT_FALSE (SizeSettle::isMoving()) << "a window resized once is no drag";
    SizeSettle::moved (&window);
    EXPECT_TRUE (SizeSettle::isMoving());
    SizeSettle::moved (&other);
    SizeSettle::moved (&other);

    Waiter first, second;
    SizeSettle::waitFor (first);
    SizeSettle::waitFor (first);
    SizeSettle::waitFor (second);

    {
        Waiter gone;
        // Leaving the block destroys it while it is still waiting.
        SizeSettle::waitFor (gone); // destroyed before the size holds still: never told
    }

    SizeSettle::settled (&other);
    EXPECT_TRUE (SizeSettle::isMoving()) << "the other window is still dragged";
    EXPECT_EQ (first.told + second.told, 0);

    SizeSettle::settled (&window);
    EXPECT_FALSE (SizeSettle::isMoving());
    EXPECT_EQ (first.told, 1) << "told once however often it waited";
    EXPECT_EQ (second.told, 1);

    // A second settle with no one waiting must not tell first again.
    SizeSettle::settled (&window);
    EXPECT_EQ (first.told, 1) << "told only when waiting";
}
