// Program parameters: the help switches, version flags, monitors, message
// and output flags, argument file, version directory, temporary directory
// and output grid name that every program of the library accepts.
#include "jx/jx_param.h"

namespace {

// Long description shared by the flags whose help text is only this sentence; the same sentence
// also ends most of the longer descriptions below.
constexpr const char* kProgram = "This is a program parameter.";

// One row of the program parameter table.  Kind 0 is an integer
// parameter; 1, 2 and 3 are entries of the string section.
struct ProgramParam {
  // Parameter or flag name as given on the command line or in an argument file; flag names begin
  // with '-'.
  const char* name;
  // Other names accepted for the same entry, separated by spaces when there are several (for
  // example "-o -ogrid"); an empty string means there are none.
  const char* synonyms;
  // Decides which definition call the row gets: 0 goes to jx_param_def_int, and any other value
  // goes to jx_param_def_string, which also receives the value itself as its kind argument.
  int kind;
  // Passed unchanged to both definition calls; most rows use -1, the two monitor setting rows use
  // 0 and Message_Flag uses 4.
  int group;
  // For a flag row this is an assignment to another parameter in this table. For example, "-h"
  // carries "Help_Flag=1" and "-outf_a" carries "Output_File_Flag=-2". Only string rows read this
  // field.
  const char* text;  // default of a string, setting text of a flag
  // Only integer rows (kind 0) read this field and the two after it; string and flag rows leave
  // them at 0.
  int def;           // integer default
  // Lowest accepted value. For example, Output_File_Flag has the range -2..2 with a default of 0,
  // so both append modes are inside the range.
  int min;
  // Highest accepted value, inclusive. Help_Flag allows up to 4, which matches the "-help_all"
  // setting Help_Flag=4.
  int max;
  // One-line summary; it is empty for File_Status_Monitor_Flag and Memory_Monitor_Flag, which are
  // set through the monitor flags.
  const char* short_desc;
  // Full help text, with " ; " separating its paragraphs; it is empty on the same two rows as the
  // summary.
  const char* long_desc;
};

// Rows are defined in array order. A new row needs every field filled in, and a flag's setting
// text should name an integer parameter that is also defined in this table.
const ProgramParam kProgramParams[] = {
    {"Help_Flag", "", 0, -1, "", 0, -1, 4, "List documentation of input parameters.",
     "If Help_Flag=-1, then list a short overview of input documentation. ; "
     "If Help_Flag=0, then do not list input documentation. ; "
     "If Help_Flag=1, then list summary of input parameters. ; "
     "If Help_Flag=2, then list documentation of input parameters. ; "
     "If Help_Flag=3, then list summary of all input parameters including those that should "
     "not be changed. ; "
     "If Help_Flag=4, then list documentation of all input parameters including those that "
     "should not be changed. ; "
     "This is a program parameter."},
    {"Help_JX_IO_Flag", "", 0, -1, "", 0, 0, 2, "List documentation of file I/O parameters.",
     "If Help_JX_IO_Flag=0, then do not list file I/O documentation. ; "
     "If Help_JX_IO_Flag=1, then list summary of file I/O parameters. ; "
     "If Help_JX_IO_Flag=2, then list documentation of file I/O parameters. ; "
     "This is a program parameter."},
    {"-build", "", JX_PARAM_FLAG, -1, "", 0, 0, 0, "List program version build number.",
     kProgram},
    {"-ver", "", JX_PARAM_FLAG, -1, "", 0, 0, 0, "List program version number.", kProgram},
    {"-version", "", JX_PARAM_FLAG, -1, "", 0, 0, 0, "List program version information.",
     kProgram},
    {"-h", "", JX_PARAM_FLAG, -1, "Help_Flag=1", 0, 0, 0, "List summary of input parameters.",
     kProgram},
    {"-h_all", "", JX_PARAM_FLAG, -1, "Help_Flag=3", 0, 0, 0,
     "List summary of all input parameters.",
     "Including those that should not be changed. ; This is a program parameter."},
    {"-help", "", JX_PARAM_FLAG, -1, "Help_Flag=2", 0, 0, 0,
     "List documentation of input parameters.", kProgram},
    {"-help_all", "", JX_PARAM_FLAG, -1, "Help_Flag=4", 0, 0, 0,
     "List documentation of all input parameters.",
     "Including those that should not be changed. ; This is a program parameter."},
    {"-h_io", "", JX_PARAM_FLAG, -1, "Help_JX_IO_Flag=1", 0, 0, 0,
     "List summary of file I/O parameters.", kProgram},
    {"-help_io", "", JX_PARAM_FLAG, -1, "Help_JX_IO_Flag=2", 0, 0, 0,
     "List documentation of file I/O parameters.", kProgram},
    {"-File_Status_Monitor", "", JX_PARAM_FLAG, -1, "File_Status_Monitor_Flag=1", 0, 0, 0,
     "Turn on file status monitor.",
     "If the file status monitor is on, then an output message is generated each time a file "
     "is opened or modified. ; This is a program parameter."},
    {"-Memory_Monitor", "", JX_PARAM_FLAG, -1, "Memory_Monitor_Flag=1", 0, 0, 0,
     "Turn on memory monitor.",
     "If the memory monitor is on and in summary output mode, then a summary message is "
     "generated at completion with the maximum memory allocated during execution and the final "
     "memory at completion (which should be 0). ; This is a program parameter."},
    {"-Memory_Monitor2", "", JX_PARAM_FLAG, -1, "Memory_Monitor_Flag=2", 0, 0, 0,
     "Turn on memory monitor.",
     "If the memory monitor is on and in full output mode, then an output message is generated "
     "each time memory is allocated, re-allocated, or freed. ; This is a program parameter."},
    {"File_Status_Monitor_Flag", "", 0, 0, "", 0, 0, 1, "", ""},
    {"Memory_Monitor_Flag", "", 0, 0, "", 0, 0, 2, "", ""},
    {"Message_Flag", "mmsg", 0, 4, "", 1, -1, 2, "Message flag.",
     "If Message_Flag = -1, then generate minimal one-line output messages. ; "
     "If Message_Flag =  0, then generate no output messages. ; "
     "If Message_Flag =  1, then generate normal output messages. ; "
     "If Message_Flag =  2, then generate all debug output messages. ;"},
    {"Output_File_Flag", "", 0, -1, "", 0, -2, 2, "Output file flag.",
     "If Output_File_Flag=0, then send all output to only standard output or standard error. ; "
     "If Output_File_Flag=1, then send informational output to both standard output (or "
     "standard error) and a file named case_name.program_name.out. ; "
     "If Output_File_Flag=2, then send informational output to a file named "
     "case_name.program_name.out only. ; "
     "If Output_File_Flag=-1, then send and append informational output to both standard "
     "output (or standard error) and a file named case_name.program_name.out. ; "
     "If Output_File_Flag=-2, then send and append informational output to a file named "
     "case_name.program_name.out only. ; "
     "Error messages will always go to both the file (if any) and standard error. ; "
     "This is a program parameter."},
    {"Arg_File_Name", "-arg", JX_PARAM_STRING, -1, "", 0, 0, 0, "Input argument file name.",
     "Specifies the full file name for the input argument file. This file is simply a list of "
     "command line arguments (one per line). A # anywhere in a line denotes that the line is a "
     "comment and will not be interpreted. An argument file named case_name.program_name.arg is "
     "generated each time the program runs successfully. Specifying the file allows for "
     "re-running a case with the same arguments. Additional input arguments can be added to the "
     "command line. If the file name is specified, then it must exist and a copy of it will be "
     "saved with a .bak suffix added if the program runs successfully. Note that from a command "
     "line this option can be specified as simply the name of the input parameter file if it is "
     "the only argument and if it has the standard .arg suffix. Otherwise it can only be "
     "specified, like other parameters, using the option flag followed by the name. ; "
     "This is a program parameter."},
    {"-v", "", JX_PARAM_STRING, -1, "", 0, 0, 0, "Use executable in specified directory.",
     "If a full directory path is specified, then it is assumed that it contains an executable "
     "of the same name as currently running or that it contains a bin directory with the "
     "executable. The order of search is ; ; "
     "^ /new_ver_dir/base_executable_name ; "
     "/new_ver_dir/base_executable_name.exe ; "
     "/new_ver_dir/bin/base_executable_name ; "
     "/new_ver_dir/bin/base_executable_name.exe ; ; "
     "^ Where new_ver_dir is the name specified after the -v argument and base_executable is "
     "the name of the currently running executable without a .exe extension. If a partial "
     "directory path is specified, then it is assumed that the directory is under the same "
     "tree as the directory for the currently running executable or the users home directory. "
     "If the executable is in the root directory, then only the home directory is checked. The "
     "order of search is ; ; "
     "^ /base_current_exe_dir/new_ver_dir/base_executable_name ; "
     "/base_current_exe_dir/new_ver_dir/base_executable_name.exe ; "
     "/base_current_exe_dir/new_ver_dir/bin/base_executable_name ; "
     "/base_current_exe_dir/new_ver_dir/bin/base_executable_name.exe ; "
     "HOME/new_ver_dir/base_executable_name ; "
     "HOME/new_ver_dir/base_executable_name.exe ; "
     "HOME/new_ver_dir/bin/base_executable_name ; "
     "HOME/new_ver_dir/bin/base_executable_name.exe ; ; "
     "^ Where new_ver_dir is the name specified after the -v argument, base_executable is the "
     "name of the currently running executable without a .exe extension, and "
     "base_current_exe_dir is the current base directory. The base directory is derived from "
     "the currently running executable path if it is base_current_exe_dir/executable_name or if "
     "it is base_current_exe_dir/bin/executable_name. ; "
     "In all cases the first path found to exist is used. On WINDOWS the directories searched "
     "are all assumed to reside on the same drive as the currently running executable. If it is "
     "not, then the new_ver_dir must be fully specified including the drive letter, making this "
     "option somewhat useless. ; "
     "This is a program parameter."},
    {"-out", "-log", JX_PARAM_FLAG, -1, "Output_File_Flag=1", 0, 0, 0, "Generate an output file.",
     "Send all output to a file named case_name.program_name.log. ; "
     "Standard output will go to both the file and standard output. ; "
     "Standard error output will go to both the file and standard error. ; "
     "This is a program parameter."},
    {"-outf", "-logf", JX_PARAM_FLAG, -1, "Output_File_Flag=2", 0, 0, 0,
     "Send output to a file only.",
     "Send all output to a file named case_name.program_name.log. ; "
     "Standard output will go to the file only. ; "
     "Standard error output will go to both the file and standard error. ; "
     "This is a program parameter."},
    {"-out_a", "-log_a", JX_PARAM_FLAG, -1, "Output_File_Flag=-1", 0, 0, 0,
     "Append an output file.",
     "Send all output to a file named case_name.program_name.log. ; "
     "Standard output will go to both the file and standard output. ; "
     "Standard error output will go to both the file and standard error. ; "
     "If the file does not exist, then it will be created. ; "
     "This is a program parameter."},
    {"-outf_a", "-logf_a", JX_PARAM_FLAG, -1, "Output_File_Flag=-2", 0, 0, 0,
     "Append output to a file only.",
     "Send all output to a file named case_name.program_name.log. ; "
     "Standard output will go to the file only. ; "
     "Standard error output will go to both the file and standard error. ; "
     "If the file does not exist, then it will be created. ; "
     "This is a program parameter."},
    {"TMP_File_Dir", "-tmp", JX_PARAM_STRING, -1, "_null_", 0, 0, 0, "Temporary file directory.",
     "If TMP_File_Dir is set, then all temporary files are created in directory TMP_File_Dir. "
     "This directory is removed at completion of the job. If program execution is abruptly "
     "terminated, then this directory and its contents may be left behind and not removed. ; "
     "This is a program parameter."},
    {"Output_Grid_File_Name", "-o -ogrid", JX_PARAM_STRING, -1, ".b8.ugrid", 0, 0, 0,
     "Output grid file name or suffix.",
     "Specifies either the full file name or file name suffix for the output grid file. See "
     "the JX_IO description on file naming for more information. ; "
     "If Output_Grid_File=_null_, then do not write an output grid file. ; "
     "This is a program parameter."},
};

}  // namespace

// Defines every row of the table in param and then resets all defaults. It returns 0 on success,
// or the first nonzero code returned by a definition call.
int jx_param_def_program(ParamStruct* param) {
  // Each pass defines exactly one row, so the number of parameters added equals the number of
  // table rows.
  for (const ProgramParam& p : kProgramParams) {
    // Integer rows pass a literal 0 between the group and the default, and they pass neither the
    // text field nor the kind. String rows pass the text as the default or setting and pass the
    // kind, but leave out def, min and max.
    int err = p.kind == 0
                  ? jx_param_def_int(p.name, p.synonyms, p.short_desc, p.long_desc, p.group, 0,
                                     p.def, p.min, p.max, param)
                  : jx_param_def_string(p.name, p.synonyms, p.short_desc, p.long_desc, p.text,
                                        p.group, p.kind, param);
    // The first failure ends the loop. Rows defined before it stay in param, and the defaults
    // reset below is skipped.
    if (err != 0) return err;
  }
  // This runs only once every row has been defined, so the defaults are applied to the complete
  // set in one step rather than row by row.
  jx_param_reset_defaults(param);
  return 0;
}
