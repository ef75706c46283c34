// Loading the CGNS library (see cgns_library.h).
#include "cgns/cgns_library.h"

#ifdef JX_CGNS_LINKED

int jx_cgns_library_available(const char*) { return 0; }

#else

#include <dlfcn.h>

#include <mutex>

#include "jx/jx_message.h"

namespace {

void* g_handle = nullptr;
const char* g_error = nullptr;
std::once_flag g_once;

// Functions of the library and of the thirty-odd libraries it brings are
// bound when first called: binding them all at load time costs about five
// million instructions (a quarter of the load) for functions a conversion
// never calls.
void load() {
  g_handle = ::dlopen(JX_CGNS_LIBRARY_FILE, RTLD_LAZY | RTLD_LOCAL);
  if (!g_handle) g_error = ::dlerror();
}

}  // namespace

int jx_cgns_library_available(const char* line) {
  std::call_once(g_once, load);
  if (g_handle) return 0;
  jx_error_message(line);
  jx_error_message_f("*** %s: %s ***", JX_CGNS_LIBRARY_FILE,
                     g_error ? g_error : "cannot be loaded");
  return 1;
}

void* jx_cgns_library_symbol(const char* name) {
  return g_handle ? ::dlsym(g_handle, name) : nullptr;
}

#endif
