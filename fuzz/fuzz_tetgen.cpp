// TetGen file sets: the input is split at its first two "@@" separators into
// the .node, .ele and .face files (no second separator: no .ele file).
#include <cstdio>
#include <string>

#include "fuzz_common.h"
#include "fuzz_exchange_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  jxf::quiet();
  const std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t a = all.find("@@");
  const size_t b = a == std::string::npos ? std::string::npos : all.find("@@", a + 2);
  std::string node = all.substr(0, a), ele, face;
  if (a != std::string::npos) {
    if (b != std::string::npos) {
      ele = all.substr(a + 2, b - a - 2);
      face = all.substr(b + 2);
    } else {
      face = all.substr(a + 2);
    }
  }
  auto put = [](const char* name, const std::string& s) {
    jxf::put_file(name, reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  put("v.node", node);
  std::remove((jxf::scratch_dir() + "/v.ele").c_str());
  if (b != std::string::npos) put("v.ele", ele);
  put("v.face", face);
  jxf::fuzz_exchange_read_write(jxf::scratch_dir() + "/v.face", data[0]);
  return 0;
}
