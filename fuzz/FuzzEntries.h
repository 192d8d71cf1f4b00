#pragma once

#include <cstddef>
#include <cstdint>

/** The reader entries the fuzz targets drive and the replay test runs again.
    Each returns false where a property of the reader fails (the fuzz target
    then aborts); a crash, hang or sanitizer report fails on its own. */
namespace fuzzentries
{
    /** The state envelope and the XML inside it: the bytes as an envelope, and
        the same bytes as the text of one. What parses is written back and must
        parse again to the same tree, as the writers do with it. */
    bool stateBytes (const uint8_t* data, size_t size);

    /** The browser's settings file: what reads is written back through the
        product's own save path (a star) and must read again the same. */
    bool settingsBytes (const uint8_t* data, size_t size);

    /** A file name of any bytes: decoded and encoded again, shown, listed
        from a real folder, starred and read back from the settings file, and
        trashed with a record of its exact bytes, all by its exact bytes. */
    bool nameBytes (const uint8_t* data, size_t size);
}
