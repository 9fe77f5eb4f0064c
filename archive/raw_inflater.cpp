#include "archive/raw_inflater.h"

#include "formats/platform.h"

RawInflater::RawInflater()
{
    // Negative window bits: a raw stream, with the largest (32 KiB) window.
    if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
        RaiseOutOfMemory();
}

RawInflater::~RawInflater()
{
    inflateEnd(&m_stream);
}
