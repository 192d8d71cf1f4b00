/*
 * Renders review images of the generated artwork as PNG files. render first builds four panel
 * previews, one per theme and layout. Each preview loads each picture's PNG from the input folder
 * and draws a chosen frame where the layout puts that control, and is written at double size and
 * at design size. It then walks the artwork inventory in order, turning each entry into a
 * captioned tile and stacking the tiles down pages, writing a page to page-NN.png when the next
 * tile would not fit. The first file that cannot be opened or written ends the run with false, and
 * files already written stay in place.
 */
#include "ContactSheet.h"

#include "Palette.h"
#include "Typography.h"
#include "resources/ArtworkInventory.h"

namespace
{
    // flush crops each page to the height actually filled, so the written pages are usually
    // shorter than this.
    constexpr int pageWidth = 1800;
    constexpr int pageHeight = 2400;
    constexpr int margin = 20;

    // Any theme value other than dark or bright is named shared.
    juce::String themeName (artwork::Theme t)
    {
        return t == artwork::Theme::dark ? "dark" : t == artwork::Theme::bright ? "bright"
                                                                                : "shared";
    }

    /** One tile: a caption line and the picture, or sampled frames of a strip, scaled down to fit. */
    juce::Image tileFor (const artwork::ImageEntry& item, const juce::Image& image)
    {
        const auto frameHeight = item.frameHeight();
        const auto samples = juce::jmin (item.frames, 12);
        const auto available = pageWidth - 2 * margin;
        // Columns are as many cells (picture width plus a 10 px gap) as fit across the 1760 px
        // content width, capped at the sample count and never fewer than one. Example: width 100
        // with 64 frames gives 12 samples, and 1760 / 110 = 16 would fit, so there are 12 columns
        // in one row.
        const auto columns = juce::jmax (1, juce::jmin (samples, available / juce::jmax (1, item.width + 10)));
        const auto rows = (samples + columns - 1) / columns;
        // The scale never enlarges; it shrinks the grid to fit the width and roughly 900 px of
        // height. Continuing the example: min(1, 1760 / 1320, 900 / 116) = 1, so cells are 110 x
        // 116 and the tile is 24 + 116 + 8 = 148 px high.
        const auto scale = juce::jmin (1.0f, (float) available / (float) (columns * (item.width + 10)),
                                       900.0f / (float) (rows * (frameHeight + 16)));
        const auto cellWidth = juce::roundToInt ((float) item.width * scale) + 10;
        const auto cellHeight = juce::roundToInt ((float) frameHeight * scale) + 16;

        // The tile is always the full content width: a 24 px caption band, the grid of cells, then
        // 8 px below.
        juce::Image tile (juce::Image::RGB, available, 24 + rows * cellHeight + 8, true);
        juce::Graphics g (tile);
        // Dark and bright entries sit on their own theme's panelTop colour and shared entries on a
        // fixed neutral; every ground is then pulled 15% toward grey.
        const auto ground = item.theme == artwork::Theme::bright ? Palette::get (artwork::Theme::bright).panelTop
                            : item.theme == artwork::Theme::dark ? Palette::get (artwork::Theme::dark).panelTop
                                                                 : juce::Colour (0xff5f6369);
        g.fillAll (ground.interpolatedWith (juce::Colours::grey, 0.15f));

        // partnerOf may return null, and only a non-null result adds the cross-reference to the
        // caption.
        const auto* partner = artwork::ArtworkInventory::partnerOf (item);
        auto caption = juce::String::formatted ("%d   %d x %d   %d frame(s) of %d px   ", item.number, item.width, item.height,
                                                item.frames, frameHeight)
                       + themeName (item.theme);

        if (partner != nullptr)
            caption << "   (other theme: " << partner->number << ")";

        if (item.sameAs != 0)
            caption << "   (pixels of " << item.sameAs << ")";

        // The size is checked against this entry's own dimensions even when sameAs redirects to
        // another file's pixels. A file that does not load gives an invalid image and trips the
        // same flag.
        if (! image.isValid() || image.getWidth() != item.width || image.getHeight() != item.height)
            caption << "   MISSING OR WRONG SIZE";

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRect (0, 0, available, 22);
        Typography::drawCentred (g, caption, { (float) available * 0.5f, 11.0f }, Typography::bold (14.0f), juce::Colours::white);

        // Without pixels the tile keeps only its caption band over the ground.
        if (! image.isValid())
            return tile;

        for (int s = 0; s < samples; ++s)
        {
            // Samples are spread evenly and always include the first and last frame. Example: 64
            // frames and 12 samples give round(63 / 11) = 6 for s = 1 and 63 for s = 11. With
            // fewer than 12 frames, each frame appears exactly once.
            const auto frame = samples > 1 ? juce::roundToInt ((float) s * (float) (item.frames - 1) / (float) (samples - 1)) : 0;
            // The 5 px offset and the 10 and 16 px taken off the cell leave gaps around each
            // picture; the bottom 16 px of a cell holds the frame number.
            const auto x = (s % columns) * cellWidth + 5;
            const auto y = 24 + (s / columns) * cellHeight;
            const auto source = image.getClippedImage ({ 0, frame * frameHeight, item.width, frameHeight });
            g.drawImage (source, juce::Rectangle<float> ((float) x, (float) y, (float) cellWidth - 10.0f, (float) cellHeight - 16.0f));

            if (item.frames > 1)
                Typography::drawCentred (g, juce::String (frame), { (float) x + (float) cellWidth * 0.5f - 5.0f, (float) (y + cellHeight - 8) },
                                         Typography::regular (11.0f), juce::Colours::white.withAlpha (0.8f));
        }

        return tile;
    }
}

