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
    // Bytes that no record explains, or records that readers find differently
    // (`faultOffset` says where):
    UnexplainedBytes,     // bytes between two members, or between the last one and the directory
    BytesBeforeEndRecords, // bytes between the directory and the end records (a second directory,
                          // for readers that find it as "end record minus its size")
    EndRecordInComment,   // the end record's signature inside its comment: readers that take the
                          // last signature take another end record
    Zip64EndApart,        // the ZIP64 end record is not the 56 bytes right before its locator
    LocalHeaderInFront,   // the bytes in front of the first member hold a local header's signature
                          // that a reader starting at the file's first byte would take
    StreamEndsEarly,      // a member's deflate or Deflate64 stream ends before its packed data does
                          // (`faultMember`): a streaming reader takes the rest for the next record
    UnsafeName,           // a member's name, under some reader's reading (`faultReading`), holds a
                          // ".." component, a drive, a leading separator or a ':'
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
    LocalExtraRepeated,  // one extra-field id twice in the local header
    CentralExtraRepeated, // ... in the directory entry
    UnicodePathApart,    // a Unicode Path field (0x7075) made for the name in one record and not
                         // alike in the other
    UnicodePathDiffers,  // ... on a name marked UTF-8, naming another name
    SignatureInStoredData, // stored, with a data descriptor, and its data holds a record's signature
                         // at which a streaming reader would end it (`faultOffset`)
    StoredDescriptorUnsigned, // stored, with a data descriptor without its signature: a streaming reader
                         // finds no end to its data
};
