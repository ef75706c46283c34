// Shared body of the FGRID/UFAST, Cart3D, NSU3D and TetGen fuzz targets:
// read a grid through the real dispatch and, when it was read, write it in
// each of those types, so that what the readers hand on reaches the
// writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace jxf {
// Reads path with the flag bits of fuzz_grid_file (boundary only, quad
// split, ID renumbering, separation) and writes what was read.
void fuzz_exchange_read_write(const std::string& path, unsigned flags);
// names: candidate input names picked by data[0]; data[1] holds the flags.
int fuzz_exchange_file(const char* const* names, size_t count, const uint8_t* data, size_t size);
}  // namespace jxf
