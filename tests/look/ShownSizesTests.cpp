#include <gtest/gtest.h>

#include "look/ShownSizes.h"

TEST (ShownSizes, ASizeEveryHolderLeftIsUnwantedUntilItRetiresAndNoFrameOfItIsWaitedFor)
{
    ShownSizes sizes;
    const ShownSizes::Size small { 7, 69, 69 }, large { 7, 138, 138 };

    sizes.showing (small);
    sizes.showing (small);
    EXPECT_FALSE (sizes.notShowing (small, true, 0)) << "another holder still shows it";
    EXPECT_TRUE (sizes.isWanted (small));
    EXPECT_TRUE (sizes.notShowing (small, true, 0));
    EXPECT_FALSE (sizes.isWanted (small));

    // A holder that names another picture leaves the size to the holds.
    sizes.showing (large);
    EXPECT_FALSE (sizes.notShowing (large, false, 0));
    EXPECT_TRUE (sizes.isWanted (large));

    // Still retiring: not forgotten, whatever is waited for.
    sizes.forgetLeft ({});
    EXPECT_FALSE (sizes.isWanted (small));
    EXPECT_TRUE (sizes.takeRetired (100, 500).empty());
    EXPECT_EQ (sizes.takeRetired (500, 500), std::set<ShownSizes::Size> { small });
    EXPECT_FALSE (sizes.isRetiring());

    // Retired, but a frame of it is still being made: that frame is not made.
    sizes.forgetLeft ({ small });
    EXPECT_FALSE (sizes.isWanted (small));

    // Nothing asks about it any more: forgotten, so a long drag keeps no trace.
    sizes.forgetLeft ({});
    EXPECT_TRUE (sizes.isWanted (small));

    // Shown again before it retires, it is wanted at once.
    sizes.showing (large);
    EXPECT_TRUE (sizes.notShowing (large, true, 1000));
    sizes.showing (large);
    EXPECT_TRUE (sizes.isWanted (large));
    EXPECT_FALSE (sizes.isRetiring());
}
