#include "ReviewSheet.h"

namespace juce
{
    // The framework's one-message step (its dispatch loop is compiled out when
    // modal loops are off).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace review
{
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
        for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    juce::Image snapshot (juce::Component& component, float scale)
    {
        const auto w = juce::roundToInt ((float) component.getWidth() * scale);
        const auto h = juce::roundToInt ((float) component.getHeight() * scale);
        juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        return image;
    }
}
