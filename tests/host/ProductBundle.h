#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>

namespace hosttest
{
    /** The built product as one plug-in format finds it. */
    struct ProductBundle
    {
        std::unique_ptr<juce::AudioPluginFormat> format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
    };

    /** Scans for the product by its own identity, so that other plug-ins on
        the machine never stand in for it: the VST3 by its bundle, the LV2 by
        its URI once the bundle's folder is known to the host (an LV2 host also
        loads every plug-in installed in the system's folders). */
    ProductBundle findProduct (const juce::String& formatName, const juce::File& bundle);

    /** The bundle a format's tests load: the one the build made, unless
        TARNWELL_HOST_VST3_BUNDLE or TARNWELL_HOST_LV2_BUNDLE names another (the
        package test points them at the bundles its package installs). */
    juce::File bundleUnderTest (const juce::String& formatName, const char* built);

    /** A format under test and the built bundle it loads; named by the format in test output. */
    struct Format
    {
        const char* name;
        const char* bundle;
    };

    inline std::ostream& operator<< (std::ostream& os, const Format& f) { return os << f.name; }
}
