#pragma once

/** Whether a window showing pictures is being resized step by step (a drag),
    and who waits for it to hold still.

    While it moves, a picture drawn at a new size keeps drawing what it showed
    before, stretched, and has nothing made: frames made for a size the next
    step leaves would cost the workers' time, memory and a second repaint of
    the whole window at every step. Once the size holds still each waiting
    picture is told, has its frames made, and is repainted when they are there.

    One size change alone is no drag: a window resized once (a host setting
    its size, a change of display scale) has its frames made at once. Each
    window says when its size changed and when it has held still (on a timer
    of its own). Message thread only.
*/
class SizeSettle
{
public:
    /** Something drawn that waits for the size to hold still. */
    class Member
    {
    public:
        virtual ~Member();

        /** The size holds still: make what the new size needs. */
        virtual void sizeSettled() = 0;
    };

    /** How long a window's size must stay the same to count as still. */
    static constexpr int holdStillMilliseconds = 150;

    /** The size of the window `mover` stands for changed. */
    static void moved (const void* mover);

    /** The window's size held still (or it went away); when no other window
        is moving, every member waiting is told. */
    static void settled (const void* mover);

    /** True while a window's size has changed more than once without
        holding still. */
    static bool isMoving() noexcept;

    /** The member is told once, when the size next holds still. */
    static void waitFor (Member&);

    /** The member is not told (let go, destroyed). */
    static void leave (Member&);

private:
    SizeSettle() = delete;
};
