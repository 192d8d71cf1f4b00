#pragma once

#include <map>
#include <set>

/** Keeps the old look of the editor on screen while the pictures of a new
    theme or layout are made off the message thread, and shows the new one
    whole, in one repaint, once every picture it draws is there.

    The panel begins a change before it names the new pictures and ends its
    part after the first paint of its controls that follows. Meanwhile each
    picture that has a new frame to wait for keeps drawing what it showed
    before and joins the change; when the last frame arrives (or the picture
    is let go), every member is told at once. Message thread only.
*/
class LookChange
{
public:
    /** Something drawn that waits for the frames of a new look. */
    class Member
    {
    public:
        virtual ~Member();

        /** Every member's frames are there, and each is told so by
            lookChanged() next, in the same message: what holds back the
            repaints of the others does it now. */
        virtual void lookChanging() {}

        /** Every member's frames are there: draw the new look. */
        virtual void lookChanged() = 0;
    };

    /** A change begins; it cannot end before the matching end(). */
    static void begin();
    static void end();

    /** True from begin() until every member has its frames. */
    static bool isPending() noexcept;

    /** The member keeps its old look until the change is over, and is told then. */
    static void join (Member&);

    /** The member waits for one more frame of the new look. */
    static void waitFor (Member&);

    /** One frame the member waited for has arrived. */
    static void arrived (Member&);

    /** The member waits for nothing more and is not told (let go, destroyed). */
    static void leave (Member&);

    /** True while the member belongs to a change under way. */
    static bool isMember (const Member&);

private:
    LookChange() = delete;
    static void finishIfComplete();
};
