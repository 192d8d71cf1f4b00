#include "BrowserTestSupport.h"

#include "presets/PresetPaths.h"

namespace
{
    const juce::File presets ("/home/u/.local/share/Brindlewick/R46 Tarnwell/Presets");
}

TEST (PresetPaths, DecidesWhatLiesInsideThePresetFolder)
{
    const auto root = presets.getFullPathName();

    const struct
    {
        juce::String path;
        bool inside;
    } cases[] = {
        { "A.R46Preset", true },
        { "Sub/Deeper/B.R46Preset", true },
        { ".", true },
        { root, true },
        { root + "/", true },
        { root + "/./Sub//x", true },
        { "a/../b", true },
        { root + "/../Presets/x", true },
        { "...", true },
        { "..hidden.R46Preset", true },
        { "a.b.c.R46Preset", true },
        { "~/x", true },
        { browsertest::utf8 ("\xc3\x9c"
                             "berdrive/\xe6\x97\xa5\xe6\x9c\xac.R46Preset"),
          true },
        { "", false },
        { "..", false },
        { "../x", false },
        { "a/../../x", false },
        { "Sub/../../Presets Old/x", false },
        { "../../../../../../../../../../etc/passwd", false },
        { root + "/..", false },
        { root + "/../../..", false },
        { root + "2/x", false },
        { root + " Backup", false },
        { "/etc/passwd", false },
        { "/", false },
        { "/home/u/.local/share/Brindlewick/R46 Tarnwell", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetPaths::isInside (presets, c.path), c.inside) << c.path;
}

TEST (PresetPaths, FileObjectsAreJudgedByTheirFullPath)
{
    EXPECT_TRUE (PresetPaths::isInside (presets, presets));
    EXPECT_TRUE (PresetPaths::isInside (presets, presets.getChildFile ("Sub/x.R46Preset")));
    EXPECT_FALSE (PresetPaths::isInside (presets, presets.getParentDirectory()));
    EXPECT_FALSE (PresetPaths::isInside (presets, presets.getSiblingFile ("Presets Old")));
    EXPECT_FALSE (PresetPaths::isInside (presets, juce::File()));
    EXPECT_FALSE (PresetPaths::isInside (juce::File(), presets));

    // Letter case counts where the file system counts it.
    EXPECT_EQ (PresetPaths::isInside (presets, presets.getSiblingFile ("presets").getChildFile ("x")),
               ! juce::File::areFileNamesCaseSensitive());
}

TEST (PresetPaths, ResolvesDotStepsOnTheText)
{
    EXPECT_EQ (PresetPaths::resolve (presets, "a/../../x"), presets.getSiblingFile ("x"));
    EXPECT_EQ (PresetPaths::resolve (presets, "./Sub/./x"), presets.getChildFile ("Sub").getChildFile ("x"));
    EXPECT_EQ (PresetPaths::resolve (presets, "/../../x"), juce::File ("/x"));
    EXPECT_EQ (PresetPaths::resolve (presets, ""), juce::File());
}
