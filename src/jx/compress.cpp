// gzip and bzip2 files read and written in process.
#include "jx/jx_compress.h"

#include <bzlib.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "jx/jx_env.h"
#include "jx/jx_file.h"
#include "jx/jx_message.h"
#include "jx/jx_output.h"

#ifdef JX_HAVE_ISAL
#include <dlfcn.h>
#include <isa-l/igzip_lib.h>

#include <mutex>
#endif

// Test access: use zlib for gzip even where ISA-L is built in.
bool jx_compress_force_zlib = false;

namespace {

// Each read from the compressed file and each copy step when moving the memory file to a scratch
// file uses this size (1 MiB), which also keeps every avail_in count well within the libraries'
// 32-bit fields.
constexpr size_t kInChunk = size_t{1} << 20;
// The output buffer for one inflate or decompress call is 4 MiB, so each call hands at most that
// much to the destination.
constexpr size_t kOutChunk = size_t{4} << 20;
// Used when the caller passes a memory limit of 0: up to 64 MiB stay in the memory file before
// everything moves to a scratch file.
constexpr size_t kDefaultMemoryLimit = size_t{64} << 20;

#ifdef JX_HAVE_ISAL
// ISA-L is loaded, from the file found at build time, when gzip data is
// first met: linked in, it would be mapped and bound at every start of the
// program, for the few runs that meet gzip data.  Without it, zlib serves.
struct IsalCalls {
  // Each pointer takes its type from the header's own declaration, so calls through it are checked
  // against the real signatures.
  decltype(&::isal_inflate_init) inflate_init = nullptr;
  decltype(&::isal_inflate) inflate = nullptr;
  decltype(&::isal_inflate_reset) inflate_reset = nullptr;
  decltype(&::isal_deflate_init) deflate_init = nullptr;
  decltype(&::isal_deflate) deflate = nullptr;
};
// It is written only once, under g_isal_once, and is read only after g_isal_loaded has been set
// true.
IsalCalls g_isal;
bool g_isal_loaded = false;
std::once_flag g_isal_once;

template <class F>
bool bind(void* handle, const char* name, F& f) {
  // The symbol address from dlsym is cast to the exact function pointer type; a missing symbol
  // leaves null.
  f = reinterpret_cast<F>(::dlsym(handle, name));
  return f != nullptr;
}

void load_isal() {
  // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here and not at a
  // later call; RTLD_LOCAL keeps the library's symbols out of the global namespace.
  void* h = ::dlopen(JX_ISAL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  if (!h) return;
  IsalCalls c;
  // All five must bind before g_isal is assigned, so a partial set is never seen; if any is
  // missing the handle is closed and zlib is used.
  if (bind(h, "isal_inflate_init", c.inflate_init) && bind(h, "isal_inflate", c.inflate) &&
      bind(h, "isal_inflate_reset", c.inflate_reset) &&
      bind(h, "isal_deflate_init", c.deflate_init) && bind(h, "isal_deflate", c.deflate)) {
    g_isal = c;
    g_isal_loaded = true;
  } else {
    ::dlclose(h);
  }
}
#endif

// The test flag is checked before call_once, so setting it prevents any load; the load is tried at
// most once per process, and a failure is not retried.
bool use_isal() {
#ifdef JX_HAVE_ISAL
  if (jx_compress_force_zlib) return false;
  std::call_once(g_isal_once, load_isal);
  return g_isal_loaded;
#else
  return false;
#endif
}

// The length test is strict, so a name that is only the suffix, such as ".gz", does not match,
// while "a.gz" (4 characters against 3) does.
bool has_suffix(const char* name, const char* suffix) {
  const size_t n = std::strlen(name), s = std::strlen(suffix);
  return n > s && std::strcmp(name + n - s, suffix) == 0;
}

// Loops over partial writes, advancing by the count written, and retries writes cut short by a
// signal (EINTR); any other error returns false with errno set.
bool write_all(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Where decompressed bytes go: a memory file while the total is within the
// limit, then an unlinked scratch file holding everything.
class Destination {
 public:
  explicit Destination(size_t limit) : limit_(limit) {}
  ~Destination() {
    if (file_) std::fclose(file_);
    else if (fd_ >= 0) ::close(fd_);
  }
  // If memfd_create fails, everything goes to a scratch file from the start; file_ is then set, so
  // the limit is never tested again.
  bool open(std::string* reason) {
    fd_ = ::memfd_create("jx_decompressed", MFD_CLOEXEC);
    if (fd_ < 0) return to_scratch_file(reason);
    return true;
  }
  bool write(const uint8_t* p, size_t n, std::string* reason) {
    if (n == 0) return true;
    // Example: limit 64 MiB, 62 MiB written, 4 MiB more gives 66 MiB, above the limit, so the 62
    // MiB move to a scratch file first and the 4 MiB are written there.
    if (!file_ && total_ + n > limit_ && !to_scratch_file(reason)) return false;
    if (!write_all(fd_, p, n)) {
      *reason = std::string("unable to write the uncompressed data: ") + std::strerror(errno);
      return false;
    }
    total_ += n;
    return true;
  }
  // The contents as a stream at position 0; the destination lets go of it.
  FILE* release(std::string* reason) {
    // A memory file still has no stream, so its descriptor is wrapped; after this the stream owns
    // the descriptor.
    FILE* f = file_;
    if (!f) {
      f = ::fdopen(fd_, "w+b");
      if (!f) {
        *reason = std::string("unable to open the uncompressed data: ") + std::strerror(errno);
        return nullptr;
      }
    }
    // Clearing both members keeps the destructor from closing what the caller now owns.
    file_ = nullptr;
    fd_ = -1;
    if (std::fseek(f, 0, SEEK_SET) != 0) {
      std::fclose(f);
      *reason = "unable to rewind the uncompressed data";
      return nullptr;
    }
    return f;
  }

 private:
  // The XXXXXX tail is the template jx_open_unique_tmp passes to mkstemp; that function also
  // unlinks the name at once.
  bool to_scratch_file(std::string* reason) {
    std::string path = std::string(jx_tmp_dir_from_env()) + "/jx_unpacked_XXXXXX";
    FILE* f = jx_open_unique_tmp(path);
    if (!f) {
      *reason = std::string("unable to create a scratch file in ") + jx_tmp_dir_from_env() +
                ": " + std::strerror(errno);
      return false;
    }
    const int nfd = ::fileno(f);
    if (fd_ >= 0) {
      // Move what the memory file holds so far.
      std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[kInChunk]);
      // The memory file's position is at its end after the writes, so it is rewound before
      // copying.
      bool ok = buf && ::lseek(fd_, 0, SEEK_SET) == 0;
      while (ok) {
        const ssize_t r = ::read(fd_, buf.get(), kInChunk);
        if (r < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the memory file and counts as success; a negative read is an
        // error.
        if (r <= 0) {
          ok = r == 0;
          break;
        }
        ok = write_all(nfd, buf.get(), static_cast<size_t>(r));
      }
      ::close(fd_);
      if (!ok) {
        std::fclose(f);
        // The memory file was closed above, so the descriptor is forgotten before returning the
        // error.
        fd_ = -1;
        *reason = std::string("unable to write the uncompressed data: ") + std::strerror(errno);
        return false;
      }
    }
    file_ = f;
    // From here fd_ is the stream's own descriptor: writes go straight to it, while closing
    // belongs to file_ alone, as the destructor does.
    fd_ = nfd;
    return true;
  }

  size_t limit_;
  int fd_ = -1;
  FILE* file_ = nullptr;
  // Bytes written so far, used only to decide when the limit is crossed.
  uint64_t total_ = 0;
};

// Compressed input read in blocks.
class Source {
 public:
  // The buffer allocation may fail without throwing; callers must check ok() before fill().
  explicit Source(FILE* f) : f_(f), buf_(new (std::nothrow) uint8_t[kInChunk]) {}
  bool ok() const { return buf_ != nullptr; }
  // Refills when empty; false at end of file (or on a read error, in err).
  bool fill() {
    // Unread bytes are kept; a new block is read only once the decoder has used all of them.
    if (avail_ > 0) return true;
    const size_t n = std::fread(buf_.get(), 1, kInChunk, f_);
    if (n == 0) {
      // err_ tells a read error apart from a plain end of file, since both return false.
      err_ = std::ferror(f_) != 0;
      return false;
    }
    next_ = buf_.get();
    avail_ = n;
    return true;
  }
  // Only zero bytes left (padding some tools add after the last member).
  bool rest_is_zero() {
    // Scans what is buffered, then keeps reading until end of file; the first non-zero byte or a
    // read error makes it false.
    do {
      for (size_t i = 0; i < avail_; ++i)
        if (next_[i] != 0) return false;
      avail_ = 0;
    } while (fill());
    return !err_;
  }
  // Public so each decoder can hand back the unread rest of the block after every library call.
  uint8_t* next_ = nullptr;
  size_t avail_ = 0;
  bool err_ = false;

 private:
  FILE* f_;
  std::unique_ptr<uint8_t[]> buf_;
};

const char* kDamaged = "compressed data is damaged";

// Example: damaged("checksum error") gives "compressed data is damaged (checksum error)".
std::string damaged(const char* what) { return std::string(kDamaged) + " (" + what + ")"; }

#ifdef JX_HAVE_ISAL
// Each pass gives ISA-L all unread input and a fresh 4 MiB output buffer, writes what came out,
// and stores the unconsumed input position back into in, so the next fill reads again only once
// the block is used up.
bool gunzip_isal(Source& in, Destination& out, uint8_t* obuf, std::string* reason) {
  std::unique_ptr<inflate_state> st(new (std::nothrow) inflate_state);
  if (!st) {
    *reason = "unable to allocate the decompression state";
    return false;
  }
  g_isal.inflate_init(st.get());
  // The gzip flag makes the header and trailer checksum be parsed and checked; reset clears it, so
  // it is set again for every later member.
  st->crc_flag = ISAL_GZIP;
  bool any_member = false;
  for (;;) {
    if (!in.fill()) {
      if (in.err_) *reason = "unable to read the compressed file";
      else *reason = damaged(any_member ? "unexpected end of file" : "empty file");
      return false;
    }
    st->next_in = in.next_;
    st->avail_in = static_cast<uint32_t>(in.avail_);
    st->next_out = obuf;
    st->avail_out = static_cast<uint32_t>(kOutChunk);
    const int r = g_isal.inflate(st.get());
    in.next_ = st->next_in;
    in.avail_ = st->avail_in;
    if (r < 0) {
      *reason = damaged(r == ISAL_INVALID_WRAPPER ? "not in gzip format"
                        : r == ISAL_INCORRECT_CHECKSUM ? "checksum error"
                                                       : "invalid compressed block");
      return false;
    }
    any_member = true;
    if (!out.write(obuf, kOutChunk - st->avail_out, reason)) return false;
    // At the end of a member, more non-zero input is taken as a further member; a zero byte starts
    // padding, and then all remaining bytes must be zero.
    if (st->block_state == ISAL_BLOCK_FINISH) {
      // End of a member: another one may follow.
      if (!in.fill()) {
        if (in.err_) {
          *reason = "unable to read the compressed file";
          return false;
        }
        return true;
      }
      if (in.avail_ >= 1 && in.next_[0] == 0) {
        if (in.rest_is_zero()) return true;
        *reason = damaged("trailing garbage");
        return false;
      }
      // The same state is reused for the next member.
      g_isal.inflate_reset(st.get());
      st->crc_flag = ISAL_GZIP;
    }
  }
}
#endif

bool gunzip_zlib(Source& in, Destination& out, uint8_t* obuf, std::string* reason) {
  z_stream z{};
  // Window bits of 16 + MAX_WBITS make zlib accept only a gzip wrapper and check its trailer.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    *reason = "unable to start gzip decompression";
    return false;
  }
  // Guard that calls inflateEnd on every return path.
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};
  bool any_member = false;
  for (;;) {
    if (!in.fill()) {
      if (in.err_) *reason = "unable to read the compressed file";
      else *reason = damaged(any_member ? "unexpected end of file" : "empty file");
      return false;
    }
    z.next_in = in.next_;
    z.avail_in = static_cast<uInt>(in.avail_);
    z.next_out = obuf;
    z.avail_out = static_cast<uInt>(kOutChunk);
    const int r = inflate(&z, Z_NO_FLUSH);
    in.next_ = z.next_in;
    in.avail_ = z.avail_in;
    // Z_BUF_ERROR only means no progress was possible with this input or output, so the loop goes
    // on to refill rather than fail.
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
      *reason = damaged(z.msg ? z.msg : "invalid compressed data");
      return false;
    }
    any_member = true;
    if (!out.write(obuf, kOutChunk - z.avail_out, reason)) return false;
    if (r == Z_STREAM_END) {
      if (!in.fill()) {
        if (in.err_) {
          *reason = "unable to read the compressed file";
          return false;
        }
        return true;
      }
      if (in.next_[0] == 0) {
        if (in.rest_is_zero()) return true;
        *reason = damaged("trailing garbage");
        return false;
      }
      // inflateReset keeps the allocated state and starts the next member.
      inflateReset(&z);
    }
  }
}

