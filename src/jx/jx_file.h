// File I/O layer: binary-mode opening, byte order conversion between the
// machine and the file, TMP scratch files addressed by name, and the
// compression hooks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Opens a file.  Modes "tmp" (write) and "r_tmp" (read) address scratch
// files by name; every other mode opens an ordinary file in binary mode.
FILE* jx_fopen(const char* file_name, const char* mode);
FILE* jx_fopen_(const char* file_name, const char* mode);
FILE* jx_fopen_tmp_file(const char* name);
// The binary form of an fopen mode: unchanged when it holds "b", else the
// mode up to its first "+", then "b", then "+" if it had one ("r" -> "rb",
// "w+" -> "wb+").
std::string jx_binary_mode(const char* mode);

// Closes a stream (a scratch file is gone once closed).  Returns the result
// of closing, 0 when nothing was closed.
int jx_fclose(FILE* stream);

// Block read / write of count items of item_size bytes with byte swapping
// between machine and file order.  jx_fread swaps the items it read;
// jx_fwrite never changes the caller's buffer (swapped items go out through
// a scratch block).  Return the number of items read / written.
size_t jx_fread(void* buffer, size_t item_size, size_t count, FILE* stream);
size_t jx_fwrite(const void* buffer, size_t item_size, size_t count, FILE* stream);

// jx_fread of the items at byte offset at of the stream's file.  A stream on
// a file descriptor is read there directly, past the stream's buffer (which
// would read ahead of a piece only to drop what it read at the next seek),
// and its position is left where it was; any other stream is positioned
// and read.  The caller positions the stream afterwards.
size_t jx_fread_at(void* buffer, size_t item_size, size_t count, FILE* stream, int64_t at);

// Maps the pages of an output stream's buffer in one call, for a writer
// about to pass a big block through it (best effort; no effect on streams
// without a buffer of their own).
void jx_stream_prefault(FILE* stream);
int jx_rewind(FILE* stream);

// Scratch files by name: close, or rewind for reading back.  0 or -1 when the
// name is not registered.
int jx_close_data(const char* name);
int jx_close_dataf(const char* name);
// Creates the scratch file of a registry slot number (slot index + 1).
FILE* jx_tmpfile(int slot_number);

// Byte orders: 1234 little endian, 4321 big endian; the file order is 0
// until a name sets it, and nothing is swapped while it is 0.
// Sets the file byte order from a signed format code (negative little,
// positive big, 0 unchanged).  Returns -1 on a little-endian machine, 1 on a
// big-endian one.
int jx_set_file_byte_order(int signed_format_code);
int jx_machine_byte_order();
int jx_file_byte_order();
// True when items must be swapped between machine and file.
bool jx_swap_needed();
// Byte-reverses count items of item_size bytes in place.
void jx_swap_bytes(void* buffer, size_t item_size, size_t count);

// 433 (with its error line) for the 64-bit-integer formats: ".b8l" or
// ".lb8l" in front of the type suffix of the file name (a trailing
// compression suffix ".gz", ".bz2" or ".Z" is passed over), else 0.
int jx_check_32bit_int(const char* file_name);

// Compression hooks: empty command texts here, so both return 0 and run
// nothing.  A filled hook runs its program (the command text split at blanks,
// never through a shell) with the file name added as one more argument ("./"
// put in front of a name starting with "-", so it is never read as an
// option) and returns the program's exit status (127 when the program cannot
// be run, 128 + signal number when it was killed, -1 when no process can be
// started).  The compress hook's flag (0 when an input is compressed
// again after reading, 1 for a written output) and suffix do not change what
// runs.
int jx_uncompress_file(const char* file_name);
int jx_compress_file(int flag, const char* compression_suffix, const char* data_file_name);
// Whether an uncompress command is set (the compressed names are then left
// to the hooks instead of being read in process).
bool jx_uncompress_hook_set();
// Test access to the hook commands (null leaves a command unchanged).
void jx_set_compression_commands(const char* uncompress_cmd, const char* compress_cmd);

// Format lookup without the registry (SPLIT files).  The last suffix of
// file_name, after a compression suffix is set aside, is the type suffix;
// the suffix before it gives the format: ".b8"/".b4" 4, ".lb8"/".lb4" -4,
// ".r8"/".r4" 2, ".lr8"/".lr4" -2, anything else 1.  With a binary format
// a ".tmp" before the format suffix sets *tmp_flag to 1.  Sets the file
// byte order from the signed code and returns its absolute value.
//   type_suffix:    the type suffix (".split" for SPLIT files);
//   data_file_name: file_name without its compression suffix.
int jx_file_format_lookup(const std::string& file_name, int* tmp_flag,
                          std::string& type_suffix, std::string& data_file_name);
