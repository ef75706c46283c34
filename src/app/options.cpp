// Converter options: the converter's parameter definitions and the
// argument intake.
#include "app/options.h"

#include <cstring>
#include <string>
#include <vector>

#include "jx/jx_message.h"
#include "jx/jx_param.h"
#include "jx_io/jx_io_name.h"

namespace {

// kUsage and kPurpose are handed to jx_param_help as the usage line and the purpose text of the
// help listing.
constexpr const char* kUsage = "[input_file] [output_file]";
constexpr const char* kPurpose = "Convert standard JX_IO file types.";

// Shared long description of the 3D-only removal and renumbering options, so the table repeats one
// string instead of many copies.
constexpr const char* kOnly3D =
    "Only applicable for 3D grid files. ; "
    "Do not set this option directly using the Param_Name=Value mode.";

// The converter's option entries, in listing registration order.
struct OptionEntry {
  // Option word as typed on the command line; synonyms holds one alternate spelling or is empty.
  const char* name;
  const char* synonyms;
  // JX_PARAM_FLAG for a bare option, JX_PARAM_FLAG_VALUE for an option that takes a value after
  // it.
  int kind;
  int group;
  const char* short_desc;
  // The Param_Name=Value text the option stands for: -rm_hex means Vol_Hex_Flag=0, and for a value
  // option such as -ifile the value is appended after the "=".
  const char* setting;
  const char* long_desc;
};

// jx_convert_def_params registers these entries in array order and stops at the first one that
// fails, so the order here is the listing order.
const OptionEntry kOptions[] = {
    {"NULL", "", JX_PARAM_FLAG, 0, "", "", ""},
    {"-2d", "-2", JX_PARAM_FLAG, 1, "Convert a 2D planar grid file.", "Mode_Flag=2",
     "Only applicable for 2D grid files. ; "
     "Do not set this option directly using the Param_Name=Value mode."},
    {"-b", "", JX_PARAM_FLAG, 1, "Read in only the boundary grid.", "Bnd_Only_Flag=1",
     "If the input grid file is 3D and contains a volume grid then only the boundary surface "
     "portion is kept for output. ; "
     "If the input grid file is 2D and contains a planar grid then only the boundary edge "
     "portion is kept for output. ; "
     "Only applicable for 2D planar or 3D volume grid files. ; "
     "Do not set this option directly using the Param_Name=Value mode."},
    {"-br", "", JX_PARAM_FLAG, 1, "Read in only the boundary surface grid and separate.",
     "Bnd_Only_Flag=1 Separate_by_ID_Flag=1",
     "If the input grid file contains a volume grid then only the surface portion is kept for "
     "output. Re-order the surface grid such that it is sorted into groups by surface ID, and "
     "duplicate all nodes that are shared by faces with different surface IDs. ; "
     "Only applicable for 3D surface or volume grid files. ; "
     "Do not set this option directly using the Param_Name=Value mode."},
    {"-idr", "", JX_PARAM_FLAG, 1, "Renumber input surface face IDs consecutively 1,2,3...",
     "Renumber_ID_Flag=1", kOnly3D},
    {"-no_quad", "-nq", JX_PARAM_FLAG, 1, "Convert quads to trias.", "No_Quad_Flag=1",
     "Only applicable for 2D planar or 3D surface grid files. ; "
     "Do not set this option directly using the Param_Name=Value mode."},
    {"-vol_id", "", JX_PARAM_FLAG, 1, "Allocate, read, set, and write volume ID.",
     "Set_Vol_ID_Flag=1",
     "Only applicable for 3D volume grid files. ; "
     "Do not set this option directly using the Param_Name=Value mode."},
    // The word "rmt" is how this help text has always read.
    {"-rm_quad", "", JX_PARAM_FLAG, 1, "Delete boundary quad-faces in output file.",
     "Surf_Quad_Flag=0",
     "Only applicable for 3D grid files. ; "
     "Do rmt set this option directly using the Param_Name=Value mode."},
    {"-rm_tria", "", JX_PARAM_FLAG, 1, "Delete boundary tria-faces in output file.",
     "Surf_Tria_Flag=0", kOnly3D},
    {"-rm_hex", "", JX_PARAM_FLAG, 1, "Delete hex-elements in output file.", "Vol_Hex_Flag=0",
     kOnly3D},
    {"-rm_pyramid", "", JX_PARAM_FLAG, 1, "Delete pyramid-elements in output file.",
     "Vol_Pent_5_Flag=0", kOnly3D},
    {"-rm_prism", "", JX_PARAM_FLAG, 1, "Delete prism-elements in output file.",
     "Vol_Pent_6_Flag=0", kOnly3D},
    {"-rm_tet", "", JX_PARAM_FLAG, 1, "Delete tet-elements in output file.", "Vol_Tet_Flag=0",
     kOnly3D},
    {"-ifile", "-i", JX_PARAM_FLAG_VALUE, 1,
     "Specify input grid, node, or function file to convert.", "Input_File_Name=",
     "The input and output files must be of the same kind, i.e. grid, node, or function. ; "
     "Note that the input and output file names may be set using either both of the -ifile "
     "(or -i) and -ofile (or -o) option flags or by specifying both of the input and output "
     "file names directly without a parameter option flag. ; For example ; ; "
     "^ -i input_file -o output_file ; ; ^ or ; ; ^ input_file output_file ; ; "
     "^ Do not set this option directly using the Param_Name=Value mode."},
    {"-ofile", "-o", JX_PARAM_FLAG_VALUE, 1,
     "Specify output grid, node, or function file to convert.", "Output_File_Name=",
     "The input and output files must be of the same kind, i.e. grid, node, or function. ; "
     "Note that the input and output file names may be set using either both of the -ifile "
     "(or -i) and -ofile (or -o) option flags or by specifying both of the input and output "
     "file names directly without a parameter option flag. For example ; ; "
     "^ -i input_file -o output_file ; ; ^ or ; ; ^ input_file output_file ; ; "
     "^ Do not set this option directly using the Param_Name=Value mode."},
    {"-rm_ids", "", JX_PARAM_FLAG_VALUE, 1, "List of surface IDs to remove from the output grid.",
     "Rm_Surf_IDs=",
     "If the -rm_ids parameter vector is set then the boundary surface faces with the specified "
     "IDs will be removed from the output grid. Given -rm_ids id_1,id_2,...,id_n then remove "
     "all faces with surface IDs id_1 id_2 ... id_n. Commas are required between the surface "
     "IDs in the list. If only one ID is specified then it must be terminated with a comma. ; "
     "Only applicable for 3D grid files."},
};

// The converter's integer flags: name, default, minimum, maximum.
struct FlagEntry {
  // One integer parameter: def is its default and min..max its allowed range, for example
  // Mode_Flag defaults to 3 within 2..3.
  const char* name;
  int def;
  int min;
  int max;
};

// This order must match the pointer array in jx_convert_intake, which pairs the two by position:
// kFlags[6], Surf_Quad_Flag, is read into opts.Surf_Quad_Flag.
const FlagEntry kFlags[] = {
    {"Bnd_Only_Flag", 0, 0, 1},       {"Mode_Flag", 3, 2, 3},
    {"No_Quad_Flag", 0, 0, 1},        {"Renumber_ID_Flag", 0, 0, 1},
    {"Separate_by_ID_Flag", 0, 0, 1}, {"Set_Vol_ID_Flag", 0, 0, 1},
    {"Surf_Quad_Flag", 1, 0, 1},      {"Surf_Tria_Flag", 1, 0, 1},
    {"Vol_Hex_Flag", 1, 0, 1},        {"Vol_Pent_5_Flag", 1, 0, 1},
    {"Vol_Pent_6_Flag", 1, 0, 1},     {"Vol_Tet_Flag", 1, 0, 1},
};

// File-name help of the file-type registry for the current mode: 2D types
// in 2D mode, 3D types otherwise.
int convert_file_name_help(int mode, int level) {
  // Any mode other than 2, including the default 3, selects the 3D file types.
  return jx_io_file_name_help(mode == 2 ? 2 : 3, level);
}

// True when w equals either spelling of an option, for example "-i" or "-ifile".
bool is_option(const std::string& w, const char* a, const char* b) { return w == a || w == b; }

// Takes the file names from the argument words.  "-i x", "-ifile x",
// "-i=x" and "-ifile=x" (and the same with -o/-ofile) name a file
// explicitly; the first words that do not begin with "-" fill the names
// still empty, input first.  Every word taken is blanked.
void take_file_names(std::vector<std::string>& words, std::string& input, std::string& output) {
  // n counts argv[0], and both loops start at 1, so the program name is never taken as a file
  // name.
  int n = static_cast<int>(words.size());
  for (int i = 1; i < n; ++i) {
    std::string& w = words[static_cast<size_t>(i)];
    // Each word is tested first as an input option (k 0), then as an output option (k 1).
    for (int k = 0; k < 2; ++k) {
      const char* a = k == 0 ? "-i" : "-o";
      const char* b = k == 0 ? "-ifile" : "-ofile";
      std::string& name = k == 0 ? input : output;
      size_t eq = w.find('=');
      // "-i=x" gives eq 2 and prefix "-i", and x follows, so input becomes "x"; "-i=" with nothing
      // after is not taken and is left for argument processing.
      if (eq != std::string::npos && is_option(w.substr(0, eq), a, b) && eq + 1 < w.size()) {
        name = w.substr(eq + 1);
        w.clear();
      } else if (is_option(w, a, b) && i + 1 < n && !words[static_cast<size_t>(i + 1)].empty()) {
        name = words[static_cast<size_t>(i + 1)];
        w.clear();
        words[static_cast<size_t>(i + 1)].clear();
        // Skips the consumed value so it is not examined again as an option.
        ++i;
      }
    }
  }
  // Runs only while a name is still empty, and stops as soon as both are filled.
  for (int i = 1; i < n && (input.empty() || output.empty()); ++i) {
    std::string& w = words[static_cast<size_t>(i)];
    // Blanked words and option words are skipped, so "-b in out" gives input "in" and output
    // "out".
    if (w.empty() || w[0] == '-') continue;
    (input.empty() ? input : output) = w;
    w.clear();
  }
}

}  // namespace

