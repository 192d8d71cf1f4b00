// The framework's X declarations, which it shows only to who asks.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "SystemFileDrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cctype>
#include <cstring>

namespace testenv
{
    // Holds the drag source's own X connection and the state of the exchange; step() is the only
    // place the Stage moves forward.
    struct SystemFileDrop::Source
    {
        enum class Stage
        {
            entered, // waiting for the list to be asked for and a status
            moved, // moved once with the list known: waiting for a status
            dropped, // waiting for the end
            finished
        };

        juce::X11Symbols& x = *juce::X11Symbols::getInstance();
        ::Display* display = nullptr;
        ::Window window = 0, target = 0;
        int screenX = 0, screenY = 0;
        std::string list;
        Stage stage = Stage::entered;
        // served turns true once a uri-list request has been answered. statusSeen turns true on
        // each XdndStatus and is cleared before each position message, so only a status that
        // follows that message counts.
        bool served = false, statusSeen = false;

        ::Atom atom (const char* name) { return x.xInternAtom (display, name, False); }

        // Builds a 32-bit client message for the target, with the source window in the first slot
        // and the four given values after it. The flush sends it at once instead of leaving it in
        // the output buffer.
        void send (const char* type, long l1, long l2, long l3, long l4)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.display = display;
            event.xclient.window = target;
            event.xclient.message_type = atom (type);
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) window;
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            event.xclient.data.l[3] = l3;
            event.xclient.data.l[4] = l4;
            // With no event mask, the event goes to the client that created the target window.
            x.xSendEvent (display, target, False, NoEventMask, &event);
            x.xFlush (display);
        }

        void sendPosition()
        {
            // Cleared first, so a status that answers an earlier message cannot trigger the drop.
            statusSeen = false;
            // x goes in the high 16 bits and y in the low 16. For example, the point (100, 40)
            // gives (100 << 16) | 40 = 6553640. Copy is the action proposed.
            send ("XdndPosition", 0, ((long) screenX << 16) | (long) screenY, CurrentTime, (long) atom ("XdndActionCopy"));
        }

        // Only a request for text/uri-list gets data. Any other target is refused with property
        // None, so the requestor still gets a reply.
        void serve (const XSelectionRequestEvent& request)
        {
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = display;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;

            if (request.target == atom ("text/uri-list"))
            {
                // Format 8 with the byte count as the element count puts the list onto the
                // requestor's property exactly as built.
                x.xChangeProperty (display, request.requestor, request.property, request.target, 8, PropModeReplace,
                                   reinterpret_cast<const unsigned char*> (list.data()), (int) list.size());
                reply.xselection.property = request.property;
                served = true;
            }

            x.xSendEvent (display, request.requestor, False, NoEventMask, &reply);
            x.xFlush (display);
        }
    };

    std::string SystemFileDrop::uriListOf (const std::vector<std::string>& pathBytes)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string list;

        for (const auto& path : pathBytes)
        {
            list += "file://";

            for (const auto c : path)
            {
                // Casting to unsigned char stops bytes above 127 from reaching isalnum as negative
                // values, and keeps the shifts below in the range 0 to 255.
                const auto byte = (unsigned char) c;

                if (std::isalnum (byte) || std::strchr ("-._~/", byte) != nullptr)
                {
                    list += c;
                }
                else
                {
                    list += '%';
                    // The high nibble comes first, then the low one. For byte 233: 233 >> 4 = 14
                    // gives 'E', and 233 & 15 = 9 gives '9'.
                    list += hex[byte >> 4];
                    list += hex[byte & 15];
                }
            }

            list += "\r\n";
        }

        return list;
    }

    SystemFileDrop::SystemFileDrop (void* targetWindow, int screenX, int screenY, std::vector<std::string> pathBytes)
        : source (std::make_unique<Source>())
    {
        auto& s = *source;
        // The source opens a connection of its own, so it is a separate X client. If the
        // connection fails, display stays null: step() then returns true at once and the
        // destructor does nothing.
        s.display = s.x.xOpenDisplay (nullptr);

        if (s.display == nullptr)
            return;

        // The native handle carries the X window id inside a pointer.
        s.target = (::Window) (juce::pointer_sized_uint) targetWindow;
        s.screenX = screenX;
        s.screenY = screenY;
        s.list = uriListOf (pathBytes);

        XSetWindowAttributes attributes {};
        // A 1x1 input-only window under the root. It is never mapped and serves only to own the
        // selection and identify the source.
        s.window = s.x.xCreateWindow (s.display, s.x.xDefaultRootWindow (s.display), 0, 0, 1, 1, 0, CopyFromParent,
                                      InputOnly, nullptr, 0, &attributes);

        // The framework speaks the protocol's version 3, and asks for the list
        // with the enter message's first type (a small number) as the time:
        // the selection must be ours since then.
        s.x.xSetSelectionOwner (s.display, s.atom ("XdndSelection"), s.window, 1);
        // 3L << 24 puts version 3 in the top byte of the first data word and leaves the
        // more-than-three-types bit clear. The target therefore reads the offered types from the
        // message slots, here the single type text/uri-list.
        s.send ("XdndEnter", 3L << 24, (long) s.atom ("text/uri-list"), 0, 0);
    }

    SystemFileDrop::~SystemFileDrop()
    {
        auto& s = *source;

        if (s.display == nullptr)
            return;

        if (s.window != 0)
            s.x.xDestroyWindow (s.display, s.window);

        s.x.xCloseDisplay (s.display);
    }

    // First drains every event already pending, without blocking, answering selection requests and
    // noting status and finished messages. It then moves at most one stage per call: entered, then
    // moved once the list is served, then dropped once a status arrives.
    bool SystemFileDrop::step()
    {
        auto& s = *source;

        if (s.display == nullptr)
            return true;

        while (s.x.xPending (s.display) > 0)
        {
            XEvent event {};
            s.x.xNextEvent (s.display, &event);

            // A SelectionRequest is not a ClientMessage, so after it is served the check below
            // skips to the next event.
            if (event.type == SelectionRequest)
                s.serve (event.xselectionrequest);

            if (event.type != ClientMessage)
                continue;

            if (event.xclient.message_type == s.atom ("XdndStatus"))
            {
                s.statusSeen = true;
            }
            else if (event.xclient.message_type == s.atom ("XdndFinished"))
            {
                // Finished ends the exchange from any stage.
                s.stage = Source::Stage::finished;
            }
        }

        // The target learns the list only once it has asked for it: a move
        // after that shows it the files, and the drop comes after the move.
        if (s.stage == Source::Stage::entered && s.served)
        {
            s.stage = Source::Stage::moved;
            s.sendPosition();
        }
        else if (s.stage == Source::Stage::moved && s.statusSeen)
        {
            s.stage = Source::Stage::dropped;
            s.send ("XdndDrop", 0, CurrentTime, 0, 0);
        }

        return s.stage == Source::Stage::finished;
    }

}
