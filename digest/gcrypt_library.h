// libgcrypt readied once per process, before its first use by the hashes
// or the signatures' checks (gcry_check_version, no secure memory: nothing
// secret passes through this program, only files, public keys and
// signatures). Safe from several threads at once.
#pragma once

void ReadyGcrypt();