// Defines the option table, then Rm_Surf_IDs, the two file names and the flags, returning the
// first nonzero error.
int jx_convert_def_params(ParamStruct* param) {
  for (const OptionEntry& o : kOptions) {
    // Arguments in the registry's order: name, synonyms, short text, long text, setting, group,
    // kind.
    int err = jx_param_def_string(o.name, o.synonyms, o.short_desc, o.long_desc, o.setting,
                                  o.group, o.kind, param);
    if (err != 0) return err;
  }

  // Rm_Surf_IDs is defined as an integer parameter and read back by the intake as a vector.
  int err = jx_param_def_int(
      "Rm_Surf_IDs", "", "List of surface IDs to remove from the output grid.",
      "If the Rm_Surf_IDs parameter vector is set then the boundary surface faces with the "
      "specified IDs will be removed from the output grid. ; Only applicable for 3D grid files.",
      4, 1, 0, 0, 0, param);
  if (err == 0) err = jx_param_def_string("Input_File_Name", "", "", "", "", 5, 1, param);
  if (err == 0) err = jx_param_def_string("Output_File_Name", "", "", "", "", 5, 1, param);
  // After an earlier failure the loop breaks, so no further flag is defined; defaults and bounds
  // come from kFlags.
  for (const FlagEntry& f : kFlags) {
    if (err != 0) break;
    err = jx_param_def_int(f.name, "", "", "", 5, 0, f.def, f.min, f.max, param);
  }
  if (err != 0) return err;

  // Defaults are applied only after every definition has succeeded.
  jx_param_reset_defaults(param);
  return 0;
}

