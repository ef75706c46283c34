// File I/O layer: binary-mode opening, byte order conversion, TMP scratch
// files addressed by name, the 32-bit-integer check and the compression
// hooks.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx/jx_env.h"
#include "jx/jx_file.h"
#include "jx/jx_message.h"

namespace {

// Byte orders: 0 until known / set.
int g_machine_order = 0;
int g_file_order = 0;

// One scratch file slot: the name it is addressed by, its stream, and its
// status (1 holds an open scratch file, -1 free).
struct TmpSlot {
  std::string name;
  FILE* stream = nullptr;
  int status = -1;
};
// The registry exists once the first scratch file was asked for.
std::vector<TmpSlot>* g_tmp = nullptr;

std::string g_uncompress_cmd;
std::string g_compress_cmd;

TmpSlot* find_slot(const char* name) {
  if (!g_tmp || !name) return nullptr;
  for (TmpSlot& s : *g_tmp)
    if (s.name == name) return &s;
  return nullptr;
}

// Runs a program given as a command text (split at blanks) with one more
// argument, without a shell, and returns its exit status.
int run_hook(const std::string& command, const char* file_name) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    size_t start = i;
    while (i < command.size() && command[i] != ' ' && command[i] != '\t') ++i;
    if (i > start) words.push_back(command.substr(start, i - start));
  }
  if (words.empty()) return 0;
  // A name that starts with "-" would be read as an option by the program.
  std::string name = file_name ? file_name : "";
  if (!name.empty() && name[0] == '-') name = "./" + name;
  words.push_back(name);

  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

uint16_t bswap16(uint16_t v) { return __builtin_bswap16(v); }
uint32_t bswap32(uint32_t v) { return __builtin_bswap32(v); }
uint64_t bswap64(uint64_t v) { return __builtin_bswap64(v); }

template <class U, U (*Swap)(U)>
void swap_items(unsigned char* p, size_t count) {
  // memcpy keeps unaligned buffers legal; the compiler turns each item into
  // one load, one byte-swap instruction and one store.
  for (size_t i = 0; i < count; ++i, p += sizeof(U)) {
    U v;
    std::memcpy(&v, p, sizeof(U));
    v = Swap(v);
    std::memcpy(p, &v, sizeof(U));
  }
}

// Four 4-byte items or two 8-byte items per 16-byte vector (compiler vector
// extensions: SSE2 shifts and masks, fast at any optimisation level).
typedef uint32_t V4u __attribute__((vector_size(16)));
typedef uint64_t V2u __attribute__((vector_size(16)));

inline V4u swap_lanes32(V4u v) {
  return (v << 24) | ((v << 8) & 0x00ff0000u) | ((v >> 8) & 0x0000ff00u) | (v >> 24);
}

#if defined(__x86_64__) || defined(__i386__)
// One byte shuffle per 16 bytes where the processor has SSSE3 (nearly all
// x86-64 processors in use; checked at run time).
__attribute__((target("ssse3"))) size_t swap_shuffle(unsigned char* dst, const unsigned char* src,
                                                     size_t bytes, bool wide) {
  const __m128i order = wide ? _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8)
                             : _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi8(a, order));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), _mm_shuffle_epi8(b, order));
  }
  return i;
}

// The same with 32 bytes per shuffle where the processor has AVX2.
__attribute__((target("avx2"))) size_t swap_shuffle_avx2(unsigned char* dst, const unsigned char* src,
                                                         size_t bytes, bool wide) {
  const __m256i order =
      wide ? _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                              1, 0, 15, 14, 13, 12, 11, 10, 9, 8)
           : _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6,
                              5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  size_t i = 0;
  for (; i + 64 <= bytes; i += 64) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_shuffle_epi8(a, order));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), _mm256_shuffle_epi8(b, order));
  }
  return i;
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

bool has_ssse3() {
  static const bool yes = __builtin_cpu_supports("ssse3");
  return yes;
}
#endif

