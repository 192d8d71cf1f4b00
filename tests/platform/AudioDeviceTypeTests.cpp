#include <gtest/gtest.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <stdlib.h>

// The Standalone's device manager is built from the same framework code as this
// test: it offers JACK beside ALSA, and a JACK type without a server offers no
// device, so the device manager goes on to ALSA.
TEST (AudioDeviceTypes, JackIsOfferedBesideAlsaAndOffersNothingWithoutAServer)
{
    const auto server = "tarnwell-none-" + juce::String (juce::Random().nextInt64());
    ::setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);

    juce::AudioDeviceManager manager;
    juce::StringArray names;
    juce::AudioIODeviceType* jack = nullptr;

    for (auto* type : manager.getAvailableDeviceTypes())
    {
        names.add (type->getTypeName());

        if (type->getTypeName() == "JACK")
            jack = type;
    }

    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (", ");
    ASSERT_NE (jack, nullptr) << names.joinIntoString (", ");

    jack->scanForDevices();
    EXPECT_TRUE (jack->getDeviceNames (false).isEmpty());
    EXPECT_TRUE (jack->getDeviceNames (true).isEmpty());

    ::unsetenv ("JACK_DEFAULT_SERVER");
    ::unsetenv ("JACK_NO_START_SERVER");
}
