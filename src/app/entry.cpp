// Program entry: re-run check, version options, format slots, mode choice.
#include <cstring>

#include "app/app.h"
#include "jx/jx_env.h"
#include "jx/jx_message.h"

// For example, 603 gives 91, 256 gives 1 because its low byte is 0, and -1 gives 255.
int jx_exit_status(int result) {
  if (result == 0) return 0;
  int low = result & 0xFF;
  return low == 0 ? 1 : low;
}

int jx_convert_main(int argc, char** argv) {
  // A version directory given with -v replaces this process.
  int rerun = jx_rerun(1, argc, argv);
  // A non-zero result from jx_rerun is returned unchanged.
  if (rerun != 0) return rerun;

  // Version options, recognised as the first argument only.
  if (argc > 1) {
    const char* a = argv[1];
    // "-ver" prints only the jx_io version number, cut to 80 characters.
    if (std::strcmp(a, "-ver") == 0 || std::strcmp(a, "--ver") == 0) {
      VersionRecord r;
      jx_io_version(r);
      jx_message(jx_format("%s", r.version_number.c_str()).substr(0, 80));
      return 0;
    }
    bool build = std::strcmp(a, "-build") == 0 || std::strcmp(a, "--build") == 0;
    bool version = std::strcmp(a, "-version") == 0 || std::strcmp(a, "--version") == 0;
    if (build || version) {
      // With "-build", message output is off while the module blocks are listed. It is turned on
      // again only for the short build number.
      if (build) jx_message("TURN_OFF_jx_message_OUTPUT");
      jx_list_version("jx_io", jx_io_version);
      jx_list_version("jx_cpp", jx_cpp_version);
      jx_list_version("jx3", jx3_version);
      jx_list_version("jx2", jx2_version);
      jx_list_version("jx", jx_version);
      jx_list_version("cgns", cgns_version);
      jx_list_version("mesh_jx_io", mesh_jx_io_version);
      if (version) {
        // This prints the long build number and resets the build number sums.
        jx_list_version("Build_Number", nullptr);
      } else {
        jx_message("TURN_ON_jx_message_OUTPUT");
        jx_list_version("*Build_Number", nullptr);
      }
      return 0;
    }
  }

  // The slots are filled before either driver runs.
  jx_fill_format_slots();

  // Mode 3 is the default. A "-2" or "-2d" anywhere in the arguments selects 2D.
  int mode = 3;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-2") == 0 || std::strcmp(argv[i], "-2d") == 0) mode = 2;

  return mode == 2 ? jx_convert_2d(argc, argv) : jx_convert_3d(argc, argv);
}
