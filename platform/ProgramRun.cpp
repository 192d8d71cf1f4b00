/*
 * Starts a program with posix_spawn, collects its standard output on a reader thread, and reports
 * the exit code and the output once on the message thread. start builds the pipes and the argument
 * and environment arrays, then hands a shared State to the reader thread and to the returned
 * owner. The reader reaps the process under a mutex that the owner's destructor also takes to kill
 * the process group. posix_spawn does not search PATH, so the program needs an absolute path such
 * as the one findProgramOnPath returns.
 */
#include "platform/ProgramRun.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform
{
    namespace
    {
        // A path is a few kilobytes at most; anything longer is not an answer.
        constexpr size_t maxOutput = 1 << 16;

        std::string nameOfVariable (const std::string& entry)
        {
            return entry.substr (0, entry.find ('='));
        }
    }

    std::string findProgramOnPath (const std::string& name)
    {
        if (name.empty() || name.find ('/') != std::string::npos)
            return {};

        const char* path = std::getenv ("PATH");
        const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";

        // The loop runs while begin has not passed the end, so the last entry is read too. For
        // PATH=/usr/bin::bin, /usr/bin is tried, and the empty and relative entries are skipped.
        for (size_t begin = 0; begin <= folders.size();)
        {
            auto end = folders.find (':', begin);

            if (end == std::string::npos)
                end = folders.size();

            const auto folder = folders.substr (begin, end - begin);
            begin = end + 1;

            // An empty entry would mean the current folder, which is nobody's
            // choice of where programs come from.
            if (folder.empty() || folder[0] != '/')
                continue;

            const auto candidate = folder + "/" + name;
            struct stat info = {};

            // The first regular, executable file wins; a folder, or a file of that name that
            // cannot be executed, is passed over.
            if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }

        return {};
    }

    // Shared by the owner and the reader thread. The descriptors close when the last of the two
    // lets go.
    struct ProgramRun::State
    {
        pid_t pid = -1;
        int output = -1, wakeRead = -1, wakeWrite = -1;

        std::mutex reaping;
        bool reaped = false;

        // The owner's destructor writes this while the reader thread reads it. alive is read only
        // in the posted callback, on the message thread.
        std::atomic<bool> cancelled { false };
        bool alive = true; // message thread only
        Finished finished;
        std::thread reader;

        ~State()
        {
            for (int fd : { output, wakeRead, wakeWrite })
                if (fd >= 0)
                    ::close (fd);
        }
    };

    namespace
    {
        void readUntilTheEnd (const std::shared_ptr<ProgramRun::State>& state)
        {
            std::string output;
            bool tooLong = false;
            pollfd fds[2] = { { state->output, POLLIN, 0 }, { state->wakeRead, POLLIN, 0 } };

            for (;;)
            {
                if (::poll (fds, 2, -1) < 0)
                {
                    if (errno == EINTR)
                        continue;

                    break;
                }

                // Any event on the wake pipe means the owner is being destroyed, so reading stops
                // even while output is still waiting.
                if (fds[1].revents != 0)
                    break;

                if (fds[0].revents == 0)
                    continue;

                char buffer[4096];
                const auto got = ::read (state->output, buffer, sizeof (buffer));

                if (got < 0 && errno == EINTR)
                    continue;

                if (got <= 0)
                    break;

                // Past the limit, reading goes on so the program does not block on a full pipe,
                // but nothing more is kept and the run reports -1. For example, 65,537 bytes in
                // all is too long.
                if (output.size() + (size_t) got > maxOutput)
                    tooLong = true;
                else
                    output.append (buffer, (size_t) got);
            }

            // Waited for without reaping first, so the process id (and the
            // group's) stays taken until the reaping below, under the lock the
            // owner kills under: a kill can never reach a process that later
            // took the same id.
            siginfo_t info = {};

            while (::waitid (P_PID, (id_t) state->pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR)
            {
            }

            int status = 0;

            {
                const std::lock_guard<std::mutex> lock (state->reaping);

                while (::waitpid (state->pid, &status, 0) < 0 && errno == EINTR)
                {
                }

                state->reaped = true;
            }

            if (state->cancelled)
                return;

            const int exitCode = (WIFEXITED (status) && ! tooLong) ? WEXITSTATUS (status) : -1;

            juce::MessageManager::callAsync ([state, exitCode, output = std::move (output)] {
                // The lambda holds the State, so the State outlives the owner; alive tells whether
                // the owner still existed when the message loop ran this.
                if (! state->alive || ! state->finished)
                    return;

                const auto finished = std::move (state->finished);
                state->finished = nullptr;
                finished (exitCode, output);
            });
        }
    }

    std::unique_ptr<ProgramRun> ProgramRun::start (const std::string& program, const std::vector<std::string>& arguments,
                                                   const std::vector<std::string>& extraEnvironment, Finished finished)
    {
        if (program.empty() || arguments.empty())
            return {};

        auto state = std::make_shared<State>();
        state->finished = std::move (finished);

        int out[2], wake[2];

        // Both pipes close on exec, so the program inherits neither the wake pipe nor the read
        // end. The dup2 action below gives it the write end as its standard output.
        if (::pipe2 (out, O_CLOEXEC) != 0)
            return {};

        state->output = out[0];

        if (::pipe2 (wake, O_CLOEXEC) != 0)
        {
            ::close (out[1]);
            return {};
        }

        state->wakeRead = wake[0];
        state->wakeWrite = wake[1];

        std::vector<char*> argv;

        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));

        argv.push_back (nullptr);

        std::vector<std::string> names;

        for (const auto& entry : extraEnvironment)
            names.push_back (nameOfVariable (entry));

        std::vector<char*> envp;

        // Host variables whose names an extra entry also sets are left out, and the extra entry is
        // appended. So LANG=C in extraEnvironment replaces the host's LANG instead of adding a
        // second one.
        for (auto** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
            if (std::find (names.begin(), names.end(), nameOfVariable (*entry)) == names.end())
                envp.push_back (*entry);

        for (const auto& entry : extraEnvironment)
            envp.push_back (const_cast<char*> (entry.c_str()));

        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

        // A group of its own, so that ending the run ends whatever the program
        // started too; signals as a fresh program has them, whatever the host
        // set for its own process.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t noSignals, defaults;
        sigemptyset (&noSignals);
        sigemptyset (&defaults);

        for (int signal : { SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2 })
            sigaddset (&defaults, signal);

        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // Group 0 makes the child's own id its group id, which the destructor's kill of -pid
        // relies on.
        posix_spawnattr_setpgroup (&attributes, 0);
        posix_spawnattr_setsigmask (&attributes, &noSignals);
        posix_spawnattr_setsigdefault (&attributes, &defaults);

        pid_t pid = -1;
        const int failed = ::posix_spawn (&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());

        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
        ::close (out[1]);

        // The parent's copy of the write end is closed just above on every path. The reader
        // therefore sees the end of the output once the program and everything it started close
        // theirs.
        if (failed != 0)
            return {};

        state->pid = pid;
        state->reader = std::thread ([state] { readUntilTheEnd (state); });
        return std::unique_ptr<ProgramRun> (new ProgramRun (std::move (state)));
    }

    ProgramRun::ProgramRun (std::shared_ptr<State> s)
        : state (std::move (s))
    {
    }

    ProgramRun::~ProgramRun()
    {
        state->alive = false;
        // cancelled is set before the wake byte is written, so a reader that finishes after this
        // posts no callback.
        state->cancelled = true;

        const char wake = 1;
        [[maybe_unused]] const auto written = ::write (state->wakeWrite, &wake, 1);

        {
            // Taken under the same lock the reader reaps under: while the process is not reaped
            // its id still belongs to this program, and once it is reaped no kill is sent.
            const std::lock_guard<std::mutex> lock (state->reaping);

            // The program may have left its group; it is ended by its own id too.
            if (! state->reaped)
            {
                ::kill (-state->pid, SIGKILL);
                ::kill (state->pid, SIGKILL);
            }
        }

        // Waits until the reader has reaped the killed program, so nothing is left running once
        // the owner is gone.
        state->reader.join();
    }

    int ProgramRun::processId() const
    {
        return (int) state->pid;
    }
}
