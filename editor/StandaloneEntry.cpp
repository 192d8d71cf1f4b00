#include "editor/StandaloneWindow.h"
#include "platform/Locations.h"
#include "presets/StandaloneSettings.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

// The Standalone application, compiled into the Standalone alone. It is the
// framework's own application in all but its settings and its state files:
// the framework would read the settings file itself (through a reader that
// hangs or crashes on some files), so the file is handed over only once it
// has been made safe, and a file that could not be is never handed over at
// all; state files are picked in our own file dialogs (StandaloneWindow).

namespace
{
    class StandaloneApplication : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            juce::PropertiesFile::Options options;
            options.applicationName = getApplicationName();
            options.filenameSuffix = ".settings";
            options.folderName = "~/.config";
            settings = StandaloneSettings::open (platform::standaloneSettingsFile(), options);

            const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
            window = std::make_unique<StandaloneWindow> (getApplicationName(), background, settings.get());
            window->setVisible (true);
        }

        void shutdown() override
        {
            window = nullptr;
            settings->saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            if (window != nullptr)
                window->pluginHolder->savePluginState();

            // A box still open gets the chance to close first.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, [] {
                    if (auto* application = juce::JUCEApplicationBase::getInstance())
                        application->systemRequestedQuit();
                });
            }
            else
            {
                quit();
            }
        }

    private:
        std::unique_ptr<juce::PropertiesFile> settings;
        std::unique_ptr<StandaloneWindow> window;
    };
}

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApplication();
}

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
