/*
 * Checks that destroying the editor does not block on the preset worker while that worker is held
 * inside a file write. A file-fault hook signals when a write starts and then waits until the test
 * releases it. The theme menu command starts that write, the editor is reset under a watchdog, and
 * only then is the disk released and the preset read back.
 */
#include "EditorTestSupport.h"

#include "presets/PresetFormat.h"
#include "presets/PresetFileWriter.h"
#include "support/HostileContents.h"
#include "platform/FileOperations.h"
#include "platform/MessageBox.h"
#include "presets/PresetOptionWorkerSeam.h"

using editortest::Window;

TEST (ThemeWorkerClose, ClosingTheEditorNeverWaitsOnAWorkerStuckOnTheDisk)
{
    std::vector<juce::String> boxes;
    platform::setMessageBoxForTesting ([&boxes] (const juce::String& title, const juce::String& message) { boxes.push_back (title + "|" + message); });

    Window window;
    statetest::writePreset (window.presets.getChildFile ("Sub/slow" + Globals::PresetExtention),
                            statetest::stateText (statetest::entryXml (Globals::pThemeOpt, "2")));

    // The disk stands still on the first write until the test lets it go, so
    // a close that waited for the worker would never end: the watchdog's time
    // only has to outlast a slow machine's close.
    juce::WaitableEvent diskStuck (true), diskReleased (true);
    // Signals the release on any way out of the test, including a failed ASSERT, so a worker
    // blocked in the hook is never left waiting.
    struct ReleasedAtEnd
    {
        ~ReleasedAtEnd() { event.signal(); }
        juce::WaitableEvent& event;
    } releasedAtEnd { diskReleased };

    platform::setFileFaultForTesting ([&] (platform::FileStep step, const juce::File&) {
        if (step == platform::FileStep::write)
        {
            diskStuck.signal();
            diskReleased.wait();
        }

        return false;
    });

    window->windowMenuHandler (PluginEditor::themeDarkId);
    // Closing only after the worker is inside the write makes the close overlap it.
    ASSERT_TRUE (diskStuck.wait (60000));

    {
        hostile::Watchdog watchdog (120, "closing the editor while the theme worker is stuck");
        window.editor.reset();
    }

    EXPECT_TRUE (PresetOptionWorkerSeam::isBusy (window.processor->presetFileWriter)) << "the worker is left to finish on its own";

    diskReleased.signal();
    EXPECT_TRUE (window.waitForPresetWrites());
    platform::setFileFaultForTesting ({});
    platform::setMessageBoxForTesting ({});

    EXPECT_TRUE (boxes.empty());
    auto xml = statetest::presetXml (window.presets.getChildFile ("Sub/slow" + Globals::PresetExtention));
    ASSERT_NE (xml, nullptr);
    // The preset began with theme option 2 and ends with 1, showing the worker's write finished
    // after the editor was gone.
    EXPECT_EQ (statetest::entryValues (*xml, Globals::pThemeOpt), juce::StringArray ("1"));
}
