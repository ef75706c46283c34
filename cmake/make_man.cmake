# Makes the manual page of jx_convert from the program's own help output:
#   cmake -DPROGRAM=<jx_convert> -DOUTPUT=<jx_convert.1> -P make_man.cmake
# The options section is the documentation listing (-help), the file-name
# section the file I/O documentation (-help_io); both are shown as they are
# printed, in fixed layout, so the page never disagrees with the program.
if(NOT PROGRAM OR NOT OUTPUT)
  message(FATAL_ERROR "make_man.cmake: PROGRAM and OUTPUT are required")
endif()

function(help_text option var)
  # Help listings end the run with status 255 (nothing converted).
  execute_process(COMMAND ${PROGRAM} ${option} OUTPUT_VARIABLE out
                  ERROR_VARIABLE err WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(out STREQUAL "")
    message(FATAL_ERROR "make_man.cmake: '${PROGRAM} ${option}' printed nothing: ${err}")
  endif()
  # roff: backslashes escaped; a line starting with a dot or a quote is
  # protected; trailing blanks dropped.
  string(REPLACE "\\" "\\e" out "${out}")
  string(REGEX REPLACE "[ ]+\n" "\n" out "${out}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" out "${out}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" out "${out}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

help_text(-help options)
help_text(-help_io file_names)
execute_process(COMMAND ${PROGRAM} -ver OUTPUT_VARIABLE version ERROR_QUIET)
string(STRIP "${version}" version)
string(REGEX REPLACE ".*[ :]([0-9]+\\.[0-9]+\\.[0-9]+).*" "\\1" version "${version}")
string(TIMESTAMP date "%Y-%m-%d" UTC)

file(WRITE ${OUTPUT} ".TH JX_CONVERT 1 \"${date}\" \"jx_convert ${version}\" \"User Commands\"
.SH NAME
jx_convert \\- translate unstructured CFD grid files between file types and formats
.SH SYNOPSIS
.B jx_convert
.I input_file output_file
.RI [ options ]
.br
.B jx_convert
.B \\-help
|
.B \\-help_io
|
.B \\-version
.SH DESCRIPTION
.B jx_convert
reads one file (a 3D grid, a 2D planar grid, a node data file, a function
file or a SPLIT file) and writes the same data as another file type, format
or mode.  The type, format and compression of each file come from the
suffixes of its name (see
.BR \"FILE NAMES\" ).
An existing output file is replaced only once the new one is complete; the
replaced file is kept as
.IR output_file .bak.
.PP
Compressed files are read and written in process: a name ending in
.B .gz
or
.B .bz2
is decompressed when read and compressed when written.
.B .Z
files are not read or written; decompress them with
.BR \"gzip \\-d\" .
.SH OPTIONS
Options are given after the two file names, as
.B \\-name
for flags,
.B \\-name
.I value
or
.IB Name = value
for values.
.PP
.nf
.ft CR
${options}.ft R
.fi
.SH FILE NAMES
.nf
.ft CR
${file_names}.ft R
.fi
.SH EXAMPLES
Convert a little-endian binary UGRID grid to big-endian FORTRAN records:
.PP
.RS
.nf
jx_convert wing.lb8.ugrid wing.r8.ugrid
.fi
.RE
.PP
Read a gzip-compressed grid and write a compressed ASCII copy:
.PP
.RS
.nf
jx_convert wing.lb8.ugrid.gz wing.ugrid.gz
.fi
.RE
.PP
List every option with its description, and the file name rules:
.PP
.RS
.nf
jx_convert \\-help
jx_convert \\-help_io
.fi
.RE
.SH EXIT STATUS
0 when the conversion succeeded; otherwise the low eight bits of the error
number of the first error (1 where those are 0).  Help and version listings
exit with 255.
")