// Byte-reverses count items of 4 (wide false) or 8 (wide true) bytes from
// src into dst (which may be src itself).
void swap_vector(unsigned char* dst, const unsigned char* src, size_t count, bool wide) {
  size_t bytes = count * (wide ? 8 : 4);
  size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (has_avx2())
    i = swap_shuffle_avx2(dst, src, bytes, wide);
  else if (has_ssse3())
    i = swap_shuffle(dst, src, bytes, wide);
#endif
  for (; i + 16 <= bytes; i += 16) {
    V4u v;
    std::memcpy(&v, src + i, 16);
    v = swap_lanes32(v);
    if (wide) {
      V2u w;
      std::memcpy(&w, &v, 16);
      w = (w << 32) | (w >> 32);
      std::memcpy(dst + i, &w, 16);
    } else {
      std::memcpy(dst + i, &v, 16);
    }
  }
  if (dst != src) std::memcpy(dst + i, src + i, bytes - i);
  if (wide)
    swap_items<uint64_t, bswap64>(dst + i, (bytes - i) / 8);
  else
    swap_items<uint32_t, bswap32>(dst + i, (bytes - i) / 4);
}


}  // namespace

// --- Opening and closing ---------------------------------------------------

std::string jx_binary_mode(const char* mode) {
  std::string m = mode ? mode : "";
  if (m.find('b') != std::string::npos) return m;
  size_t plus = m.find('+');
  if (plus == std::string::npos) return m + "b";
  return m.substr(0, plus) + "b+";
}

FILE* jx_fopen(const char* file_name, const char* mode) {
  if (!mode) return nullptr;
  if (std::strcmp(mode, "r_tmp") == 0 || std::strcmp(mode, "tmp") == 0)
    return jx_fopen_tmp_file(file_name);
  return jx_fopen_(file_name, mode);
}

FILE* jx_fopen_(const char* file_name, const char* mode) {
  if (!file_name || !mode) return nullptr;
  return std::fopen(file_name, jx_binary_mode(mode).c_str());
}

FILE* jx_fopen_tmp_file(const char* name) {
  if (!name) return nullptr;
  TmpSlot* slot = nullptr;
  size_t index = 0;
  try {
    if (!g_tmp) {
      g_tmp = new std::vector<TmpSlot>(1);
      slot = &(*g_tmp)[0];
    } else if ((slot = find_slot(name)) != nullptr) {
      // Still open: the same stream, at the position its last user left.
      if (slot->status == 1) return slot->stream;
    } else {
      for (TmpSlot& s : *g_tmp)
        if (s.status == -1 && !s.stream) {
          slot = &s;
          break;
        }
      if (!slot) {
        g_tmp->emplace_back();
        slot = &g_tmp->back();
      }
    }
    index = static_cast<size_t>(slot - g_tmp->data());
    slot->name = name;
  } catch (const std::bad_alloc&) {
    // The registry could not grow: give it up entirely.
    if (g_tmp) {
      for (TmpSlot& s : *g_tmp)
        if (s.status == 1 && s.stream) std::fclose(s.stream);
      delete g_tmp;
      g_tmp = nullptr;
    }
    return nullptr;
  }

  FILE* f = jx_tmpfile(static_cast<int>(index) + 1);
  slot->stream = f;
  slot->status = f ? 1 : -1;
  return f;
}

FILE* jx_tmpfile(int slot_number) {
  std::string path = jx_tmp_dir_from_env();
  if (path.empty()) return nullptr;
  if (path.back() != '/') path += '/';
  path += jx_format("jx_tmpfile_%i_XXXXXX", slot_number);
  return jx_open_unique_tmp(path);
}

int jx_fclose(FILE* stream) {
  if (!stream) return 0;
  if (g_tmp) {
    for (TmpSlot& s : *g_tmp) {
      if (s.stream != stream) continue;
      int was_open = s.status == 1;
      s.stream = nullptr;
      s.status = -1;
      return was_open ? std::fclose(stream) : 0;
    }
  }
  return std::fclose(stream);
}

