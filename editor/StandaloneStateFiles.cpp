/*
 * Saves the running plug-in's state to a file the user picks, and loads it back, each through a
 * file dialog whose callback does the work; the last picked path is remembered in the settings.
 */
#include "editor/StandaloneStateFiles.h"

#include "platform/FileOperations.h"
#include "platform/MessageBox.h"
#include "platform/UntrustedFile.h"
#include "platform/UserDocuments.h"
#include "presets/StateEnvelope.h"

namespace
{
    const juce::String lastStateFileKey { "lastStateFile" };
}

StandaloneStateFiles::StandaloneStateFiles (std::function<juce::AudioProcessor*()> processorNow, juce::PropertySet* settingsFile)
    : processor (std::move (processorNow)),
      settings (settingsFile)
{
}

juce::File StandaloneStateFiles::lastFile() const
{
    // With no settings, or a stored path that is not absolute, the dialog starts in the user's
    // documents folder.
    const auto last = settings != nullptr ? settings->getValue (lastStateFileKey) : juce::String();

    if (juce::File::isAbsolutePath (last))
        return juce::File (last);

    return platform::userDocumentsFolder();
}

void StandaloneStateFiles::remember (const juce::File& chosen)
{
    if (settings != nullptr)
        settings->setValue (lastStateFileKey, chosen.getFullPathName());
}

void StandaloneStateFiles::askUserToSaveState()
{
    platform::chooseFileToSave (dialog, TRANS ("Save current state"), lastFile(), "*", [this] (const juce::File& chosen) {
        // The plug-in is fetched when the callback runs, since the running one may have been
        // replaced meanwhile; an empty path means no file was picked.
        auto* plugin = processor();

        if (chosen.getFullPathName().isEmpty() || plugin == nullptr)
            return;

        // Remembered before writing, so the next dialog opens there even if the write fails.
        remember (chosen);
        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        if (! platform::writeFileSafely (chosen, state, true))
            platform::showMessageBox (TRANS ("Error whilst saving"), TRANS ("Couldn't write to the specified file!"));
    });
}

void StandaloneStateFiles::askUserToLoadState()
{
    platform::chooseFileToOpen (dialog, TRANS ("Load a saved state"), lastFile(), "*", [this] (const juce::File& chosen) {
        auto* plugin = processor();

        if (chosen.getFullPathName().isEmpty() || plugin == nullptr)
            return;

        remember (chosen);
        juce::MemoryBlock state;

        // Read as any file from outside is: a FIFO or device under the name
        // is refused at once instead of blocking the application.
        if (platform::readUntrustedFile (chosen, (juce::int64) StateEnvelope::maxBytes, state))
            plugin->setStateInformation (state.getData(), (int) state.getSize());
        else
            platform::showMessageBox (TRANS ("Error whilst loading"), TRANS ("Couldn't read from the specified file!"));
    });
}
