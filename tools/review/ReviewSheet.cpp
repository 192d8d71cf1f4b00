/*
 * Support for the review sheets. The registry is filled by static Registration objects before main
 * runs, and main walks it to call each sheet's draw function. Each draw function uses these
 * helpers: writePng for every picture, runPostedCalls and pump to step the message loop, snapshot
 * and photographDesktop to paint off-screen or from the desktop, and EditorBackdrop,
 * writePresetFixture and MessageBoxesToStderr to set up the scene.
 */
#include "ReviewSheet.h"

#include "platform/MessageBox.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

namespace juce
{
    // The framework's one-message step (its dispatch loop is compiled out when
    // modal loops are off).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace review
{
    // A function-local static is built on first call, so a Registration running during another
    // file's static initialization finds the vector ready, whatever order the files are
    // initialized in.
    std::vector<Sheet>& sheets()
    {
        static std::vector<Sheet> all;
        return all;
    }

    Registration::Registration (const juce::String& name, std::function<void (const juce::File&)> draw)
    {
        sheets().push_back ({ name, std::move (draw) });
    }

    void writePng (const juce::Image& image, const juce::File& folder, const juce::String& fileName)
    {
        // The old file is deleted first because a FileOutputStream opened on an existing file
        // writes at its end, which would append to the old PNG. A failure is only reported, so the
        // sheet goes on drawing.
        folder.createDirectory();
        auto file = folder.getChildFile (fileName);
        file.deleteFile();

        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
    }

    void runPostedCalls()
    {
        // Stops at the first empty queue. The 100000 cap ends the loop if a message keeps posting
        // another one.
        for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    void pump (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        // Sleeps 2 ms whenever the queue is empty, so the wait does not spin the processor.
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    }

    void photographDesktop (const juce::File& folder, const juce::String& fileName)
    {
        auto& desktop = juce::Desktop::getInstance();
        juce::Rectangle<int> area;

        // Takes the union of the screen bounds of the visible windows. With no visible window the
        // area stays empty and the sheet is a 20 x 20 dark square.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->isVisible())
                area = area.isEmpty() ? c->getScreenBounds() : area.getUnion (c->getScreenBounds());

        juce::Image sheet (juce::Image::ARGB, juce::jmax (1, area.getWidth() + 20), juce::jmax (1, area.getHeight() + 20), true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff101010));

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* c = desktop.getComponent (i);

            if (c->isVisible())
                g.drawImageAt (c->createComponentSnapshot (c->getLocalBounds()), c->getScreenX() - area.getX() + 10,
                               c->getScreenY() - area.getY() + 10);
        }

        writePng (sheet, folder, fileName);
    }

    juce::Image snapshot (juce::Component& component, float scale)
    {
        // For example, a 962-wide component at scale 2 gives a 1924-wide image. The jmax keeps a
        // zero-sized component from asking for an empty image.
        const auto w = juce::roundToInt ((float) component.getWidth() * scale);
        const auto h = juce::roundToInt ((float) component.getHeight() * scale);
        juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        return image;
    }

    EditorBackdrop::EditorBackdrop (int backgroundNumber)
    {
        background.setImage (backgroundNumber);
        setSize (962, 411);
    }

    void EditorBackdrop::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::black);
        background.drawFrame (g, 0, getLocalBounds().toFloat());
    }

    void writePresetFixture (const juce::File& presetsFolder, std::initializer_list<const char*> relativePaths)
    {
        // The state comes from one default processor, made and destroyed in its own scope. Every
        // path then receives the same bytes.
        juce::MemoryBlock state;
        {
            PluginProcessor processor;
            processor.getStateInformation (state);
        }

        for (auto* path : relativePaths)
        {
            const auto file = presetsFolder.getChildFile (juce::String (path) + Globals::PresetExtention);
            file.getParentDirectory().createDirectory();
            file.replaceWithData (state.getData(), state.getSize());
        }
    }

    MessageBoxesToStderr::MessageBoxesToStderr()
    {
        platform::setMessageBoxForTesting ([] (const juce::String& title, const juce::String& message) { std::fprintf (stderr, "box: %s: %s\n", title.toRawUTF8(), message.toRawUTF8()); });
    }

    MessageBoxesToStderr::~MessageBoxesToStderr()
    {
        // An empty function ends the redirection once the scope closes.
        platform::setMessageBoxForTesting ({});
    }
}
