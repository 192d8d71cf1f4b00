#include <gtest/gtest.h>

#include "AudioPathRig.h"
#include "processor/SubProcessorSeam.h"

using namespace audiotest;

// The second section takes the first one's follower levels only where its own
// would be the same; the null-test scenarios prove the samples, these show
// that the taking happens where it should and stops where it must.
TEST (SectionSharing, TheSecondSectionTakesTheFirstOnesLevelsOnlyWhileItsDetectorMatches)
{
    struct Case
    {
        const char* name;
        SubProcessor::SubProcessorParams param;
        float apart;
        bool keyed;
    };

    const Case cases[] {
        { "side-chain filter", SubProcessor::ScHpf, 6.0f, true },
        { "attack", SubProcessor::Attack, 1.0f, false },
        { "release", SubProcessor::Release, 400.0f, false },
        { "link", SubProcessor::Link, 10.0f, false },
        { "Dynamics", SubProcessor::Dynamics, -4.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioPathRig rig;
        rig.set (pSCBtn, c.keyed ? 1.0f : 0.0f);
        rig.prepare (48000.0, 512);

        auto& section = rig.processor().subProcessor2;
        const auto key = c.keyed ? noise (2, 2048, 0.5, 5) : Signal {};
        const auto play = [&] { rig.run (noise (2, 2048, 0.5, 4), 512, true, key); };

        play();
        EXPECT_TRUE (SubProcessorSeam::tookDetectorLevels (section));

        const auto own = section.paramValues[(size_t) c.param].load();
        section.parameterChanged (c.param, c.apart);
        play();
        EXPECT_FALSE (SubProcessorSeam::tookDetectorLevels (section));

        // Settings alike again, but the states the different setting left
        // behind still differ.
        section.parameterChanged (c.param, own);
        play();
        EXPECT_FALSE (SubProcessorSeam::tookDetectorLevels (section));
    }
}
