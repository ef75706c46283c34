/*
 * Gives each fuzz target one scratch directory per process, created on first use and removed at
 * exit, writes inputs into it, and switches off message output once.
 */
#include "fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "jx/jx_message.h"

namespace jxf {

namespace {
std::string g_dir;
void remove_dir() {
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}
}  // namespace

const std::string& scratch_dir() {
  if (g_dir.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/jx_fuzz_XXXXXX";
    // mkdtemp fills in the XXXXXX in place; if it fails, the run aborts.
    if (!mkdtemp(tmpl.data())) std::abort();
    g_dir = tmpl;
    std::atexit(remove_dir);
  }
  return g_dir;
}

std::string put_file(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = scratch_dir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  // Empty input skips fwrite and leaves an empty file; a short write aborts.
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

void quiet() {
  static bool done = false;
  if (done) return;
  done = true;
  jx_message("TURN_OFF_jx_message_OUTPUT");
  jx_error_message("TURN_OFF_jx_error_message_OUTPUT");
}

}  // namespace jxf
