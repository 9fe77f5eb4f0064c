#include "checksums/piece_reader.h"

#include "checksums/checksum_open.h"
#include "crc/crc32_clmul.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

bool PieceReader::Open(const FilePath& path, UINT flags, CFileException& openError,
                       const std::function<bool()>& stopping)
{
    m_length = 0;
    if (!OpenForChecksum(m_file, path, flags | CFile::osOverlapped | CFile::osAnyLength, openError, stopping))
        return false;
    m_length = m_file.GetLength();
    return true;
}

uint32_t PieceReader::PieceLength(uint64_t length, uint64_t piece)
{
    return static_cast<uint32_t>(std::min<uint64_t>(kChecksumPiece, length - piece * kChecksumPiece));
}

void PieceReader::ReadPiece(uint64_t piece, unsigned char* buffer, bool soleReader) const
{
    const uint32_t length = PieceLength(m_length, piece);
    const UINT got = m_file.ReadAt(piece * kChecksumPiece, buffer, length, soleReader);
    std::memset(buffer + got, 0, length - got);
}

uint32_t PieceReader::ChecksumPiece(uint64_t piece, unsigned char* buffer, bool soleReader) const
{
    ReadPiece(piece, buffer, soleReader);
    return Crc32Update(0, buffer, PieceLength(m_length, piece));
}

uint32_t JoinPieceCrcs(const std::vector<uint32_t>& crcs, uint64_t length)
{
    uLong crc = crcs.empty() ? 0 : crcs[0];
    for (uint64_t piece = 1; piece < crcs.size(); ++piece)
        crc = crc32_combine(crc, crcs[piece], static_cast<z_off_t>(PieceReader::PieceLength(length, piece)));
    return static_cast<uint32_t>(crc);
}
