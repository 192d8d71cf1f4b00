/*
 * Builds a table of damaged or hostile serialized states for reader tests and provides a watchdog
 * that ends the process on a hang. Each entry is an envelope of a fixed four-byte tag, a declared
 * length and raw bytes, where the declared length can disagree with the real data. The Watchdog
 * starts a thread that waits on a condition variable and exits the process unless the guarding
 * object is destroyed in time.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace hostile
{
    /** A damaged or hostile preset file, or host state: its whole bytes. */
    struct Content
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    // Writes the tag, then declaredLength narrowed to int, then the bytes; the length is passed
    // separately so entries can lie about it.
    inline juce::MemoryBlock envelope (const void* text, size_t numBytes, juce::int64 declaredLength)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) declaredLength);
        out.write (text, numBytes);
        return out.getMemoryBlock();
    }

    /** Text in the envelope as the product writes it: length and a closing zero. */
    inline juce::MemoryBlock envelope (const std::string& text)
    {
        // The closing zero is counted, so "ab" gives a declared length of 3 and a block of 11
        // bytes.
        const auto withZero = text + std::string (1, '\0');
        return envelope (withZero.data(), withZero.size(), (juce::int64) withZero.size());
    }

    inline std::string repeated (const std::string& part, int times)
    {
        std::string result;
        result.reserve (part.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            result += part;

        return result;
    }

    inline std::string nested (int depth)
    {
        // nested(2) gives "<R46><a><a></a></a></R46>".
        return "<R46>" + repeated ("<a>", depth) + repeated ("</a>", depth) + "</R46>";
    }

    inline const std::string goodText { "<R46><PARAM id=\"threshold\" value=\"-12\"/><EXTRA id=\"tq_r46_version\" value=\"0\"/></R46>" };

    /** Every kind of damage the reader must refuse without crashing, hanging or
        writing: the reader's known failures, then what any hostile file may hold. */
    inline std::vector<Content> contents()
    {
        std::vector<Content> table;
        const auto good = envelope (goodText);

        table.push_back ({ "text, processing instruction, text", envelope ("<R46>a<?p x?>b</R46>") });
        table.push_back ({ "text before an element with children", envelope ("<R46>text<EXTRA id=\"x\"><a/></EXTRA></R46>") });
        table.push_back ({ "nesting 100 deep", envelope (nested (100)) });
        table.push_back ({ "nesting 100,000 deep", envelope (nested (100000)) });
        table.push_back ({ "invalid UTF-8 in text", envelope ("<R46>\xff\xfe\xc3</R46>") });
        table.push_back ({ "invalid UTF-8 in an attribute", envelope ("<R46><PARAM id=\"threshold\" value=\"\xc3\x28\xa0\"/></R46>") });
        table.push_back ({ "document type with nested entities",
                           envelope ("<!DOCTYPE R46 [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                     "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                     "<R46><PARAM id=\"threshold\" value=\"&d;\"/></R46>") });
        table.push_back ({ "size field larger than the data", envelope (goodText.data(), goodText.size(), (juce::int64) goodText.size() + 1000) });
        table.push_back ({ "size field smaller than the text", envelope (goodText.data(), goodText.size(), 20) });
        table.push_back ({ "negative size field", envelope (goodText.data(), goodText.size(), -5) });
        // Cuts the good envelope in half, header included.
        table.push_back ({ "truncated envelope", juce::MemoryBlock (good.getData(), good.getSize() / 2) });
        // No header at all.
        table.push_back ({ "zero bytes", juce::MemoryBlock() });
        // 1 << 20 is 1,048,576 copies of '7'.
        table.push_back ({ "attribute of 1 MiB", envelope ("<R46><PARAM id=\"threshold\" value=\"" + std::string (1 << 20, '7') + "\"/></R46>") });

        std::string manyAttributes = "<R46><EXTRA";

        for (int i = 0; i < 100000; ++i)
            manyAttributes += " a" + std::to_string (i) + "=\"1\"";

        table.push_back ({ "100,000 attributes", envelope (manyAttributes + "/></R46>") });

        // The explicit length of 47 spans the whole literal; without it the string would stop at
        // the embedded NUL.
        const std::string withZero ("<R46><PARAM id=\"threshold\"\0 value=\"-12\"/></R46>", 47);
        table.push_back ({ "NUL bytes inside the XML", envelope (withZero.data(), withZero.size(), (juce::int64) withZero.size()) });

        // The converted text lives in the string: keep the string while it is read.
        const juce::String goodString (goodText);
        // The returned pointer points into goodString's storage, which is why goodString is kept
        // alive.
        const auto utf16 = goodString.toUTF16();
        juce::MemoryOutputStream utf16Text;
        // Bytes 0xff then 0xfe start the text as a UTF-16 byte-order mark.
        utf16Text.writeByte ((char) 0xff);
        utf16Text.writeByte ((char) 0xfe);
        utf16Text.write (utf16.getAddress(), juce::CharPointer_UTF16::getBytesRequiredFor (utf16));
        // No closing zero is added; the declared length equals the bytes written.
        table.push_back ({ "UTF-16 byte-order mark", envelope (utf16Text.getData(), utf16Text.getDataSize(), (juce::int64) utf16Text.getDataSize()) });

        return table;
    }

    /** Ends the whole process when the scope it guards outlives its time: a
        hang would otherwise hold up the suite until the runner's limit. */
    class Watchdog
    {
    public:
        // The thread starts here, inside the initializer list; it is declared last, so what, lock,
        // done and finished already exist when it runs.
        Watchdog (int seconds, std::string whatArg)
            : what (std::move (whatArg)),
              thread ([this, seconds] {
                  std::unique_lock<std::mutex> hold (lock);

                  // The predicate covers both spurious wakeups and a finish signalled before the
                  // wait began.
                  if (! done.wait_for (hold, std::chrono::seconds (seconds), [this] { return finished; }))
                  {
                      std::fprintf (stderr, "HANG: %s took more than %d s\n", what.c_str(), seconds);
                      std::fflush (stderr);
                      // Ends at once with status 3, running no destructors or exit handlers, so a
                      // hung thread cannot block shutdown.
                      std::_Exit (3);
                  }
              })
        {
        }

        // Sets finished under the lock before notifying, so the waiting thread cannot miss it,
        // then joins.
        ~Watchdog()
        {
            {
                std::lock_guard<std::mutex> hold (lock);
                finished = true;
            }

            done.notify_all();
            thread.join();
        }

    private:
        std::string what;
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        std::thread thread;
    };
}
