// Shared pieces of the fuzz targets: each target writes the fuzz input to a
// scratch file with the file name the reader expects, runs the real read
// dispatch on it, and on success writes what was read, so that what a reader
// hands on is exercised too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace jxf {

// A per-process scratch directory (removed at exit).
const std::string& scratch_dir();

// Writes bytes to scratch_dir()/name and returns the path.
std::string put_file(const std::string& name, const uint8_t* data, size_t size);

// Silences informational and error lines (once per process).
void quiet();

}  // namespace jxf