bool bunzip(Source& in, Destination& out, uint8_t* obuf, std::string* reason) {
  bz_stream b{};
  // Zero verbosity and zero for the small-memory option, so the faster, larger decoder is used.
  if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) {
    *reason = "unable to start bzip2 decompression";
    return false;
  }
  bool any_stream = false;
  for (;;) {
    if (!in.fill()) {
      BZ2_bzDecompressEnd(&b);
      if (in.err_) *reason = "unable to read the compressed file";
      else *reason = damaged(any_stream ? "unexpected end of file" : "empty file");
      return false;
    }
    b.next_in = reinterpret_cast<char*>(in.next_);
    b.avail_in = static_cast<unsigned>(in.avail_);
    b.next_out = reinterpret_cast<char*>(obuf);
    b.avail_out = static_cast<unsigned>(kOutChunk);
    const int r = BZ2_bzDecompress(&b);
    in.next_ = reinterpret_cast<uint8_t*>(b.next_in);
    in.avail_ = b.avail_in;
    if (r != BZ_OK && r != BZ_STREAM_END) {
      BZ2_bzDecompressEnd(&b);
      *reason = damaged(r == BZ_DATA_ERROR_MAGIC ? "not in bzip2 format" : "invalid compressed block");
      return false;
    }
    any_stream = true;
    if (!out.write(obuf, kOutChunk - b.avail_out, reason)) {
      BZ2_bzDecompressEnd(&b);
      return false;
    }
    if (r == BZ_STREAM_END) {
      // The ended stream is freed before the next one is looked for; every exit path from here on
      // therefore skips another end call.
      BZ2_bzDecompressEnd(&b);
      // Concatenated streams (as parallel bzip2 tools write) read whole.
      if (!in.fill()) {
        if (in.err_) {
          *reason = "unable to read the compressed file";
          return false;
        }
        return true;
      }
      if (in.next_[0] == 0) {
        if (in.rest_is_zero()) return true;
        *reason = damaged("trailing garbage");
        return false;
      }
      // The struct is zeroed before the new init so its allocator fields are null and bzip2 uses
      // its default allocator.
      b = bz_stream{};
      if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) {
        *reason = "unable to start bzip2 decompression";
        return false;
      }
    }
  }
}

