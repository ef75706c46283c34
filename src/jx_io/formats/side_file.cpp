// Side files written beside a main output, through the safe-output path.
#include "jx_io/formats/side_file.h"

#include "jx/jx_message.h"
#include "jx/jx_output.h"

int jx_io_side_file_open(const std::string& name, const char* open_error, SideFile& side) {
  // Clearing side first means a failed open leaves Out null, so a later close returns 1 without
  // touching any output.
  side = SideFile();
  side.Name = name;
  if (jx_output_begin(name.c_str(), 0, &side.Out) != 0) {
    jx_error_message(open_error);
    jx_output_say_why();
    return 1;
  }
  side.Stream = jx_output_stream(side.Out);
  return 0;
}

int jx_io_side_file_close(SideFile& side, bool ok, const char* write_error) {
  if (side.Out == nullptr) return 1;
  JxOutput* out = side.Out;
  // Out and Stream are cleared before the abort or commit, so a second close of the same side
  // returns 1 at once.
  side.Out = nullptr;
  side.Stream = nullptr;
  if (!ok) {
    jx_output_abort(out);
    return 1;
  }
  if (jx_output_commit(out, 1) != 0) {
    jx_error_message(write_error);
    jx_output_say_why();
    return 1;
  }
  return 0;
}
