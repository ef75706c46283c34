// The CGNS library.  It brings HDF5, and the shared HDF5 brings some thirty
// network and crypto libraries: about 17 ms of start-up and 6 MB of memory
// that every other conversion would pay.  Where the build finds the static
// archives, the library is linked from them (JX_CGNS_LINKED) and costs
// nothing until called.  Otherwise the shared library is loaded by its file
// name when the program first meets a CGNS file.
//
// Calls go through JX_CG(cg_name)(arguments): the function of the library,
// with the type cgnslib.h declares for it.  The entry points of the module
// call jx_cgns_library_available() first, so a call never finds the library
// missing.
#pragma once

#include <cgnslib.h>

// Loads the library once (linked: nothing to do).  Returns 0, or 1 after
// printing line and then "*** <library file>: <reason> ***".
int jx_cgns_library_available(const char* line);

#ifdef JX_CGNS_LINKED

#define JX_CG(name) (&::name)

#else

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

#endif