// ---- writing ----

constexpr size_t kWriteChunk = size_t{1} << 20;

// State behind the write stream: kind picks the library, isal is true only after the ISA-L state
// is set up, out is the single output buffer reused by every call, and failed, once set, stays
// set.
struct Compressor {
  int kind = JX_COMPRESSION_NONE;
  FILE* sink = nullptr;
  bool failed = false;
  bool isal = false;
  std::unique_ptr<uint8_t[]> out;
#ifdef JX_HAVE_ISAL
  std::unique_ptr<isal_zstream> zs;
  std::unique_ptr<uint8_t[]> level_buf;
#endif
  z_stream z{};
  bz_stream b{};

  // After the first failed write nothing more is written and every later call returns false.
  bool emit(size_t n) {
    if (n > 0 && !failed && std::fwrite(out.get(), 1, n, sink) != n) failed = true;
    return !failed;
  }

  // Feeds n bytes (finish: the last call, ending the stream).
  bool feed(const uint8_t* p, size_t n, bool finish) {
    if (kind == JX_COMPRESSION_GZIP && isal) {
#ifdef JX_HAVE_ISAL
      zs->next_in = const_cast<uint8_t*>(p);
      zs->avail_in = static_cast<uint32_t>(n);
      zs->end_of_stream = finish ? 1 : 0;
      zs->flush = NO_FLUSH;
      // It keeps going while input remains, while the output buffer came back full and more may
      // wait, or, when finishing, until ISA-L reaches its end state.
      do {
        zs->next_out = out.get();
        zs->avail_out = static_cast<uint32_t>(kWriteChunk);
        if (g_isal.deflate(zs.get()) != COMP_OK) return failed = true, false;
        if (!emit(kWriteChunk - zs->avail_out)) return false;
      } while (zs->avail_in > 0 || zs->avail_out == 0 ||
               (finish && zs->internal_state.state != ZSTATE_END));
#endif
      return true;
    }
    if (kind == JX_COMPRESSION_GZIP) {
      z.next_in = const_cast<uint8_t*>(p);
      z.avail_in = static_cast<uInt>(n);
      for (;;) {
        z.next_out = out.get();
        z.avail_out = static_cast<uInt>(kWriteChunk);
        const int r = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (r == Z_STREAM_ERROR) return failed = true, false;
        if (!emit(kWriteChunk - z.avail_out)) return false;
        // A full output buffer means more output may be pending, so the loop stops only on empty
        // input with room left in the buffer.
        if (finish ? r == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) break;
      }
      return true;
    }
    b.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(p));
    b.avail_in = static_cast<unsigned>(n);
    for (;;) {
      b.next_out = reinterpret_cast<char*>(out.get());
      b.avail_out = static_cast<unsigned>(kWriteChunk);
      const int r = BZ2_bzCompress(&b, finish ? BZ_FINISH : BZ_RUN);
      // Negative bzip2 results are errors.
      if (r < 0) return failed = true, false;
      if (!emit(kWriteChunk - b.avail_out)) return false;
      if (finish ? r == BZ_STREAM_END : (b.avail_in == 0 && b.avail_out != 0)) break;
    }
    return true;
  }

  // ISA-L has no end call; its state and level buffer go with the unique_ptrs.
  ~Compressor() {
    if (kind == JX_COMPRESSION_GZIP && !isal) deflateEnd(&z);
    if (kind == JX_COMPRESSION_BZIP2) BZ2_bzCompressEnd(&b);
  }
};

