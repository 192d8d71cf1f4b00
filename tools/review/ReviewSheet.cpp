#include "ReviewSheet.h"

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
