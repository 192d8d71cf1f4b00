// tarnwell_review OUTPUT_FOLDER [SHEET ...]
// Runs every registered sheet (or only those named) with a temporary home
// folder, so drawing the product never touches the user's presets or settings.

#include "ReviewSheet.h"

#include <cstdio>
#include <cstdlib>
#include <stdlib.h>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER [SHEET ...]\n", argv[0]);
        return 2;
    }

    char pattern[] = "/tmp/tarnwell-review-XXXXXX";
    const char* home = mkdtemp (pattern);

    if (home == nullptr)
        return 1;

    const std::string homeText (home);
    setenv ("HOME", home, 1);
    setenv ("XDG_DATA_HOME", (homeText + "/share").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (homeText + "/config").c_str(), 1);

    // Headless unless the caller runs the display sheets under Xvfb on purpose.
    if (std::getenv ("TARNWELL_REVIEW_XVFB") == nullptr)
        unsetenv ("DISPLAY");

    int drawn = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        juce::StringArray wanted;

        for (int i = 2; i < argc; ++i)
            wanted.add (argv[i]);

        for (auto& sheet : review::sheets())
        {
            if (! wanted.isEmpty() && ! wanted.contains (sheet.name))
                continue;

            std::printf ("drawing %s\n", sheet.name.toRawUTF8());
            sheet.draw (output);
            ++drawn;
        }
    }

    juce::File (homeText).deleteRecursively();
    std::printf ("%d sheet(s) drawn\n", drawn);
    return 0;
}