// The stdio write callback: it feeds the data in 1 GiB pieces, so a 3 GiB write becomes three feed
// calls; -1 marks the stream as failed.
ssize_t cookie_write(void* c, const char* buf, size_t n) {
  auto* k = static_cast<Compressor*>(c);
  // Feed in pieces that fit the 32-bit counts of the libraries.
  size_t done = 0;
  while (done < n) {
    // Pieces of at most 1 GiB fit the libraries' 32-bit counts.
    const size_t piece = std::min(n - done, size_t{1} << 30);
    if (!k->feed(reinterpret_cast<const uint8_t*>(buf) + done, piece, false)) return -1;
    done += piece;
  }
  return static_cast<ssize_t>(n);
}

// The stdio close callback deletes the Compressor on every path; it writes the stream end only if
// nothing failed before, and it flushes the sink but leaves it open for its owner.
int cookie_close(void* c) {
  std::unique_ptr<Compressor> k(static_cast<Compressor*>(c));
  if (!k->failed) k->feed(nullptr, 0, true);
  if (!k->failed && std::fflush(k->sink) != 0) k->failed = true;
  return k->failed ? -1 : 0;
}

}  // namespace

// Suffixes are matched case-sensitively and only at the end of the name; a null name counts as
// uncompressed.
int jx_compression_of_name(const char* file_name) {
  if (!file_name) return JX_COMPRESSION_NONE;
  if (has_suffix(file_name, ".gz")) return JX_COMPRESSION_GZIP;
  if (has_suffix(file_name, ".bz2")) return JX_COMPRESSION_BZIP2;
  if (has_suffix(file_name, ".Z")) return JX_COMPRESSION_Z;
  return JX_COMPRESSION_NONE;
}