namespace
{
    /** The panel as the editor would show it at twice its design size, from the
        generated pictures placed where the layout puts their controls. */
    juce::Image panelPreview (const juce::File& pngFolder, artwork::Theme theme, bool compact)
    {
        using P = artwork::Picture;
        // Returns the first inventory entry for the picture in this theme or the shared set,
        // loading the file named by sameAs when set, else by its own number. It yields an empty
        // image and a null entry when no entry matches, and an invalid image with the entry when
        // the file does not load.
        const auto load = [&] (P picture) -> std::pair<juce::Image, const artwork::ImageEntry*> {
            for (auto& s : artwork::ArtworkInventory::all())
                if (s.picture == picture && (s.theme == theme || s.theme == artwork::Theme::shared))
                    return { juce::ImageFileFormat::loadFrom (pngFolder.getChildFile (juce::String::formatted (
                                 artwork::ArtworkInventory::fileNameFormat(), s.sameAs != 0 ? s.sameAs : s.number))),
                             &s };

            return { {}, nullptr };
        };

        // Everything below is in design units of a 962-wide panel, 411 high in full layout and 281
        // in compact. The 2x transform makes the page 1924 px wide and twice the design height.
        const auto designHeight = compact ? 281.0f : 411.0f;
        juce::Image page (juce::Image::RGB, 1924, (int) (designHeight * 2.0f), true);
        juce::Graphics g (page);
        g.addTransform (juce::AffineTransform::scale (2.0f));

        // Draws frame (fraction of the strip) stretched to w x h, or w wide at the frame's aspect when h is 0.
        const auto place = [&] (P picture, float x, float y, float w, float h, float fraction) {
            // A picture with no entry or no loadable file is skipped silently, so a partial set
            // still gives a preview.
            const auto [image, item] = load (picture);

            if (item == nullptr || ! image.isValid())
                return;

            // fraction picks a frame along the strip. For example, 9 frames with 3/9 gives round(8
            // x 0.333) = round(2.67) = 3, while 0 and 1 give the first and last frame.
            const auto frame = juce::roundToInt (fraction * (float) (item->frames - 1));
            const auto fh = item->frameHeight();
            // With h at 0 the height follows the frame's aspect: a 152 x 152 frame placed 76 wide
            // comes out 76 high.
            const auto height = h > 0.0f ? h : w * (float) fh / (float) item->width;
            g.drawImage (image.getClippedImage ({ 0, frame * fh, item->width, fh }), { x, y, w, height });
        };

        // Calls paint in order, so the background comes first, then the dark theme's animation
        // frame, then every control over them.
        place (compact ? P::backgroundCompact : P::backgroundFull, 0.0f, 0.0f, 962.0f, designHeight, 0.0f);

        if (theme == artwork::Theme::dark)
            place (P::animation, 2.5f, 26.5f, 957.0f, 265.0f, 0.3f);

        // Header.
        place (P::bypassSwitch, 3.0f, 2.5f, 30.0f, 19.0f, 0.0f);
        place (P::phaseSwitch, 35.0f, 2.5f, 29.0f, 19.0f, 1.0f);
        place (P::sidechainSwitch, 66.0f, 2.5f, 29.0f, 19.0f, 0.0f);
        place (P::hammerSwitch, 97.0f, 2.5f, 29.0f, 0.0f, 0.5f);
        place (P::hissSwitch, 128.0f, 2.5f, 32.5f, 19.0f, 1.0f);
        place (P::subSwitch, 162.5f, 2.5f, 32.5f, 19.0f, 0.0f);
        place (P::osSwitch, 197.0f, 2.5f, 30.0f, 19.0f, 1.0f);
        place (P::osTypeSwitch, 229.0f, 2.5f, 38.5f, 0.0f, 0.0f);
        place (P::arrowLeft, 364.0f, 3.3f, 15.0f, 18.0f, 0.0f);
        place (P::arrowRight, 583.0f, 3.3f, 15.0f, 18.0f, 0.0f);
        // A plain translucent box fills the space between the two arrows; no generated picture is
        // drawn there.
        g.setColour (juce::Colours::lightgrey.withAlpha ((juce::uint8) 0xe6));
        g.fillRect (juce::Rectangle<float> (381.0f, 3.3f, 200.0f, 18.0f));
        place (P::compareSwitch, 602.5f, 2.5f, 48.0f, 19.0f, 0.0f);
        place (P::compareCopy, 652.5f, 2.5f, 32.0f, 19.0f, 0.0f);
        place (P::limiterModeSwitch, 693.0f, 2.5f, 37.5f, 0.0f, 0.5f);
        place (P::limiterThreshold, 733.0f, 3.5f, 60.0f, 0.0f, 0.3f);
        place (P::limiterRelease, 795.5f, 3.5f, 60.0f, 0.0f, 0.2f);
        place (P::outputGrBar, 858.0f, 3.5f, 52.0f, 17.0f, 0.25f);
        // The theme and layout switches show their first frame for dark and full, and their last
        // for bright and compact.
        place (P::themeSwitch, 933.0f, 27.5f, 25.0f, 25.0f, theme == artwork::Theme::bright ? 1.0f : 0.0f);
        place (P::layoutSwitch, 877.5f, 31.5f, 32.5f, 16.0f, compact ? 1.0f : 0.0f);
        place (P::saveSizeButton, 927.0f, designHeight - 16.0f, 32.5f, 16.0f, 0.0f);

        // Places one meter assembly at (mx, my) in a 241 x 202.5 box. Some parts are set as
        // fractions of the box and others as positions in a 962 x 411 frame scaled down to it. The
        // bar is drawn before the needles and the input needle last, so the input needle lies on
        // top.
        const auto meter = [&] (float mx, float my) {
            const float w = 241.0f, h = 202.5f;
            place (P::meterFaceLevel, mx, my, w, h, 0.0f);
            place (P::trimmedInputBar, mx + 0.17f * w, my + 0.25f * h, 0.66f * w, 0.22f * h, 0.55f);
            place (P::outputNeedle, mx + 0.14f * w, my + 0.2f * h, 0.769f * w, 0.48f * h, 0.45f);
            place (P::inputNeedle, mx + 0.14f * w, my + 0.2f * h, 0.769f * w, 0.48f * h, 0.62f);
            place (P::captionStereo, mx + 180.0f * w / 962.0f, my + 287.0f * h / 411.0f, 600.0f * w / 962.0f, 46.0f * h / 411.0f, 0.0f);
            place (P::inputPeakLeds, mx + 50.0f * w / 962.0f, my + 50.0f * h / 411.0f, 25.0f * w / 962.0f, 200.0f * h / 411.0f, 0.8f);
            place (P::outputPeakLeds, mx + 880.0f * w / 962.0f, my + 50.0f * h / 411.0f, 25.0f * w / 962.0f, 200.0f * h / 411.0f, 0.9f);
            place (P::meterModeSwitch, mx + 102.5f, my + 170.0f, 37.5f, 0.0f, 0.0f);
        };

        // The compact layout places its own controls and the meter further left, then returns
        // before any full-layout control is drawn.
        if (compact)
        {
            place (P::modeLamp, 304.0f, 157.5f, 43.5f, 43.5f, 0.5f);
            place (P::sectionGrRing, 80.0f, 90.0f, 122.5f, 105.0f, 0.4f);
            place (P::threshold, 85.5f, 95.5f, 112.5f, 0.0f, 0.6f);
            place (P::attack, 12.0f, 59.5f, 76.0f, 0.0f, 0.3f);
            place (P::release, 183.0f, 59.5f, 76.0f, 0.0f, 0.5f);
            place (P::psi, 695.5f, 64.0f, 76.0f, 0.0f, 0.2f);
            place (P::ratio, 765.0f, 99.5f, 112.5f, 0.0f, 0.5f);
            place (P::knee, 867.5f, 64.0f, 76.0f, 0.0f, 0.5f);
            place (P::txInCompact, 273.5f, 84.5f, 69.0f, 0.0f, 0.5f);
            place (P::txInCompactDetent, 273.5f, 84.5f, 69.0f, 0.0f, 0.0f);
            place (P::makeupCompact, 273.5f, 190.0f, 69.0f, 0.0f, 0.7f);
            place (P::scHpfCompact, 619.0f, 84.0f, 69.0f, 0.0f, 3.0f / 9.0f);
            place (P::mixCompact, 619.0f, 190.0f, 69.0f, 0.0f, 0.35f);
            meter (361.0f, 60.0f);
            return page;
        }

        place (P::modeLamp, 492.0f, 272.5f, 43.5f, 43.5f, 0.0f);
        place (P::modeLamp, 492.0f, 272.5f, 43.5f, 43.5f, 0.5f);
        place (P::dynamicsLamp, 809.0f, 263.0f, 43.5f, 43.5f, 1.0f);
        place (P::sectionGrRing, 81.0f, 88.5f, 128.0f, 105.0f, 0.4f);
        place (P::threshold, 89.0f, 95.5f, 112.5f, 0.0f, 0.6f);
        place (P::attack, 15.5f, 59.5f, 76.0f, 0.0f, 0.3f);
        place (P::release, 186.5f, 59.5f, 76.0f, 0.0f, 0.5f);
        place (P::psi, 405.0f, 59.5f, 76.0f, 0.0f, 0.2f);
        place (P::ratio, 473.5f, 95.5f, 112.5f, 0.0f, 0.5f);
        place (P::knee, 577.0f, 59.5f, 76.0f, 0.0f, 0.5f);
        place (P::linkLit, 260.0f, 59.0f, 152.0f, 0.0f, 1.0f);
        place (P::overdrive, 289.0f, 144.5f, 95.0f, 0.0f, 0.4f);
        place (P::txIn, 55.0f, 310.0f, 69.0f, 0.0f, 0.5f);
        place (P::txInDetent, 55.0f, 310.0f, 69.0f, 0.0f, 0.0f);
        place (P::bias, 164.0f, 310.0f, 69.0f, 0.0f, 0.3f);
        place (P::makeup, 442.0f, 310.0f, 69.0f, 0.0f, 0.7f);
        place (P::mix, 553.5f, 310.0f, 69.0f, 0.0f, 1.0f);
        place (P::mixDetent, 553.5f, 310.0f, 69.0f, 0.0f, 0.0f);
        place (P::out, 619.5f - 10.35f, 294.5f - 10.35f, 20.7f, 0.0f, 0.5f);
        place (P::dynamics, 682.5f, 270.0f, 241.5f, 0.0f, 0.6f);
        place (P::scHpf, 260.0f, 260.5f, 152.0f, 0.0f, 3.0f / 9.0f);
        // stepSwitch and feelSwitch each appear twice, at different positions and frames.
        place (P::stepSwitch, 132.1f, 227.8f, 24.0f, 22.0f, 1.0f);
        place (P::stepSwitch, 304.6f, 53.8f, 24.0f, 22.0f, 0.0f);
        place (P::feelSwitch, 511.0f, 227.5f, 37.5f, 22.0f, 1.0f);
        place (P::feelSwitch, 337.5f, 298.0f, 37.5f, 22.0f, 0.0f);
        place (P::soulSwitch, 321.5f, 340.0f, 55.5f, 33.0f, 1.0f);
        place (P::lookAheadSwitch, 321.5f, 366.5f, 55.5f, 33.0f, 0.0f);
        meter (681.0f, 55.0f);
        return page;
    }
}

