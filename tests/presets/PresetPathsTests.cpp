/*
 * Tests PresetPaths, which decides whether a path lies within a preset folder and resolves
 * relative text against that folder. The first three tests work on path text alone: relative paths
 * are joined to the folder, "." and ".." steps are collapsed, and a path is inside only if it is
 * the folder or lies below it, so a sibling whose name merely starts with the folder's name fails.
 * The last test builds real symbolic links in a fresh folder. It checks that isInside follows
 * every link to where it really points, while holdsItem lets a link that sits in the folder be
 * handled as an item even when it points elsewhere.
 */
#include "support/BrowserTestSupport.h"

#include "presets/PresetPaths.h"

namespace
{
    // These tests never create this absolute folder, so the cases that use it rest on how the path
    // text is joined and normalised.
    const juce::File presets ("/home/u/.local/share/Brindlewick/R46 Tarnwell/Presets");
}

// Relative paths start at the folder and absolute ones are taken as given. A ".." may step out and
// back in, as root + "/../Presets/x" does. A path that ends above the folder is outside, and so is
// a sibling sharing the folder's name as a prefix, such as root + "2/x" or root + " Backup". Names
// that only contain dots, like "..." or "..hidden.R46Preset", are ordinary names. "~/x" is not
// expanded, and the empty string is outside.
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

    // The path is streamed into the failure message, so the message names the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ (PresetPaths::isInside (presets, c.path), c.inside) << c.path;
}

// File objects are compared by their full path. A default-constructed juce::File is rejected both
// as the candidate and as the folder.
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

// resolve collapses dot steps in the text. "a/../../x" climbs to the folder's parent. A leading
// "/" makes the path absolute, so ".." at the top stays at "/". Empty text gives a default File,
// not the folder.
TEST (PresetPaths, ResolvesDotStepsOnTheText)
{
    EXPECT_EQ (PresetPaths::resolve (presets, "a/../../x"), presets.getSiblingFile ("x"));
    EXPECT_EQ (PresetPaths::resolve (presets, "./Sub/./x"), presets.getChildFile ("Sub").getChildFile ("x"));
    EXPECT_EQ (PresetPaths::resolve (presets, "/../../x"), juce::File ("/x"));
    EXPECT_EQ (PresetPaths::resolve (presets, ""), juce::File());
}

TEST (PresetPaths, JudgesTheRealLocationWithEveryLinkFollowed)
{
    // home is a fresh folder holding the preset folder and a sibling, Outside, that some links
    // lead to.
    const auto home = browsertest::freshFolder ("real-locations");
    const auto root = home.getChildFile ("Presets");
    const auto outside = home.getChildFile ("Outside");
    root.getChildFile ("Real").createDirectory();
    outside.createDirectory();

    // ASSERT_TRUE inside a lambda returns only from the lambda, so a failed link is recorded as a
    // failure while the test goes on.
    const auto link = [] (const juce::File& target, const juce::File& at) { ASSERT_TRUE (target.createSymbolicLink (at, true)); };
    // These links point to "/", to the sibling, to a folder inside, to a missing target and to
    // themselves.
    link (juce::File ("/"), root.getChildFile ("ToRoot"));
    link (outside, root.getChildFile ("ToSibling"));
    link (root.getChildFile ("Real"), root.getChildFile ("Inner"));
    link (root.getChildFile ("Real"), outside.getChildFile ("Back"));
    // Chain leaves through Outside/Back and lands back in Real, so its real location is inside.
    link (outside.getChildFile ("Back"), root.getChildFile ("Chain"));
    link (root.getChildFile ("Nowhere"), root.getChildFile ("Dangling"));
    // Loop names itself, so following it never reaches a real location.
    link (root.getChildFile ("Loop"), root.getChildFile ("Loop"));

    // A link placed in the folder is an item there, so holdsItem is true for it, but anything
    // reached through the link is judged by the link's target. Under ToRoot, ToSibling, Dangling
    // and Loop nothing is inside. A missing path with no link on the way, such as Missing/Deeper,
    // is judged by its text and counts as inside.
    const struct
    {
        const char* path;
        bool inside; // may be listed or written into
        bool holdsItem; // the item itself may be renamed, moved or deleted
    } cases[] = {
        { "Real", true, true },
        { "Real/new.R46Preset", true, true },
        { "ToRoot", false, true },
        { "ToRoot/etc", false, false },
        { "ToSibling", false, true },
        { "ToSibling/x.R46Preset", false, false },
        { "Inner/x.R46Preset", true, true },
        { "Chain", true, true },
        { "Chain/x.R46Preset", true, true },
        { "Dangling", false, true },
        { "Dangling/x.R46Preset", false, false },
        { "Loop/x", false, false },
        { "Missing/Deeper/x.R46Preset", true, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetPaths::isInside (root, c.path), c.inside) << c.path;
        // holdsItem is given a File joined to the folder, while isInside above is given the bare
        // text.
        EXPECT_EQ (PresetPaths::holdsItem (root, root.getChildFile (c.path)), c.holdsItem) << c.path;
    }

    // The preset folder may itself be a link; what lies in it is judged where it really is.
    const auto rootLink = home.getChildFile ("PresetsLink");
    link (root, rootLink);
    EXPECT_TRUE (PresetPaths::isInside (rootLink, root.getChildFile ("Real/x.R46Preset")));
    // The link that stands for the folder counts as holding itself.
    EXPECT_TRUE (PresetPaths::holdsItem (rootLink, rootLink));
    // ToSibling still escapes when it is reached through the linked folder.
    EXPECT_FALSE (PresetPaths::isInside (rootLink, "ToSibling/x.R46Preset"));
}