const char* jx_gzip_library() { return use_isal() ? "isa-l" : "zlib"; }

// Decompresses the whole file before returning; on success the caller owns a stream at position 0,
// and on failure reason is set and the destination's destructor closes its file.
FILE* jx_open_decompressed(const char* file_name, int kind, std::string* reason,
                           size_t memory_limit) {
  std::string local;
  // A null reason is redirected to a local string, so the code below can always set it.
  if (!reason) reason = &local;
  if (kind != JX_COMPRESSION_GZIP && kind != JX_COMPRESSION_BZIP2) {
    *reason = "this compression is not read";
    return nullptr;
  }
  FILE* f = std::fopen(file_name, "rb");
  if (!f) {
    *reason = std::string(file_name) + ": " + std::strerror(errno);
    return nullptr;
  }
  Source in(f);
  Destination out(memory_limit ? memory_limit : kDefaultMemoryLimit);
  std::unique_ptr<uint8_t[]> obuf(new (std::nothrow) uint8_t[kOutChunk]);
  bool ok = in.ok() && obuf != nullptr;
  if (!ok) *reason = "unable to allocate decompression buffers";
  if (ok) ok = out.open(reason);
  if (ok) {
    // bzip2 never reaches use_isal, so ISA-L is loaded only for gzip data.
    if (kind == JX_COMPRESSION_BZIP2) ok = bunzip(in, out, obuf.get(), reason);
#ifdef JX_HAVE_ISAL
    else if (use_isal()) ok = gunzip_isal(in, out, obuf.get(), reason);
#endif
    else ok = gunzip_zlib(in, out, obuf.get(), reason);
  }
  std::fclose(f);
  if (!ok) return nullptr;
  return out.release(reason);
}

