// Compressed files read and written in process: gzip (ISA-L's igzip where
// the build has it, else zlib) and bzip2.
//
// Reading decompresses the whole file once, into a memory file while it is
// small and into an unlinked scratch file beyond that, so that readers that
// rewind for a second pass, or ask for the file size, see an ordinary
// regular file.  Writing wraps the output stream: plain bytes written to the
// wrapper go out compressed, and closing the wrapper ends the compressed
// stream (the output stream itself stays open).
#pragma once

#include <cstdio>
#include <string>

enum JxCompression {
  JX_COMPRESSION_NONE = 0,
  JX_COMPRESSION_GZIP = 1,
  JX_COMPRESSION_BZIP2 = 2,
  JX_COMPRESSION_Z = 3,
};

// The compression named by the last suffix of a file name (".gz", ".bz2",
// ".Z"), else JX_COMPRESSION_NONE.
int jx_compression_of_name(const char* file_name);

// Opens the uncompressed contents of a compressed file as a stream at
// position 0.  Null on failure, with the reason in *reason ("damaged"
// reasons start with "compressed data is damaged"; the caller prints its
// own read error line first, then the reason).  Multi-member gzip files
// are read whole.  The memory size below which the contents stay in memory
// is `memory_limit` bytes (0: the default of 64 MiB).
FILE* jx_open_decompressed(const char* file_name, int kind, std::string* reason,
                           size_t memory_limit = 0);

// The path through which the uncompressed contents of a compressed file
// are read ("/proc/self/fd/<n>" of the decompressed copy), made once while
// the same file is asked for again, so every pass of a reader, and every
// reader that opens files by path, reads the same copy.  Only the copy of
// the last file asked for is kept: asking for another file ends the path
// given before.  Returns 0, or 1 when the file
// cannot be opened and 2 when it cannot be decompressed, with the reason.
int jx_decompressed_path(const char* file_name, std::string* path, std::string* reason);

// Wraps sink (which stays open and owned by the caller): bytes written to
// the returned stream are compressed into sink.  fclose on the returned
// stream ends the compressed stream and returns EOF when any write to sink
// failed.  Null when the wrapper cannot be made.
FILE* jx_compress_stream_open(int kind, FILE* sink);

// Name of the gzip implementation built in ("isa-l" or "zlib").
const char* jx_gzip_library();

// The file a reader opens for an input name with a compression suffix
// (".gz", ".bz2", ".Z"): on return Data_File_Name is the path of the
// decompressed copy.  With an uncompress hook command set, the hook runs
// instead and Data_File_Name (the name without its suffix) is left as it
// is.  A name that cannot be opened leaves Data_File_Name as the name
// itself, so the reader's own open fails with its own line.  Damaged data
// prints "*** ERROR <family> : error reading <noun> ***" and a line with
// the reason; ".Z" is refused with a line naming gzip.  Returns 0 or family.
int jx_resolve_input_data_file(const std::string& File_Name, std::string& Data_File_Name,
                               int family, const char* noun);

// Everything a reader does to an input name before it opens it: a name that
// is not a regular file (FIFO, device, directory, socket) is refused at once
// when Check_Regular is 1 (a compressed name is checked itself, else
// Data_File_Name); a compressed name is resolved as by
// jx_resolve_input_data_file; with an uncompress hook set, a data file the
// hook did not leave behind while the compressed file exists prints
// "*** ERROR <family> : compressed input files are not supported;
// uncompress <File_Name> first ***".  Data_File_Name is the name without its
// compression suffix on entry and the file to read on return.  family
// numbers the refusals of the name, read_family damaged compressed data.
// Returns 0, family or read_family.
int jx_prepare_input_data_file(const std::string& File_Name, std::string& Data_File_Name,
                               int Check_Regular, int family, int read_family,
                               const char* noun);

// For a name with a compression suffix, prints
// "JX_IO    : Data File Name    = <Data_File_Name>": the file actually read
// or written.  Nothing for a name without one.
void jx_report_data_file_name(const std::string& Data_File_Name,
                              const std::string& compression_suffix);
