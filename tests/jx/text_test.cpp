// Text scanning and printing against the C library's scanf / printf.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "jx/jx_text.h"
#include "support/test_support.h"

namespace {

std::string g15(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.15g", v);
  return b;
}

TEST(Text, PrintMatchesPrintfG15) {
  std::vector<double> values = {0.0,      -0.0,         1.0,     -1.0,    0.1,     1.0 / 3.0,
                                1e15,     1e16,         123456789012345678.0, 1e-5, 1e-4, 0.0001234,
                                DBL_MAX,  -DBL_MAX,     DBL_MIN, 4.9e-324, 2.5e-310, 999999999999999.5,
                                0.5,      1.5,          2.5,     1e100,   -1e-100, 9.99999999999999e22,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  std::mt19937_64 rng(12345);
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 200000; ++i) {
    uint64_t b = bits(rng);
    double v;
    std::memcpy(&v, &b, 8);
    if (std::isnan(v)) continue;
    values.push_back(v);
  }
  std::uniform_real_distribution<double> uni(-1000, 1000);
  for (int i = 0; i < 100000; ++i) values.push_back(uni(rng));
  for (double v : values) {
    char b[40];
    jx_format_g15(v, b);
    ASSERT_EQ(std::string(b), g15(v)) << "value bits of " << g15(v);
  }
}

TEST(Text, ParseIntMatchesScanfI) {
  const char* accepted[] = {"0", "7", "+7", "-7", "010", "-010", "0x1F", "0X1f", "-0x10",
                            "2147483647", "-2147483648", "00", "+0x0"};
  for (const char* t : accepted) {
    int want = 0, got = 0;
    ASSERT_EQ(std::sscanf(t, "%i", &want), 1) << t;
    ASSERT_TRUE(jx_parse_int(t, got)) << t;
    EXPECT_EQ(got, want) << t;
  }
  // Tokens that scanf would only partly convert (or not at all) are refused
  // whole: a malformed token is an error, not a silent misread.
  const char* refused[] = {"", "x", "1.0", "12abc", "0x", "+-1", "08", "2147483648",
                           "-2147483649", "1e3", "--1"};
  for (const char* t : refused) {
    int got = 0;
    EXPECT_FALSE(jx_parse_int(t, got)) << t;
  }
}

TEST(Text, ParseDoubleMatchesScanfLf) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<uint64_t> bits;
  std::vector<std::string> tokens = {"0", "-0", "+1.5", "1e10", "1E-10", "-3.25e+2", ".5", "5.",
                                     "0x1p3", "inf", "-Infinity", "1e-320", "4.9e-324",
                                     "1.7976931348623157e308", "1e400", "0.1", "007"};
  for (int i = 0; i < 100000; ++i) {
    uint64_t b = bits(rng);
    double v;
    std::memcpy(&v, &b, 8);
    if (std::isnan(v)) continue;
    char t[64];
    std::snprintf(t, sizeof t, i % 2 ? "%.17g" : "%.15e", v);
    tokens.push_back(t);
  }
  for (const std::string& t : tokens) {
    double want = 0, got = 0;
    ASSERT_EQ(std::sscanf(t.c_str(), "%lf", &want), 1) << t;
    ASSERT_TRUE(jx_parse_double(t, got)) << t;
    ASSERT_EQ(std::memcmp(&got, &want, 8), 0) << t;
  }
  for (const char* t : {"", "x", "1.0e", "1..0", "+-1", "1,0", "e5", "--1"}) {
    double got = 0;
    EXPECT_FALSE(jx_parse_double(t, got)) << t;
  }
}

TEST(Text, ReaderTokensAcrossChunksAndLines) {
  jxt::TempDir dir;
  std::string path = dir.file("t.txt");
  // Enough numbers to cross the reader's chunk boundary several times.
  std::string text = "# head line\n";
  for (int i = 0; i < 400000; ++i) text += std::to_string(i) + (i % 7 ? " " : "\r\n");
  text += "word_with_a_long_tail" + std::string(5000, 'z') + " 42";
  jxt::write_file(path, text);
  FILE* f = std::fopen(path.c_str(), "rb");
  JxTextReader in(f);
  std::string_view line;
  ASSERT_TRUE(in.read_line(line));
  EXPECT_EQ(line, "# head line");
  for (int i = 0; i < 400000; ++i) {
    int v = -1;
    ASSERT_TRUE(in.read_int(v));
    ASSERT_EQ(v, i);
  }
  std::string_view w;
  ASSERT_TRUE(in.read_word(w));
  EXPECT_EQ(w.substr(0, 21), "word_with_a_long_tail");
  int last = 0;
  ASSERT_TRUE(in.read_int(last));
  EXPECT_EQ(last, 42);
  EXPECT_TRUE(in.at_end());
  EXPECT_FALSE(in.read_int(last));
  std::fclose(f);
}

}  // namespace