int jx_close_data(const char* name) {
  TmpSlot* slot = find_slot(name);
  if (!slot) return -1;
  return jx_fclose(slot->stream);
}

int jx_close_dataf(const char* name) {
  TmpSlot* slot = find_slot(name);
  if (!slot) return -1;
  if (slot->stream) std::rewind(slot->stream);
  return 0;
}

// --- Byte order ------------------------------------------------------------

int jx_machine_byte_order() {
  if (g_machine_order == 0) {
    int32_t probe = 15;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    g_machine_order = first == 15 ? 1234 : 4321;
  }
  return g_machine_order;
}

int jx_file_byte_order() { return g_file_order; }

int jx_set_file_byte_order(int signed_format_code) {
  if (signed_format_code < 0)
    g_file_order = 1234;
  else if (signed_format_code > 0)
    g_file_order = 4321;
  return jx_machine_byte_order() == 1234 ? -1 : 1;
}

bool jx_swap_needed() {
  return g_file_order != 0 && g_file_order != jx_machine_byte_order();
}

void jx_swap_bytes(void* buffer, size_t item_size, size_t count) {
  if (!buffer || item_size < 2 || count == 0) return;
  unsigned char* p = static_cast<unsigned char*>(buffer);
  switch (item_size) {
    case 2: swap_items<uint16_t, bswap16>(p, count); return;
    case 4: swap_vector(p, p, count, false); return;
    case 8: swap_vector(p, p, count, true); return;
    default:
      for (size_t i = 0; i < count; ++i, p += item_size) {
        unsigned char* a = p;
        unsigned char* b = p + item_size - 1;
        while (a < b) {
          unsigned char t = *a;
          *a++ = *b;
          *b-- = t;
        }
      }
  }
}

// --- Reading and writing ---------------------------------------------------

size_t jx_fread(void* buffer, size_t item_size, size_t count, FILE* stream) {
  if (!stream || !buffer || item_size == 0 || count == 0) return 0;
  // A big read fills every page of its destination: map them in one go.
  if (count <= static_cast<size_t>(INT64_MAX) / item_size)
    jx_alloc_prefault(buffer, static_cast<int64_t>(count * item_size));
  if (item_size == 1 || !jx_swap_needed()) return std::fread(buffer, item_size, count, stream);
  // Items are swapped piece by piece right after reading, while they are
  // still in the cache.
  const size_t per_piece = item_size >= (size_t{1} << 18) ? 1 : (size_t{1} << 18) / item_size;
  unsigned char* p = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < count) {
    size_t k = count - done < per_piece ? count - done : per_piece;
    size_t n = std::fread(p, item_size, k, stream);
    jx_swap_bytes(p, item_size, n);
    done += n;
    p += n * item_size;
    if (n != k) break;
  }
  return done;
}

