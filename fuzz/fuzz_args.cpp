// Argument processing: the input is an argument vector, arguments separated
// by NUL bytes, given to the converter's argument intake.
#include <string>
#include <vector>

#include "app/options.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  jxf::quiet();
  std::vector<std::string> words{"jx_convert"};
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(data[i]);
    }
  }
  if (!cur.empty()) words.push_back(cur);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ConvertOptions o;
  jx_convert_intake(static_cast<int>(words.size()), argv.data(), o);
  return 0;
}
