// One file's CRC-32 taken in pieces of kChecksumPiece bytes, which several
// threads may read and checksum at once: the file is opened once, for reads
// at offsets that each thread waits for itself (an overlapped handle), so
// that on Windows the reads of one file are not served one after another.
// The pieces' CRC-32s are joined in order with zlib's crc32_combine.
#pragma once

#include "framework/file.h"

#include <cstdint>
#include <functional>
#include <vector>

// Files are read in pieces of this length.
constexpr uint32_t kChecksumPiece = 4u << 20;

class PieceReader {
public:
    // Opens `path` with `flags` (as the dialog's reading opens a file) for
    // reads at offsets from several threads, at any length the system allows
    // (named as given in its errors), trying again for a while when
    // another process holds it (OpenForChecksum, `stopping` cutting the waits
    // short). False, without raising, when it cannot be opened, with
    // `openError` as the last try left it; raises CFileException* when its
    // length cannot be had.
    bool Open(const FilePath& path, UINT flags, CFileException& openError,
              const std::function<bool()>& stopping = {});
    // Lets go of the file.
    void Close() { m_file.Close(); }

    uint64_t Length() const { return m_length; }
    uint64_t Pieces() const { return PiecesOf(m_length); }

    static uint64_t PiecesOf(uint64_t length) { return (length + kChecksumPiece - 1) / kChecksumPiece; }
    static uint32_t PieceLength(uint64_t length, uint64_t piece);

    // Reads piece `piece` into `buffer` (kChecksumPiece bytes) with one read
    // request; what the read does not deliver counts as zero bytes, as in the
    // dialog's reading in pieces. Raises CFileException* when the read
    // fails. Safe from several threads, unless `soleReader` says that no
    // other thread reads the file meanwhile (a file of one piece, read by the
    // thread that opened it), which spares the read its event.
    void ReadPiece(uint64_t piece, unsigned char* buffer, bool soleReader = false) const;
    // The same, giving the piece's CRC-32.
    uint32_t ChecksumPiece(uint64_t piece, unsigned char* buffer, bool soleReader = false) const;

private:
    CFile m_file;
    uint64_t m_length = 0;
};

// The CRC-32 of a whole file of `length` bytes from those of its pieces, in order.
uint32_t JoinPieceCrcs(const std::vector<uint32_t>& crcs, uint64_t length);
