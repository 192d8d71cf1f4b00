/*
 * Finds the product through one JUCE plug-in format and picks which bundle on disk the tests load,
 * with an environment variable able to replace the built one.
 */
#include "ProductBundle.h"

namespace hosttest
{
    ProductBundle findProduct (const juce::String& formatName, const juce::File& bundle)
    {
        ProductBundle product;

        if (formatName == "LV2")
        {
            product.format = std::make_unique<juce::LV2PluginFormat>();
            // The LV2 host must first be told the folder holding the bundle, searched recursively;
            // findAllTypesForFile then takes the plug-in's URI instead of a path.
            product.format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true);
            product.format->findAllTypesForFile (product.descriptions, TARNWELL_LV2_URI);
        }
        else
        {
            product.format = std::make_unique<juce::VST3PluginFormat>();
            product.format->findAllTypesForFile (product.descriptions, bundle.getFullPathName());
        }

        return product;
    }

    juce::File bundleUnderTest (const juce::String& formatName, const char* built)
    {
        // For "lv2" the variable is TARNWELL_HOST_LV2_BUNDLE; an empty value counts as unset.
        const auto chosen = juce::SystemStats::getEnvironmentVariable ("TARNWELL_HOST_" + formatName.toUpperCase() + "_BUNDLE", {});
        return juce::File (chosen.isNotEmpty() ? chosen : juce::String (built));
    }
}
