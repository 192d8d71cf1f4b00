#pragma once

#include "MessagePump.h"
#include "TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdlib.h>

namespace testenv
{
    /** A second process of the test binary, in the same home folder, that runs
        one disabled test standing for another user of the same files. The test
        reads what to do from peerRoleVariable. */
    struct PeerProcess
    {
        static constexpr const char* peerRoleVariable = "TARNWELL_PEER_ROLE";

        /** The role a peer was started with; empty in an ordinary test run. */
        static juce::String role()
        {
            const char* value = std::getenv (peerRoleVariable);
            return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
        }

        bool start (const juce::String& testName, const juce::String& roleText)
        {
            setenv (sharedHomeVariable, temporaryHome().c_str(), 1);
            setenv (peerRoleVariable, roleText.toRawUTF8(), 1);

            const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
            const bool started = process.start (juce::StringArray { self.getFullPathName(), "--gtest_also_run_disabled_tests",
                                                                    "--gtest_filter=" + testName },
                                                juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

            unsetenv (sharedHomeVariable);
            unsetenv (peerRoleVariable);
            return started;
        }

        /** Delivers this process's messages and timers while the peer runs;
            true when it ended, and ended well, within the time. */
        bool finishedWell (int timeoutMs = 60000)
        {
            const bool ended = testpump::until ([this] { return ! process.isRunning(); }, timeoutMs);
            output = process.readAllProcessOutput();
            return ended && process.getExitCode() == 0;
        }

        juce::ChildProcess process;
        juce::String output;
    };
}