size_t jx_fread_at(void* buffer, size_t item_size, size_t count, FILE* stream, int64_t at) {
  if (!stream || !buffer || item_size == 0 || count == 0 || at < 0) return 0;
  const int fd = ::fileno(stream);
  if (fd < 0 || count > SIZE_MAX / item_size) {
    if (fseeko(stream, static_cast<off_t>(at), SEEK_SET) != 0) return 0;
    return jx_fread(buffer, item_size, count, stream);
  }
  const size_t bytes = count * item_size;
  jx_alloc_prefault(buffer, static_cast<int64_t>(bytes));
  unsigned char* p = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < bytes) {
    const ssize_t r = ::pread(fd, p + done, bytes - done, static_cast<off_t>(at) + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  const size_t items = done / item_size;
  if (item_size > 1 && jx_swap_needed()) jx_swap_bytes(p, item_size, items);
  return items;
}

namespace {

// Writes from this size on map the stream buffer's pages first.
constexpr size_t kBigWrite = size_t{256} << 10;

// 4- and 8-byte items in the other byte order swapped straight into the
// stream's own buffer, the way putc_unlocked fills it: no scratch copy and
// no second copy by fwrite.  Returns the items written; fewer than count
// when the stream has no buffer to fill (unbuffered) or a flush failed.
size_t swap_into_stream(const unsigned char* p, size_t item_size, size_t count, FILE* stream) {
#ifdef __GLIBC__
  auto room = [stream]() -> size_t {
    return stream->_IO_write_ptr < stream->_IO_write_end
               ? static_cast<size_t>(stream->_IO_write_end - stream->_IO_write_ptr)
               : 0;
  };
  size_t done = 0;
  while (done < count) {
    size_t space = room();
    if (space < item_size) {
      // Full, or not set up for writing yet: flush it (or set it up).
      if (__overflow(stream, EOF) == EOF) return done;
      space = room();
      if (space < item_size) return done;  // no buffer to fill
    }
    const size_t n = std::min(count - done, space / item_size);
    swap_vector(reinterpret_cast<unsigned char*>(stream->_IO_write_ptr), p, n, item_size == 8);
    stream->_IO_write_ptr += n * item_size;
    p += n * item_size;
    done += n;
  }
  return done;
#else
  (void)p;
  (void)item_size;
  (void)count;
  (void)stream;
  return 0;
#endif
}

// Items in the other byte order written through a scratch block, so the
// caller's data (which may be read-only) is never touched.
size_t swap_through_block(const unsigned char* p, size_t item_size, size_t count, FILE* stream) {
  alignas(64) static unsigned char block[1 << 18];
  if (item_size > sizeof block) {
    // No item of this system is that large; write it one item at a time.
    std::vector<unsigned char> item;
    try {
      item.resize(item_size);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    size_t done = 0;
    for (; done < count; ++done, p += item_size) {
      std::memcpy(item.data(), p, item_size);
      jx_swap_bytes(item.data(), item_size, 1);
      if (std::fwrite(item.data(), item_size, 1, stream) != 1) break;
    }
    return done;
  }
  const size_t per_block = sizeof block / item_size;
  size_t done = 0;
  while (done < count) {
    size_t n = count - done < per_block ? count - done : per_block;
    if (item_size == 4 || item_size == 8) {
      // Swapped on the way into the block: one pass over the data.
      swap_vector(block, p, n, item_size == 8);
    } else {
      std::memcpy(block, p, n * item_size);
      jx_swap_bytes(block, item_size, n);
    }
    size_t w = std::fwrite(block, item_size, n, stream);
    done += w;
    p += n * item_size;
    if (w != n) break;
  }
  return done;
}

}  // namespace

void jx_stream_prefault(FILE* stream) {
#ifdef __GLIBC__
  // Once per buffer: asking again costs a system call that finds every
  // page already there.
  static const char* last = nullptr;
  if (stream && stream->_IO_buf_base && stream->_IO_buf_end > stream->_IO_buf_base &&
      stream->_IO_buf_base != last) {
    last = stream->_IO_buf_base;
    jx_alloc_prefault(stream->_IO_buf_base, stream->_IO_buf_end - stream->_IO_buf_base);
  }
#else
  (void)stream;
#endif
}

size_t jx_fwrite(const void* buffer, size_t item_size, size_t count, FILE* stream) {
  if (!stream || !buffer || item_size == 0 || count == 0) return 0;
  // A big block passes through the stream's buffer: its pages in one go.
  if (count >= kBigWrite / item_size) jx_stream_prefault(stream);
  if (item_size == 1 || !jx_swap_needed()) return std::fwrite(buffer, item_size, count, stream);

  const unsigned char* p = static_cast<const unsigned char*>(buffer);
  if (item_size == 4 || item_size == 8) {
    size_t done = swap_into_stream(p, item_size, count, stream);
    if (done == count || std::ferror(stream)) return done;
    p += done * item_size;
    return done + swap_through_block(p, item_size, count - done, stream);
  }
  return swap_through_block(p, item_size, count, stream);
}

int jx_rewind(FILE* stream) {
  if (stream) std::rewind(stream);
  return 0;
}

// --- 32-bit-integer check --------------------------------------------------

int jx_check_32bit_int(const char* file_name) {
  if (!file_name) return 0;
  std::string name = file_name;
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);

  // Last suffix, from the last "." (a name that is only a leading "." has
  // none); strips it from name.
  auto pop_suffix = [](std::string& n) -> std::string {
    size_t dot = n.rfind('.');
    if (dot == std::string::npos || (dot == 0 && n.size() == 1)) return std::string();
    std::string s = n.substr(dot);
    n.erase(dot);
    return s;
  };

  std::string type = pop_suffix(name);
  if (type == ".gz" || type == ".bz2" || type == ".Z") type = pop_suffix(name);
  if (type.empty()) return 0;
  std::string format = pop_suffix(name);
  if (format == ".b8l" || format == ".lb8l") {
    jx_error_message_f("*** ERROR 433 : %s file format not valid in 32-bit int mode ***",
                       format.c_str());
    return 433;
  }
  return 0;
}

// --- Compression hooks -----------------------------------------------------

void jx_set_compression_commands(const char* uncompress_cmd, const char* compress_cmd) {
  if (uncompress_cmd) g_uncompress_cmd = uncompress_cmd;
  if (compress_cmd) g_compress_cmd = compress_cmd;
}

bool jx_uncompress_hook_set() { return !g_uncompress_cmd.empty(); }

int jx_uncompress_file(const char* file_name) {
  if (g_uncompress_cmd.empty()) return 0;
  return run_hook(g_uncompress_cmd, file_name);
}

int jx_compress_file(int flag, const char* compression_suffix, const char* data_file_name) {
  (void)flag;
  (void)compression_suffix;
  if (g_compress_cmd.empty()) return 0;
  return run_hook(g_compress_cmd, data_file_name);
}

// ------------------------------------------------------- format lookup --

namespace {

// Last suffix of a file name (".x" from "a.x"); a name that is a lone "."
// has none.
void name_last_suffix(const std::string& file_name, std::string& stem, std::string& suffix) {
  const size_t dot = file_name.rfind('.');
  if (dot == std::string::npos || (dot == 0 && file_name.size() == 1)) {
    stem = file_name;
    suffix.clear();
    return;
  }
  suffix = file_name.substr(dot);
  stem = file_name.substr(0, dot);
}

}  // namespace

int jx_file_format_lookup(const std::string& file_name, int* tmp_flag,
                             std::string& type_suffix, std::string& data_file_name) {
  if (tmp_flag) *tmp_flag = 0;
  const size_t slash = file_name.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : file_name.substr(0, slash + 1);
  std::string rest = slash == std::string::npos ? file_name : file_name.substr(slash + 1);

  // A compression suffix only names the packed file; the data file is the
  // name without it.
  std::string stem, suffix;
  name_last_suffix(rest, stem, suffix);
  if (suffix == ".gz" || suffix == ".bz2" || suffix == ".Z") {
    rest = stem;
    name_last_suffix(rest, stem, suffix);
  }
  data_file_name = dir + rest;
  type_suffix = suffix;

  // The format suffix in front of the type suffix.  Files of this kind hold
  // integers only, so the 4-byte real suffixes give the same layout as the
  // 8-byte ones.
  std::string format_suffix;
  name_last_suffix(stem, stem, format_suffix);
  int code = 1;
  if (format_suffix == ".b8" || format_suffix == ".b4")
    code = 4;
  else if (format_suffix == ".lb8" || format_suffix == ".lb4")
    code = -4;
  else if (format_suffix == ".r8" || format_suffix == ".r4")
    code = 2;
  else if (format_suffix == ".lr8" || format_suffix == ".lr4")
    code = -2;

  if (code != 1) {
    std::string mode_suffix;
    name_last_suffix(stem, stem, mode_suffix);
    if (mode_suffix == ".tmp" && tmp_flag) *tmp_flag = 1;
  }

  jx_set_file_byte_order(code);
  return code < 0 ? -code : code;
}