// Returns a write stream that compresses into sink; closing it ends the compressed data, frees the
// state and leaves sink open. Null for a null sink, another kind or any setup failure.
FILE* jx_compress_stream_open(int kind, FILE* sink) {
  if (!sink || (kind != JX_COMPRESSION_GZIP && kind != JX_COMPRESSION_BZIP2)) return nullptr;
  std::unique_ptr<Compressor> k(new (std::nothrow) Compressor);
  if (!k) return nullptr;
  k->sink = sink;
  k->out.reset(new (std::nothrow) uint8_t[kWriteChunk]);
  if (!k->out) return nullptr;
  if (kind == JX_COMPRESSION_GZIP && use_isal()) {
#ifdef JX_HAVE_ISAL
    k->zs.reset(new (std::nothrow) isal_zstream);
    // ISA-L level 1 needs a work buffer of the size its header gives.
    k->level_buf.reset(new (std::nothrow) uint8_t[ISAL_DEF_LVL1_DEFAULT]);
    if (!k->zs || !k->level_buf) return nullptr;
    g_isal.deflate_init(k->zs.get());
    k->zs->gzip_flag = IGZIP_GZIP;
    k->zs->level = 1;
    k->zs->level_buf = k->level_buf.get();
    k->zs->level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    k->isal = true;
#endif
  } else if (kind == JX_COMPRESSION_GZIP) {
    // Level 1, gzip wrapper through 16 + MAX_WBITS, memory level 8.
    if (deflateInit2(&k->z, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return nullptr;
  } else {
    // Block size 9 (the largest), no verbosity, default work factor.
    if (BZ2_bzCompressInit(&k->b, 9, 0, 0) != BZ_OK) return nullptr;
  }
  // kind is set only after setup succeeded, so the destructor never ends a stream that was never
  // started.
  k->kind = kind;
  cookie_io_functions_t io{};
  io.write = cookie_write;
  io.close = cookie_close;
  // If fopencookie fails, k still owns the Compressor and deletes it.
  FILE* f = ::fopencookie(k.get(), "wb", io);
  if (!f) return nullptr;
  // The stream now owns the Compressor; cookie_close deletes it.
  k.release();
  // Big writes pass straight through; small ones gather in a large buffer.
  std::setvbuf(f, nullptr, _IOFBF, kWriteChunk);
  return f;
}

// Returns 0 with a /proc/self/fd path to the decompressed copy, 1 when the file cannot be opened,
// 2 when decompression fails; the single cached copy is shared by all calls, so asking for another
// file closes the copy behind paths given earlier.
int jx_decompressed_path(const char* file_name, std::string* path, std::string* reason) {
  // The copy of the last file asked for, kept while the same file (same
  // name, inode, size and time) is asked for again; its file has no name
  // and vanishes with it or with the process.
  struct Copy {
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    struct timespec mtime {};
    FILE* file = nullptr;
  };
  static Copy copy;
  FILE* probe = std::fopen(file_name, "rb");
  if (!probe) {
    *reason = std::string(file_name) + ": " + std::strerror(errno);
    return 1;
  }
  struct stat st {};
  // fstat on the opened stream describes the file that was actually opened.
  const bool known = ::fstat(::fileno(probe), &st) == 0;
  std::fclose(probe);
  // An unknown stat never counts as the same file, so each such call decompresses again.
  const bool same = known && copy.file && copy.name == file_name && copy.dev == st.st_dev &&
                    copy.ino == st.st_ino && copy.size == st.st_size &&
                    copy.mtime.tv_sec == st.st_mtim.tv_sec &&
                    copy.mtime.tv_nsec == st.st_mtim.tv_nsec;
  if (!same) {
    if (copy.file) std::fclose(copy.file);
    // The old copy is dropped before decompressing, so a failure leaves no stale copy behind.
    copy = Copy{};
    // The kind comes from the name; a name that is neither .gz nor .bz2 fails here with result 2.
    FILE* f = jx_open_decompressed(file_name, jx_compression_of_name(file_name), reason);
    if (!f) return 2;
    copy.name = file_name;
    if (known) {
      copy.dev = st.st_dev;
      copy.ino = st.st_ino;
      copy.size = st.st_size;
      copy.mtime = st.st_mtim;
    }
    copy.file = f;
  }
  *path = "/proc/self/fd/" + std::to_string(::fileno(copy.file));
  return 0;
}

// Returns 0 or family. With the uncompress hook set, every compressed kind, .Z included, goes to
// the hook and Data_File_Name is left as it was.
int jx_resolve_input_data_file(const std::string& File_Name, std::string& Data_File_Name,
                               int family, const char* noun) {
  const int kind = jx_compression_of_name(File_Name.c_str());
  if (kind == JX_COMPRESSION_NONE) return 0;
  if (jx_uncompress_hook_set()) {
    if (jx_uncompress_file(File_Name.c_str()) != 0) {
      jx_error_message_f("*** ERROR %i : unable to uncompress %s ***", family, noun);
      return family;
    }
    return 0;
  }
  if (kind == JX_COMPRESSION_Z) {
    jx_error_message_f("*** ERROR %i : .Z compressed files are not read; decompress %s with "
                       "gzip -d first ***",
                       family, File_Name.c_str());
    return family;
  }
  std::string path, reason;
  const int result = jx_decompressed_path(File_Name.c_str(), &path, &reason);
  if (result == 0) {
    Data_File_Name = path;
    return 0;
  }
  if (result == 1) {
    // The file could not be opened: the original name is kept, so the reader's own open reports
    // the failure.
    Data_File_Name = File_Name;
    return 0;
  }
  jx_error_message_f("*** ERROR %i : error reading %s ***", family, noun);
  jx_error_message_f("*** %s: %s ***", File_Name.c_str(), reason.c_str());
  return family;
}

namespace {
// True for anything stat finds, of any file type.
bool path_exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}
}  // namespace

int jx_prepare_input_data_file(const std::string& File_Name, std::string& Data_File_Name,
                               int Check_Regular, int family, int read_family,
                               const char* noun) {
  const bool compressed = jx_compression_of_name(File_Name.c_str()) != JX_COMPRESSION_NONE;
  // With Check_Regular 1, the compressed file itself is checked when the name is compressed, else
  // Data_File_Name.
  if (Check_Regular == 1)
    if (int err = jx_check_input_regular(compressed ? File_Name.c_str() : Data_File_Name.c_str(),
                                         family))
      return err;
  if (!compressed) return 0;
  const bool hook = jx_uncompress_hook_set();
  // read_family is the code for read errors, family for every other error.
  if (int err = jx_resolve_input_data_file(File_Name, Data_File_Name, read_family, noun))
    return err;
  // Neither file there: the reader's open fails with its own line.
  if (hook && !path_exists(Data_File_Name) && path_exists(File_Name)) {
    jx_error_message_f(
        "*** ERROR %i : compressed input files are not supported; uncompress %s first ***",
        family, File_Name.c_str());
    return family;
  }
  return 0;
}

void jx_report_data_file_name(const std::string& Data_File_Name,
                              const std::string& compression_suffix) {
  // The name is printed only when a compression suffix is given.
  if (!compression_suffix.empty())
    jx_message_f("JX_IO    : Data File Name    = %s", Data_File_Name.c_str());
}
