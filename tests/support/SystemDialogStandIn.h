#pragma once

#include "support/BrowserTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <vector>

namespace testenv
{
    /** A stand-in for the system's dialog program (zenity or kdialog), the only
        program on PATH while it lives. It records its arguments, then answers
        as told: prints the answer's bytes and exits with its code, crashes, or
        waits until it is killed. Under any other name than a dialog program's,
        no dialog program is on PATH. */
    struct SystemDialogStandIn
    {
        explicit SystemDialogStandIn (const char* program = "zenity")
            : folder (browsertest::freshFolder ("system-dialog"))
        {
            const auto script = folder.getChildFile (program);
            script.replaceWithText ("#!/bin/sh\n"
                                    "dir=\"${0%/*}\"\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/args\"\n"
                                    "case \"$(/bin/cat \"$dir/mode\")\" in\n"
                                    "  wait) echo $$ > \"$dir/pid.new\"; /bin/mv \"$dir/pid.new\" \"$dir/pid\"; exec /bin/sleep 600 ;;\n"
                                    "  crash) kill -SEGV $$ ;;\n"
                                    "esac\n"
                                    "/bin/cat \"$dir/answer\"\n"
                                    "exit \"$(/bin/cat \"$dir/exit\")\"\n",
                                    false, false, "\n");
            script.setExecutePermission (true);
            answer ("", 1);

            if (const char* path = std::getenv ("PATH"))
                oldPath = path;

            ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~SystemDialogStandIn() { ::setenv ("PATH", oldPath.c_str(), 1); }

        void answer (const std::string& output, int exitCode = 0)
        {
            write ("mode", "answer");
            write ("answer", output);
            write ("exit", std::to_string (exitCode));
        }

        void behave (const char* mode) { write ("mode", mode); }

        /** What the program was last run with, one argument a line, as bytes. */
        std::vector<std::string> arguments() const
        {
            std::vector<std::string> result;
            std::istringstream lines (read ("args"));

            for (std::string line; std::getline (lines, line);)
                result.push_back (line);

            return result;
        }

        /** The waiting program's process id; 0 until it has started. */
        int waitingProcess() const { return std::atoi (read ("pid").c_str()); }

        static bool isGone (int pid) { return ::kill (pid, 0) != 0 && errno == ESRCH; }

        juce::File folder;
        std::string oldPath;

    private:
        void write (const char* name, const std::string& bytes) const
        {
            std::ofstream (folder.getChildFile (name).getFullPathName().toStdString(), std::ios::binary | std::ios::trunc) << bytes;
        }

        std::string read (const char* name) const
        {
            std::ifstream in (folder.getChildFile (name).getFullPathName().toStdString(), std::ios::binary);
            return std::string (std::istreambuf_iterator<char> (in), {});
        }

        SystemDialogStandIn (const SystemDialogStandIn&) = delete;
        SystemDialogStandIn& operator= (const SystemDialogStandIn&) = delete;
    };
}