int jx_convert_intake(int argc, char** argv, ConvertOptions& opts) {
  // Resetting first means a reused opts carries no name, flag or ID list over from an earlier
  // call.
  opts = ConvertOptions();

  // A copy of the argument vector in which the taken file names are
  // blanked, so that argument processing skips them.
  std::vector<std::string> words;
  // Null argv entries become empty words, which both file-name loops skip like taken words.
  for (int i = 0; i < argc; ++i) words.emplace_back(argv[i] ? argv[i] : "");
  std::string input, output;
  take_file_names(words, input, output);

  // File names longer than a registry slot are refused, never cut.
  const std::string* names[2] = {&input, &output};
  const char* labels[2] = {"Input_File_Name", "Output_File_Name"};
  int too_long = 0;
  for (int k = 0; k < 2; ++k) {
    // Both names are checked before returning, so each name that is too long gets its own line
    // before error 434.
    if (names[k]->size() > static_cast<size_t>(JX_PARAM_VALUE_LENGTH)) {
      jx_error_message(jx_format("JX PARAM : %-28s= PARAMETER VALUE TOO LONG", labels[k]));
      ++too_long;
    }
  }
  if (too_long > 0) {
    jx_error_message("*** ERROR 434: error in input parameters ***");
    return 434;
  }

  // Pointers into words, valid while words is unchanged; the nullptr ends the list as argv ends.
  std::vector<char*> args;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);

  // The registry: program parameters, the converter's definitions, then
  // the arguments.
  jx_param_add_def_routine(jx_convert_def_params);
  ParamStruct* param = nullptr;
  int err = jx_param_setup(args.data(), argc, 0, 0, &param);

  // Defaults used when setup fails; mode 3 selects the 3D file-name help.
  int help = 0;
  int help_io = 0;
  int mode = 3;
  if (err == 0) {
    jx_param_get_int("Help_Flag", &help, param);
    jx_param_get_int("Help_JX_IO_Flag", &help_io, param);
    jx_param_get_int("Mode_Flag", &mode, param);
  }

  // No arguments at all: the short overview.  The converter has no
  // parameters worth listing beyond levels 1 and 2.
  if (argc <= 1) help = -1;
  // Help levels 3 and 4 fold into 1 and 2, so asking for more detail gives the fullest listing
  // available.
  if (help == 3) help = 1;
  if (help == 4) help = 2;

  // Returns the setup error only after help has been adjusted, and before any help is printed.
  if (err != 0) return err;

  // Help.
  err = jx_param_help(help, args.data(), argc, kUsage, kPurpose);
  if (err == 0 && help_io != 0) err = convert_file_name_help(mode, help_io);
  // Any help printed ends the intake with -1 after freeing the registry, so no conversion runs.
  if (err != 0 || help != 0 || help_io != 0) {
    jx_param_free(param);
    return err != 0 ? err : -1;
  }

  // Names given on the command line replace any set through the registry.
  if (!input.empty()) jx_param_set_string("Input_File_Name", input.c_str(), param);
  if (!output.empty()) jx_param_set_string("Output_File_Name", output.c_str(), param);
  jx_param_get_string("Input_File_Name", opts.Input_File_Name, param);
  jx_param_get_string("Output_File_Name", opts.Output_File_Name, param);

  // Flags, each within its bounds.
  int* const flags[] = {&opts.Bnd_Only_Flag,    &opts.Mode_Flag,           &opts.No_Quad_Flag,
                        &opts.Renumber_ID_Flag, &opts.Separate_by_ID_Flag, &opts.Set_Vol_ID_Flag,
                        &opts.Surf_Quad_Flag,   &opts.Surf_Tria_Flag,      &opts.Vol_Hex_Flag,
                        &opts.Vol_Pent_5_Flag,  &opts.Vol_Pent_6_Flag,     &opts.Vol_Tet_Flag};
  // k runs over kFlags, so flags must list exactly as many pointers, in the same order.
  for (size_t k = 0; k < sizeof(kFlags) / sizeof(kFlags[0]); ++k)
    jx_param_get_int(kFlags[k].name, flags[k], param);

  // Surface IDs to remove, 1-based.
  int count = 0;
  const int* ids = nullptr;
  // A result of 1 with count above 0 is taken as a given list; otherwise the list stays absent and
  // the count stays 0.
  if (jx_param_get_int_vector("Rm_Surf_IDs", &count, &ids, param) == 1 && count > 0) {
    int alloc_err = 0;
    // One entry more than count for 1-based indexing; the 64-bit sum cannot overflow, even at
    // INT_MAX.
    opts.Rm_Surf_IDs.alloc(&alloc_err, static_cast<int64_t>(count) + 1);
    if (alloc_err > 0) {
      jx_param_free(param);
      jx_error_message("*** ERROR 100619 : unable to allocate space for list of IDs to remove ***");
      return 100619;
    }
    // For -rm_ids 3,7 the count is 2 and the entries are 0, 3, 7.
    opts.Rm_Surf_IDs[0] = 0;
    for (int k = 0; k < count; ++k) opts.Rm_Surf_IDs[k + 1] = ids[k];
    opts.Number_of_Rm_Surf_IDs = count;
  }

  // Every value needed has been copied into opts before the registry is freed.
  jx_param_free(param);
  return 0;
}
