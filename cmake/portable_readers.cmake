# The readers of outside bytes that know no Windows, and the CRC-32 they
# take: plain C++17 over zlib.
# The programs build them with formats/platform_windows.cpp (and the
# archive's FileSource); the native fuzz build (tests/fuzz_native) with
# formats/platform_posix.cpp. Paths are relative to the source tree's root.
set(QUILLFEN_PORTABLE_FORMATS
    formats/base64.cpp
    formats/cosign_file.cpp
    formats/minisign_file.cpp
    formats/openpgp_armor.cpp
    formats/openpgp_cleartext.cpp
    formats/openpgp_key.cpp
    formats/openpgp_packets.cpp
    formats/openpgp_signature.cpp
    formats/ssh_signature.cpp
    formats/text_lines.cpp
    formats/case_fold.cpp
    formats/certutil_output.cpp
    formats/digest_algorithm.cpp
    formats/digest_list_reader.cpp
    formats/digest_list_writer.cpp
    formats/file_names.cpp
    formats/manifest_pairing.cpp
    formats/manifest_parser.cpp
    formats/pasted_digest.cpp
    formats/powershell_csv.cpp
    formats/powershell_table.cpp
    formats/published_list.cpp
    formats/published_rows.cpp
    formats/list_lines.cpp
    formats/list_reading.cpp
    formats/sfv_reader.cpp
    formats/sfv_writer.cpp
    formats/unicode_text.cpp
)
set(QUILLFEN_PORTABLE_CRC
    crc/crc32_clmul.cpp
)
set(QUILLFEN_PORTABLE_ARCHIVE
    archive/central_entry.cpp
    archive/data_descriptor.cpp
    archive/deflate64_inflater.cpp
    archive/end_records.cpp
    archive/entry_meaning.cpp
    archive/extra_fields.cpp
    archive/extra_meaning.cpp
    archive/extracted_path.cpp
    archive/huffman_table.cpp
    archive/local_header.cpp
    archive/member_check.cpp
    archive/member_data.cpp
    archive/member_name.cpp
    archive/memory_source.cpp
    archive/raw_inflater.cpp
    archive/signature_scan.cpp
    archive/source_window.cpp
    archive/zip_directory.cpp
)
