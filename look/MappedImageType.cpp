/*
 * Gives JUCE images whose pixel buffers are platform::MappedMemory blocks laid out with
 * software-image strides, and falls back to ordinary images when an image is small or the mapping
 * fails. create() makes the mapped pixel data, image() chooses between heap and mapping, and
 * isMapped() tells the two apart by type id.
 */
#include "look/MappedImageType.h"

#include "platform/MappedMemory.h"

#include <cstring>

namespace
{
    constexpr int mappedTypeId = 0x4d617070;

    int pixelStrideOf (juce::Image::PixelFormat format)
    {
        return format == juce::Image::RGB ? 3 : (format == juce::Image::ARGB ? 4 : 1);
    }

    int lineStrideOf (juce::Image::PixelFormat format, int width)
    {
        // Rows are padded to a multiple of four bytes: an RGB image 5 pixels wide has 15 bytes of
        // pixels and a stride of 16.
        return (pixelStrideOf (format) * juce::jmax (1, width) + 3) & ~3;
    }

    size_t bytesOf (juce::Image::PixelFormat format, int width, int height)
    {
        // Widths and heights below one count as one, so no buffer is zero bytes.
        return (size_t) lineStrideOf (format, width) * (size_t) juce::jmax (1, height);
    }

    // Laid out as the framework's own software images are, so its renderer
    // and every pixel copy treat the two alike.
    class MappedPixelData : public juce::ImagePixelData
    {
    public:
        MappedPixelData (juce::Image::PixelFormat format, int w, int h, platform::MappedMemory memory)
            : juce::ImagePixelData (format, w, h),
              pixels (std::move (memory)),
              pixelStride (pixelStrideOf (format)),
              lineStride (lineStrideOf (format, w))
        {
        }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            // Drawing through the renderer writes the pixels, so listeners are told as a writable
            // BitmapData would tell them.
            sendDataChangeMessage();
            return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
        }

        void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
        {
            const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
            bitmap.data = static_cast<juce::uint8*> (pixels.data()) + offset;
            // The size runs from the requested pixel to the end of the whole buffer, not only to
            // the end of the requested area.
            bitmap.size = (size_t) height * (size_t) lineStride - offset;
            bitmap.pixelFormat = pixelFormat;
            bitmap.lineStride = lineStride;
            bitmap.pixelStride = pixelStride;

            if (mode != juce::Image::BitmapData::readOnly)
                sendDataChangeMessage();
        }

        juce::ImagePixelData::Ptr clone() override
        {
            auto copy = MappedImageType().create (pixelFormat, width, height, false);
            juce::Image image (copy);
            const juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
            // Every row is copied in one block, padding included, because the new image has the
            // same format, size and strides.
            std::memcpy (to.data, pixels.data(), (size_t) lineStride * (size_t) height);
            return copy;
        }

        std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<MappedImageType>(); }

    private:
        platform::MappedMemory pixels;
        const int pixelStride, lineStride;
    };
}

juce::ImagePixelData::Ptr MappedImageType::create (juce::Image::PixelFormat format, int width, int height, bool shouldClearImage) const
{
    // Fresh mapped pages read as zero: a cleared image costs no writes.
    platform::MappedMemory memory (bytesOf (format, width, height), pages);

    // When the system refuses the mapping, a software image takes its place with the same clearing
    // request.
    if (memory.data() == nullptr)
        return juce::SoftwareImageType().create (format, width, height, shouldClearImage);

    return *new MappedPixelData (format, width, height, std::move (memory));
}

int MappedImageType::getTypeID() const
{
    return mappedTypeId;
}

juce::Image MappedImageType::image (juce::Image::PixelFormat format, int width, int height, bool shouldClearImage, Pages pages)
{
    // At least a pixel each way, as the framework's own images.
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);

    // A 200 x 150 ARGB image needs 800 x 150 = 120000 bytes, under 131072, and takes the heap; at
    // 220 x 150 it needs 132000 bytes and is mapped.
    if (bytesOf (format, width, height) < smallestMapped)
        return juce::Image (format, width, height, shouldClearImage);

    return juce::Image (MappedImageType (pages).create (format, width, height, shouldClearImage));
}

bool MappedImageType::isMapped (const juce::Image& image)
{
    auto* data = image.getPixelData();
    return data != nullptr && data->createType()->getTypeID() == mappedTypeId;
}
