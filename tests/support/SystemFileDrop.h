#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testenv
{
    /** Files dragged from a file manager and dropped on a window: a second X
        client offers their paths as a text/uri-list (every byte outside a
        URI's unreserved characters escaped, as file managers send it) over
        the X drag-and-drop protocol, enters a window, moves once to a point
        of the screen and drops. The framework's own peer takes it from there. */
    class SystemFileDrop
    {
    public:
        SystemFileDrop (void* targetWindow, int screenX, int screenY, std::vector<std::string> pathBytes);
        ~SystemFileDrop();

        /** Serves the source's side of the exchange; call it while the
            framework's messages are pumped. True once the target has said the
            drop is over. */
        bool step();

        /** The list as it went out. */
        static std::string uriListOf (const std::vector<std::string>& pathBytes);

    private:
        struct Source;
        std::unique_ptr<Source> source;
    };
}
