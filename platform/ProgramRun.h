#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
    /** The full path of the program called name on PATH, as bytes; empty when
        none of PATH's folders holds one that may be run. */
    std::string findProgramOnPath (const std::string& name);

    /** One run of another program whose standard output is all we want of it.
        The arguments and the output are bytes, passed and kept as they stand:
        no shell, and none of the framework's string code, which would take
        them for text. The program runs in a process group of its own, its
        input from /dev/null, while a thread of ours reads its output. */
    class ProgramRun
    {
    public:
        /** exitCode is the program's exit code, or -1 when it was ended by a
            signal or its output was larger than anything we read. */
        using Finished = std::function<void (int exitCode, const std::string& output)>;

        /** Starts program (a path, as findProgramOnPath gives) with arguments
            (the first one the program's own name) and extra environment
            variables ("NAME=value") on top of ours. finished comes once, on the
            message thread, after the program has ended and been waited for,
            unless the run is deleted before. Null when it could not start. */
        static std::unique_ptr<ProgramRun> start (const std::string& program, const std::vector<std::string>& arguments,
                                                  const std::vector<std::string>& extraEnvironment, Finished finished);

        /** Ends the program and everything it started in its group, and waits
            for it: nothing is left running and no process is left unreaped. */
        ~ProgramRun();

        /** The program's process id (tests look for it). */
        int processId() const;

        struct State;

    private:
        explicit ProgramRun (std::shared_ptr<State>);

        std::shared_ptr<State> state;

        ProgramRun (const ProgramRun&) = delete;
        ProgramRun& operator= (const ProgramRun&) = delete;
    };
}
