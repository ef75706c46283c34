// The CGNS library, loaded when the program first meets a CGNS file rather
// than at start-up: it brings HDF5 and, through it, some thirty network and
// crypto libraries, about 10 MB of memory and milliseconds of start-up that
// every other conversion would otherwise pay.
//
// Calls go through JX_CG(cg_name)(arguments): the function of the loaded
// library, with the type cgnslib.h declares for it.  The entry points of the
// module call jx_cgns_library_available() first, so a call never finds the
// library missing.
#pragma once

#include <cgnslib.h>

// Loads the library once.  Returns 0, or 1 after printing line and then
// "*** <library file>: <reason> ***".
int jx_cgns_library_available(const char* line);

// The address of a function of the loaded library (null if not loaded).
void* jx_cgns_library_symbol(const char* name);

template <class F>
F* jx_cgns_function(const char* name) {
  return reinterpret_cast<F*>(jx_cgns_library_symbol(name));
}

// The function cg_name of the loaded library, looked up once per call site.
#define JX_CG(name)                                                                 \
  ([]() {                                                                           \
    static decltype(&::name) f = jx_cgns_function<decltype(::name)>(#name);          \
    return f;                                                                       \
  }())
