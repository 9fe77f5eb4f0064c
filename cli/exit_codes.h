// What filecrc.exe's exit code tells a calling script.
#pragma once

enum ExitCode : int {
    kExitSuccess = 0,          // generated; verified: all match, nothing new; diff: no file differs
    kExitNotVerified = 1,      // verify: changed, missing, unreadable or new files
    kExitDiffers = 1,          // diff: a file is changed, added or removed
    kExitManifestUnusable = 2, // verify, diff: a manifest cannot be read or is malformed
    kExitVersionMissing = 2,   // generate: no version text
    kExitFolderMissing = 3,    // generate: no folder text
    kExitNotCreated = 4,       // generate: filecrc.txt cannot be created
    kExitIoFailure = 5,        // generate: reading or writing failed, or memory ran out
    kExitFilesUnopened = 6,    // generate: written, but files could not be opened (listed with 0)
    kExitUsage = 64,           // the command line cannot be understood
};
