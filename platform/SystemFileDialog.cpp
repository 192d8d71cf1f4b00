/*
 * Opens a file dialog by running kdialog or zenity as a program of its own through ProgramRun, and
 * reads the chosen path back from its standard output. open picks the program, builds its
 * arguments and extra environment from the title, start place and pattern, and starts the run. The
 * run's callback turns the exit code and output into a file through fileOfAnswer. Each
 * SystemFileDialog owns its ProgramRun, so deleting the dialog ends the program, and the callback
 * then does not come.
 */
#include "platform/SystemFileDialog.h"

#include "platform/DiskNames.h"
#include "platform/UntrustedFile.h"
#include "platform/UserFolders.h"
#include "platform/ProgramRun.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace platform
{
    namespace
    {
        // The window the dialog should come up over, as the system's
        // dialogs are told it.
        juce::uint64 activeWindowId()
        {
            // A window handle is passed on as a plain integer; 0 stands for no active window, and
            // open then attaches nothing.
            if (auto* top = juce::TopLevelWindow::getActiveTopLevelWindow())
                return (juce::uint64) (juce::pointer_sized_uint) top->getWindowHandle();

            return 0;
        }

        std::string lastPartBytesOf (const juce::File& file)
        {
            const auto bytes = pathBytesOf (file);
            // When there is no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path
            // is kept; "/a/b.txt" gives "b.txt".
            return bytes.substr (bytes.rfind ('/') + 1);
        }

        // Where the dialog opens, by the path's exact bytes: a folder to look
        // into (the trailing slash says so), or a file to suggest.
        std::string startPlace (const juce::File& start)
        {
            // An empty start opens the home folder.
            if (start.getFullPathName().isEmpty())
                return pathBytesOf (homeFolder()) + "/";

            if (isFolder (start))
                return pathBytesOf (start) + "/";

            // A file whose folder exists is suggested as it is; otherwise only its name is kept
            // under home, so "/gone/x.png" with /gone missing becomes "<home>/x.png".
            if (isFolder (start.getParentDirectory()))
                return pathBytesOf (start);

            return pathBytesOf (homeFolder()) + "/" + lastPartBytesOf (start);
        }

        bool isKdeSession()
        {
            const char* value = std::getenv ("KDE_FULL_SESSION");
            // The value is compared without regard to case, so "TRUE" also counts.
            return value != nullptr && juce::String (value).equalsIgnoreCase ("true");
        }
    }

    std::unique_ptr<FileDialog> SystemFileDialog::open (Purpose purpose, const juce::String& title, const juce::File& start,
                                                        const juce::String& pattern, SaveDialogCallback onChosen)
    {
        // kdialog in a KDE session or where zenity is missing, as the system's
        // own programs are usually picked.
        const auto kdialog = findProgramOnPath ("kdialog");
        // zenity is looked for only when kdialog is missing or the session is not KDE, so kdialog
        // wins only inside a KDE session or when zenity is absent.
        const auto zenity = kdialog.empty() || ! isKdeSession() ? findProgramOnPath ("zenity") : std::string();
        const bool useKdialog = ! kdialog.empty() && zenity.empty();

        if (kdialog.empty() && zenity.empty())
            return {};

        const bool saving = purpose == Purpose::save;
        std::vector<std::string> arguments, environment;
        const auto windowId = activeWindowId();

        if (useKdialog)
        {
            arguments = { "kdialog", "--title=" + title.toStdString() };

            if (windowId != 0)
                arguments.insert (arguments.end(), { "--attach", std::to_string (windowId) });

            // kdialog takes its filter as the pattern in parentheses.
            arguments.insert (arguments.end(), { saving ? "--getsavefilename" : "--getopenfilename", startPlace (start), "(" + pattern.toStdString() + ")" });
        }
        else
        {
            arguments = { "zenity", "--file-selection" };

            if (saving)
                arguments.insert (arguments.end(), { "--save", "--confirm-overwrite" });

            arguments.push_back ("--title=" + title.toStdString());

            // Patterns that match everything are left out, so zenity lists all files.
            if (pattern.isNotEmpty() && pattern != "*" && pattern != "*.*")
                arguments.push_back ("--file-filter=" + pattern.toStdString());

            arguments.push_back ("--filename=" + startPlace (start));

            // zenity learns its parent window from the WINDOWID variable, not from an argument.
            if (windowId != 0)
                environment.push_back ("WINDOWID=" + std::to_string (windowId));
        }

        auto run = ProgramRun::start (useKdialog ? kdialog : zenity, arguments, environment,
                                      [onChosen = std::move (onChosen)] (int exitCode, const std::string& output) {
                                          if (onChosen)
                                              onChosen (exitCode == 0 ? fileOfAnswer (output) : juce::File());
                                      });

        // A program that cannot even start is a dialog the user never saw.
        if (run == nullptr)
            return {};

        return std::unique_ptr<FileDialog> (new SystemFileDialog (std::move (run)));
    }

    juce::File SystemFileDialog::fileOfAnswer (const std::string& output)
    {
        auto line = output;

        // Only one trailing newline is dropped; a further newline, a NUL byte or a relative path
        // rejects the answer.
        if (! line.empty() && line.back() == '\n')
            line.pop_back();

        if (line.empty() || line[0] != '/' || line.find ('\n') != std::string::npos || line.find ('\0') != std::string::npos)
            return {};

        return juce::File (textOfDiskBytes (line));
    }

    SystemFileDialog::SystemFileDialog (std::unique_ptr<ProgramRun> r)
        : run (std::move (r))
    {
    }

    SystemFileDialog::~SystemFileDialog() = default;

    int SystemFileDialog::processId() const
    {
        return run != nullptr ? run->processId() : -1;
    }
}