bool ContactSheet::render (const juce::File& pngFolder, const juce::File& outputFolder)
{
    // Nothing is written unless the output folder can be created.
    if (! outputFolder.createDirectory())
        return false;

    // The four previews are dark and bright, each in full and compact layout, named like
    // panel-dark-compact.png.
    for (auto theme : { artwork::Theme::dark, artwork::Theme::bright })
    {
        for (auto compact : { false, true })
        {
            const auto file = outputFolder.getChildFile (juce::String ("panel-") + (theme == artwork::Theme::dark ? "dark" : "bright")
                                                         + (compact ? "-compact.png" : "-full.png"));
            // juce::FileOutputStream appends to an existing file, so the old file is deleted
            // first; otherwise a rerun would write after the previous data.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;

            const auto preview = panelPreview (pngFolder, theme, compact);

            if (! out.openedOk() || ! png.writeImageToStream (preview, out))
                return false;

            // The same at the design size, where the text must stay legible.
            const auto small = preview.rescaled (preview.getWidth() / 2, preview.getHeight() / 2, juce::Graphics::highResamplingQuality);
            // The half-size copy goes beside it with -1x added, for example
            // panel-dark-full-1x.png.
            const auto smallFile = file.getSiblingFile (file.getFileNameWithoutExtension() + "-1x.png");
            smallFile.deleteFile();
            juce::FileOutputStream smallOut (smallFile);

            if (! smallOut.openedOk() || ! png.writeImageToStream (small, smallOut))
                return false;
        }
    }

    // y is the next free row on the current page, and pageNumber counts the pages written so far
    // for the page-NN names.
    int pageNumber = 0, y = margin;
    juce::Image page;

    // Writes the open page cropped to the filled height y and then closes it. It returns true
    // without writing when no page is open, so an empty inventory produces no page file.
    const auto flush = [&] {
        if (! page.isValid())
            return true;

        const auto file = outputFolder.getChildFile (juce::String::formatted ("page-%02d.png", ++pageNumber));
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        const auto ok = out.openedOk() && png.writeImageToStream (page.getClippedImage ({ 0, 0, pageWidth, y }), out);
        page = {};
        return ok;
    };

    // Tiles are placed in inventory order. Each tile is built from the file its entry reuses
    // through sameAs, otherwise from its own number.
    for (auto& item : artwork::ArtworkInventory::all())
    {
        const auto image = juce::ImageFileFormat::loadFrom (pngFolder.getChildFile (juce::String::formatted (
            artwork::ArtworkInventory::fileNameFormat(),
            item.sameAs != 0 ? item.sameAs : item.number)));
        const auto tile = tileFor (item, image);

        // The page is flushed only when one is open and this tile plus the bottom margin would
        // pass the page height. A tile is therefore always placed, at worst as the first tile on a
        // fresh page.
        if (page.isValid() && y + tile.getHeight() + margin > pageHeight)
            if (! flush())
                return false;

        if (! page.isValid())
        {
            page = juce::Image (juce::Image::RGB, pageWidth, pageHeight, true);
            juce::Graphics (page).fillAll (juce::Colour (0xff303236));
            y = margin;
        }

        juce::Graphics (page).drawImageAt (tile, margin, y);
        y += tile.getHeight() + margin;
    }

    // Writes the last, partly filled page.
    return flush();
}
