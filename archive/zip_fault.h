// Why an archive's directory is refused. The first fault found is reported.
#pragma once

enum class ZipFault {
    None,
    NotAnArchive,         // no end-of-central-directory record: not a ZIP
    DataAfterArchive,     // something follows the end record and its comment
    CutShort,             // the archive ends too early: its end record, a local header or a member's
                          // data lies (partly) past the end of the file, or the file begins as a
                          // ZIP but has no end record
    DirectoryOutsideFile, // the central directory's offset and size lie outside the file, or run
                          // into the end records
    BadDirectoryEntry,    // a central directory entry is malformed: bad signature, lengths past the
                          // directory's end, an empty name, a ZIP64 value missing from its extra
                          // field, an extra field running past its end
    MembersOverlap,       // two members (local header + data) overlap, or a member overlaps the
                          // central directory
    BadLocalHeader,       // no local header where a directory entry says its member begins
    ImpossibleCount,      // the end record's count of members disagrees with the directory: more
                          // than its size could hold, or not the count of the entries it holds
    BadZip64Records,      // a ZIP64 locator without a well-formed ZIP64 end record where it points,
                          // or the ZIP64 end record disagrees with the end record
    MultiDisk,            // the archive spans several disks (volumes); only one-file archives are read
    BytesInFront,         // other data stands in front of the archive, and its offsets count from its
                          // own start (the directory lies that much further on than they say)
    InconsistentMember,   // one member's records disagree or are malformed (MemberFault says how):
                          // readers that trust different records would extract different bytes
};

// How a member's records disagree, for ZipFault::InconsistentMember.
enum class MemberFault {
    None,
    ControlCharacter,    // its name holds a control character (NUL included)
    LocalName,           // the local header holds other name bytes than the directory
    LocalFlags,          // ... other encryption, data descriptor or UTF-8 flags
    LocalMethod,         // ... another compression method
    LocalCrc,            // ... another CRC-32
    LocalPackedSize,     // ... another packed size
    LocalSize,           // ... another uncompressed size
    LocalExtraMalformed, // the local extra field's blocks run past it, or its ZIP64 block is too short
    DescriptorMissing,   // the data descriptor the member announces is not after its data
    DescriptorDiffers,   // the data descriptor gives another CRC-32 or sizes than the directory
};
