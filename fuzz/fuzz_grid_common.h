// Grid fuzz targets: read a grid file through the real dispatch (both
// passes and the post-read steps chosen by flag bits), then edit it and
// write it in two layouts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jxf {
// names: candidate input file names picked by the selector byte data[0];
// data[1] holds the flag bits; the rest is the file.
int fuzz_grid_file(const char* const* names, size_t count, const uint8_t* data, size_t size);
}  // namespace jxf
