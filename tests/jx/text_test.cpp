// Text scanning and printing against the C library's scanf / printf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cfloat>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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
                                     "1.7976931348623157e308", "1e-400", "0.1", "007"};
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
  // Beyond the largest double: out of range, a failed read (scanf would
  // give an infinity).
  for (const char* t : {"1e400", "-1e999", "+1e309", "1.7976931348623159e308", "0x1p1024"}) {
    double got = 0;
    EXPECT_FALSE(jx_parse_double(t, got)) << t;
  }
}

// The plain-decimal scanner either declines or gives the value and end of
// std::from_chars (the general parser it stands in for), to the bit: printed coordinates of every magnitude and digit count, and
// the forms it must leave to the general parser.
TEST(Text, PlainDoubleMatchesFromChars) {
  std::vector<std::string> tokens = {"0", "-0", "0.0", "1", "-1", "1.", ".5", "-.5", "007", "0.00333333341404796",
                                     "1e5", "1E-5", "2.5e+3", "1e22", "1e23", "1e-22", "1e-23", "9007199254740992",
                                     "9007199254740993", "12345678901234567890", "0.000000000000000000000000001",
                                     "123456789012345e-22", "1.5e", "1.5e+", "2e-", "+1", "inf", "-nan", "0x1p3", ".",
                                     "-", "e5", "1.2.3", "4,5", "1e99999999", "0e99999999", "3.14 7", "5\t",
                                     "1.000000000000000000000", "100000000000000000000000"};
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> mant(-10.0, 10.0);
  std::uniform_int_distribution<int> expo(-30, 30);
  const char* forms[] = {"%.15g", "%.17g", "%.6e", "%.9f", "%.3f", "%g"};
  for (int i = 0; i < 60000; ++i) {
    char t[64];
    std::snprintf(t, sizeof t, forms[i % 6], mant(rng) * std::pow(10.0, expo(rng)));
    tokens.push_back(t);
  }
  for (const std::string& t : tokens) {
    double v = 12345.0;
    const char* end = jx_scan_plain_double(t.data(), t.data() + t.size(), v);
    if (end == nullptr) continue;
    double want = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), want, std::chars_format::general);
    ASSERT_EQ(r.ec, std::errc()) << t;
    EXPECT_EQ(end, r.ptr) << t;
    EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << t << ": " << std::hexfloat << v << " " << want;
  }
  // The printed coordinates it exists for are taken, not left to the slow path.
  for (const char* t : {"0.00333333341404796", "-1", "0", "2.5e+3", "1e-5", "123456789012345"}) {
    double v = 0;
    EXPECT_NE(jx_scan_plain_double(t, t + std::strlen(t), v), nullptr) << t;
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

// Values that stress the exact rounding of the printer: halves at the 15th
// digit (ties go to even, as printf does), the neighbours of powers of ten
// (where the number of digits changes), integers around 10^15, values of
// every decimal magnitude and subnormals.
TEST(Text, PrintMatchesPrintfG15AtRoundingEdges) {
  std::vector<double> values = {999999999999999.5, 999999999999998.5, 99999999999999.95,
                                0.5, 2.5, 1e15 - 1, 1e15 + 2, 1e15, 1e14, 9.999999999999995e14,
                                1.0000000000000005, 0.30000000000000004, 1e-4, 9.99999999999999e-5,
                                1e-5, 123456789012345.6, 5e-324, 2.2250738585072014e-308,
                                2.2250738585072009e-308, 1.7976931348623157e308, 1e22, 1e23,
                                -0.0, 4.35, 0.15, 1.005, 2.675};
  for (int k = -320; k <= 308; ++k) {
    double p = std::pow(10.0, k);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), 0.5 * p, 1.5 * p})
      values.push_back(v);
  }
  // Exact binary halves of 15- and 16-digit integers.
  std::mt19937_64 rng(99);
  std::uniform_int_distribution<int64_t> big(100000000000000LL, 999999999999999LL);
  for (int i = 0; i < 20000; ++i) {
    int64_t n = big(rng);
    values.push_back(static_cast<double>(n) + 0.5);
    values.push_back((static_cast<double>(n) + 0.5) * std::ldexp(1.0, static_cast<int>(i % 40) - 20));
  }
  // Random decimals of every magnitude, as %.15e and %.16e and %.17e print them.
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> expo(-310, 308);
  for (int i = 0; i < 100000; ++i) {
    char t[64];
    std::snprintf(t, sizeof t, "%.*ee%d", 14 + i % 4, mant(rng), expo(rng));
    values.push_back(std::strtod(t, nullptr));
  }
  for (double v : values) {
    char b[40];
    int n = jx_format_g15(v, b);
    ASSERT_EQ(std::string(b), g15(v)) << "value " << std::hexfloat << v;
    ASSERT_EQ(n, static_cast<int>(std::strlen(b)));
  }
}

// Single-precision values (as the STL writer prints them) through their own
// path: every binade from the subnormals to FLT_MAX, the neighbours of every
// power of ten, the binade [2048, 4096) where every odd mantissa is an exact
// half at the 15th digit, the ends of the fixed notation, and random bits.
TEST(Text, PrintSingleMatchesPrintfG15) {
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, -0.1f, 1.0f / 3.0f, FLT_MAX, -FLT_MAX,
                               FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN, 1e-30f, 9.99999e-31f, 1e15f,
                               999999986991104.0f, 1.00000005e15f, 1e-5f, 1e-4f, 9.9999997e-5f,
                               2048.00048828125f, 2048.00146484375f, 4095.99951171875f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
  for (int k = -46; k <= 38; ++k) {
    char t[16];
    std::snprintf(t, sizeof t, "1e%d", k);
    const float p = std::strtof(t, nullptr);
    for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY), -p})
      values.push_back(v);
  }
  for (uint32_t bits = 0x45000000u; bits < 0x45000000u + 40000; ++bits) {  // 2048 ..
    float v;
    std::memcpy(&v, &bits, 4);
    values.push_back(v);
  }
  std::mt19937 rng(2024);
  std::uniform_int_distribution<uint32_t> any;
  for (int i = 0; i < 200000; ++i) {
    uint32_t bits = any(rng);
    if (i % 4 == 0) bits = (bits & 0x807fffffu) | ((static_cast<uint32_t>(i / 4) % 256) << 23);
    float v;
    std::memcpy(&v, &bits, 4);
    if (!std::isnan(v)) values.push_back(v);
  }
  std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
  for (int i = 0; i < 100000; ++i) values.push_back(coord(rng));
  for (float v : values) {
    char b[40];
    const int n = jx_format_g15f(v, b);
    ASSERT_EQ(std::string(b), g15(v)) << "value " << std::hexfloat << v;
    ASSERT_EQ(n, static_cast<int>(std::strlen(b)));
  }
  // The writer: single values between other text, one buffer refill.
  jxt::TempDir dir;
  const std::string path = dir.file("g15f.txt");
  std::string want;
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    JxTextWriter out(f);
    for (size_t i = 0; i < values.size(); i += 3) {
      out.put_text("v ");
      out.put_g15f(values[i]);
      out.put_char('\n');
      want += "v " + g15(values[i]) + "\n";
    }
    ASSERT_TRUE(out.finish());
    std::fclose(f);
  }
  EXPECT_EQ(jxt::read_file(path), want);
}

// "%.8e" as the NASTRAN writer prints coordinates: random bit patterns,
// decimals of every magnitude, exact and near halves of nine-digit
// mantissas (the rounding edges), powers of ten and their neighbours.
TEST(Text, PrintMatchesPrintfE8) {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 9.999999995, 9.9999999949999, 1e-14,
                                9.99999999e-15, 1e30, 1.0000000000000001e30, 999999999.5,
                                1.000000005, 1.000000015, 1.000000025, 0.1, 1.0 / 3.0, DBL_MAX,
                                -DBL_MAX, DBL_MIN, 5e-324, 2.5e-310,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  for (int k = -320; k <= 308; ++k) {
    double p = std::pow(10.0, k);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), 0.5 * p, -1.5 * p})
      values.push_back(v);
  }
  std::mt19937_64 rng(2718);
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 200000; ++i) {
    uint64_t b = bits(rng);
    double v;
    std::memcpy(&v, &b, 8);
    if (!std::isnan(v)) values.push_back(v);
  }
  std::uniform_int_distribution<int64_t> nine(100000000LL, 999999999LL);
  std::uniform_int_distribution<int> shift(-60, 60);
  std::uniform_int_distribution<int> expo(-20, 32);
  for (int i = 0; i < 100000; ++i) {
    // Halves of nine-digit integers scaled by powers of two stay exact ties.
    const double half = (static_cast<double>(nine(rng)) + 0.5) * std::ldexp(1.0, shift(rng));
    values.push_back(half);
    values.push_back(std::nextafter(half, 0.0));
    values.push_back(std::nextafter(half, INFINITY));
    // Decimal ties "ddddddddd5e..": the nearest double lies just off the half.
    char t[64];
    std::snprintf(t, sizeof t, "%lld5e%d", static_cast<long long>(nine(rng)), expo(rng) - 9);
    values.push_back(std::strtod(t, nullptr));
  }
  std::uniform_real_distribution<double> uni(-1000, 1000);
  for (int i = 0; i < 100000; ++i) values.push_back(uni(rng));
  for (double v : values) {
    char got[40], want[40];
    const int n = jx_format_e8(v, got);
    std::snprintf(want, sizeof want, "%.8e", v);
    ASSERT_STREQ(got, want) << "value " << std::hexfloat << v;
    ASSERT_EQ(n, static_cast<int>(std::strlen(want)));
  }
}

TEST(Text, WriterIntegersMatchPrintf) {
  jxt::TempDir dir;
  std::string path = dir.file("ints.txt");
  std::vector<int64_t> values = {0,        1,         -1,        9,         10,       99,
                                 100,      9999999,   10000000,  99999999,  100000000, INT32_MAX,
                                 INT32_MIN, INT64_MAX, INT64_MIN};
  std::mt19937_64 rng(5);
  for (int i = 0; i < 50000; ++i) values.push_back(static_cast<int64_t>(rng()) >> (i % 64));
  FILE* f = std::fopen(path.c_str(), "wb");
  {
    JxTextWriter out(f);
    for (int64_t v : values) {
      out.put_int(v);
      out.put_char('\n');
      out.put_g15(static_cast<double>(v) / 7.0);
      out.put_char('\n');
    }
    ASSERT_TRUE(out.finish());
  }
  std::fclose(f);
  std::string want;
  for (int64_t v : values) {
    char b[64];
    std::snprintf(b, sizeof b, "%lld\n%.15g\n", static_cast<long long>(v), static_cast<double>(v) / 7.0);
    want += b;
  }
  EXPECT_EQ(jxt::read_file(path), want);
}

// Fixed-column printing ("%<w>.<p>e", "%<w>.<p>g") against printf, through
// the formatting function and through the writer, over random bit
// patterns, decimals of every magnitude, floats widened to double, powers
// of ten and their neighbours, and exact and near halves of p-digit
// mantissas (the rounding edges).
struct RealLayout {
  char style;  // 'e' or 'g'
  int precision;
  int width;
};

class TextRealLayout : public ::testing::TestWithParam<RealLayout> {};

std::vector<double> layout_values(int digits, uint64_t seed) {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 1.0 / 3.0, 9.5, 99.5,
                                DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, 2.5e-310, 1e22, 1e23,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  for (int k = -320; k <= 308; ++k) {
    const double p = std::pow(10.0, k);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), -0.5 * p})
      values.push_back(v);
  }
  std::mt19937_64 rng(seed);
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 40000; ++i) {
    uint64_t b = bits(rng);
    double v;
    std::memcpy(&v, &b, 8);
    if (!std::isnan(v)) values.push_back(v);
    float f;
    uint32_t b32 = static_cast<uint32_t>(b >> 32);
    std::memcpy(&f, &b32, 4);
    if (!std::isnan(f)) values.push_back(static_cast<double>(f));
  }
  std::uniform_real_distribution<double> uni(-1000, 1000);
  for (int i = 0; i < 40000; ++i) {
    values.push_back(uni(rng));
    values.push_back(static_cast<double>(static_cast<float>(uni(rng))));
  }
  // p-digit mantissas: exact halves scaled by powers of two, their
  // neighbours, and decimal ties "d..d5e.." (nearest double just off).
  const int64_t low = static_cast<int64_t>(std::pow(10.0, digits - 1));
  std::uniform_int_distribution<int64_t> mant(low, 10 * low - 1);
  std::uniform_int_distribution<int> shift(-60, 60);
  std::uniform_int_distribution<int> expo(-25, 25);
  for (int i = 0; i < 40000; ++i) {
    const double half = (static_cast<double>(mant(rng)) + 0.5) * std::ldexp(1.0, shift(rng));
    values.push_back(half);
    values.push_back(std::nextafter(half, 0.0));
    values.push_back(-std::nextafter(half, INFINITY));
    char t[64];
    std::snprintf(t, sizeof t, "%lld5e%d", static_cast<long long>(mant(rng)), expo(rng) - digits);
    values.push_back(std::strtod(t, nullptr));
  }
  return values;
}

TEST_P(TextRealLayout, MatchesPrintf) {
  const RealLayout c = GetParam();
  char format[16], plain[16];
  std::snprintf(format, sizeof format, "%%%d.%d%c", c.width, c.precision, c.style);
  std::snprintf(plain, sizeof plain, "%%.%d%c", c.precision, c.style);
  const int digits = c.style == 'e' ? c.precision + 1 : std::max(c.precision, 1);
  const std::vector<double> values = layout_values(digits, 77 + c.precision);

  for (double v : values) {
    char got[48], want[64];
    const int n = c.style == 'e' ? jx_format_e(v, c.precision, got) : jx_format_g(v, c.precision, got);
    std::snprintf(want, sizeof want, plain, v);
    ASSERT_STREQ(got, want) << "value " << std::hexfloat << v;
    ASSERT_EQ(n, static_cast<int>(std::strlen(want)));
  }

  jxt::TempDir dir;
  const std::string path = dir.file("reals.txt");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::string want;
  {
    JxTextWriter out(f);
    for (double v : values) {
      if (c.style == 'e')
        out.put_e(v, c.precision, c.width);
      else
        out.put_g(v, c.precision, c.width);
      out.put_char('\n');
      char b[80];
      std::snprintf(b, sizeof b, format, v);
      want += b;
      want += '\n';
    }
    ASSERT_TRUE(out.finish());
  }
  std::fclose(f);
  EXPECT_EQ(jxt::read_file(path), want);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TextRealLayout,
    ::testing::Values(RealLayout{'e', 12, 20}, RealLayout{'e', 0, 0}, RealLayout{'e', 5, 14},
                      RealLayout{'e', 17, 0}, RealLayout{'g', 9, 0}, RealLayout{'g', 1, 0},
                      RealLayout{'g', 6, 12}, RealLayout{'g', 17, 0}),
    [](const ::testing::TestParamInfo<RealLayout>& info) {
      return std::string(1, info.param.style) + std::to_string(info.param.precision) + "_w" +
             std::to_string(info.param.width);
    });

// "%<w>i" against printf for every width a layout uses, values of every
// length and sign (a number wider than its field takes the room it needs).
TEST(Text, WriterFieldIntegersMatchPrintf) {
  std::vector<int64_t> values = {0, 1, -1, 9, -9, 10, 99999999, 100000000, -9999999, -10000000,
                                 INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) values.push_back(static_cast<int64_t>(rng()) >> (i % 64));
  jxt::TempDir dir;
  const std::string path = dir.file("fields.txt");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::string want;
  {
    JxTextWriter out(f);
    for (int64_t v : values) {
      for (int width : {0, 1, 5, 8, 10, 11, 20}) {
        out.put_int_w(v, width);
        out.put_char('|');
        char b[64];
        std::snprintf(b, sizeof b, "%*lld|", width, static_cast<long long>(v));
        want += b;
      }
    }
    ASSERT_TRUE(out.finish());
  }
  std::fclose(f);
  EXPECT_EQ(jxt::read_file(path), want);
}

// The reader's in-place fast paths against scanf, token by token: a token
// is accepted exactly when "%lli" / "%lf" convert all of it (and, for ints,
// the value fits an int), with the value scanf gives; a refused token is
// consumed and reported as malformed.  Tokens are spread over several
// buffer refills with every kind of separator.
TEST(Text, ReaderMatchesScanfTokenByToken) {
  std::mt19937_64 rng(2024);
  std::vector<std::string> ints = {"0", "-0", "+0", "7", "+7", "-7", "010", "-010", "0777", "08", "09",
                                   "0x1F", "0X1f", "-0x10", "+0x0", "0x", "0xg", "2147483647",
                                   "2147483648", "-2147483648", "-2147483649", "4294967296",
                                   "99999999999", "00000000000000000000012", "1e3", "1.0", "12abc",
                                   "--1", "+-1", "-", "+", "x", "017777777777", "020000000000",
                                   "0x7fffffff", "0x80000000", "-0x80000000"};
  std::uniform_int_distribution<int> len(1, 11);
  for (int i = 0; i < 60000; ++i) {
    std::string t;
    if (i % 3 == 0) t += "-";
    int n = len(rng);
    for (int k = 0; k < n; ++k) t += static_cast<char>('0' + rng() % 10);
    ints.push_back(t);
  }
  std::vector<std::string> reals = {"0", "-0", "+0", "-0.0", "+1.5", "1e10", "1E-10", "-3.25e+2", ".5",
                                    "5.", "-.5e-3", "0x1p3", "-0x1.8p-1", "inf", "-Infinity", "nan",
                                    "1e-320", "4.9e-324", "2e-324", "1e-400", "1.7976931348623157e308",
                                    "1.7976931348623159e308", "1e400", "-1e400", "0.1", "007", "1e",
                                    "1e+", "1..0", "+-1", "1,0", "e5", "--1", ".", "-", "+.e1", "1.0f"};
  std::uniform_int_distribution<uint64_t> bits;
  for (int i = 0; i < 60000; ++i) {
    uint64_t b = bits(rng);
    double v;
    std::memcpy(&v, &b, 8);
    if (std::isnan(v)) continue;
    char t[64];
    const char* forms[] = {"%.17g", "%.15e", "%.3f", "%a", "%+.16g"};
    std::snprintf(t, sizeof t, forms[i % 5], i % 5 == 2 ? std::fmod(v, 1e6) : v);
    reals.push_back(t);
  }
  const char* seps[] = {" ", "\n", "\t", "\r\n", "  \n\t ", "\f", "\v"};

  // Integers as "%i" reads them, reals, then integers as "%d" reads them
  // (decimal only: leading zeros kept, "0x" malformed).
  for (int mode : {0, 1, 2}) {
    const bool real = mode == 1;
    const bool decimal = mode == 2;
    const std::vector<std::string>& tokens = real ? reals : ints;
    jxt::TempDir dir;
    std::string path = dir.file("tokens.txt");
    std::string text = "\n";
    for (size_t i = 0; i < tokens.size(); ++i) text += tokens[i] + seps[i % 7];
    // Whole rounds more, until the tokens cross several refills of the
    // buffer.
    while (text.size() < (size_t{5} << 20)) {
      for (size_t i = 0; i < tokens.size(); ++i) text += tokens[i] + seps[(i + 3) % 7];
    }
    text += tokens[0];  // the last token ends the file
    jxt::write_file(path, text);

    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    JxTextReader in(f);
    size_t k = 0;
    for (;; ++k) {
      const std::string& t = tokens[k % tokens.size()];
      int want_status = -1;
      long long want_int = 0;
      double want_real = 0;
      // strtod / strtoll with base 0 are the conversions of "%lf" / "%lli".
      char* end = nullptr;
      if (real) {
        errno = 0;
        want_real = std::strtod(t.c_str(), &end);
        const bool overflow = errno == ERANGE && std::isinf(want_real);
        if (end == t.c_str() + t.size() && !t.empty() && !overflow) want_status = 1;
      } else {
        errno = 0;
        want_int = std::strtoll(t.c_str(), &end, decimal ? 10 : 0);
        if (end == t.c_str() + t.size() && !t.empty() && errno == 0 && want_int >= INT32_MIN &&
            want_int <= INT32_MAX)
          want_status = 1;
      }
      if (want_status == 1) {
        // and scanf agrees
        double sr = 0;
        long long si = 0;
        if (real) {
          ASSERT_EQ(std::sscanf(t.c_str(), "%lf", &sr), 1) << t;
          ASSERT_TRUE(std::memcmp(&sr, &want_real, 8) == 0 || std::isnan(sr)) << t;
        } else {
          ASSERT_EQ(std::sscanf(t.c_str(), decimal ? "%lld" : "%lli", &si), 1) << t;
          ASSERT_EQ(si, want_int) << t;
        }
      }
      int got_int = 0;
      double got_real = 0;
      int status = real      ? in.next_double(got_real)
                   : decimal ? in.next_decimal(got_int)
                             : in.next_int(got_int);
      if (status == 0) break;
      ASSERT_EQ(status, want_status) << "token " << k << " '" << t << "'";
      if (status == 1 && real) {
        if (std::isnan(want_real))
          ASSERT_TRUE(std::isnan(got_real)) << t;
        else
          ASSERT_EQ(std::memcmp(&got_real, &want_real, 8), 0) << t;
      }
      if (status == 1 && !real) {
        ASSERT_EQ(got_int, want_int) << t;
      }
    }
    std::fclose(f);
    // Every token was seen: the padded rounds and the final one.
    EXPECT_EQ(k % tokens.size(), 1u);
    EXPECT_GT(k, tokens.size());
  }
}

// A number split by the end of the reader's buffer is read whole.
TEST(Text, ReaderNumbersAcrossTheBufferEnd) {
  jxt::TempDir dir;
  std::string path = dir.file("edge.txt");
  for (int shift = 0; shift < 24; ++shift) {
    std::string text((size_t{1} << 20) - 12 + shift, ' ');
    text += "-123456789 0.000123456789012345e-3 077 -2147483648";
    jxt::write_file(path, text);
    FILE* f = std::fopen(path.c_str(), "rb");
    JxTextReader in(f);
    int a = 0, c = 0, d = 0;
    double b = 0;
    ASSERT_EQ(in.next_int(a), 1) << shift;
    ASSERT_EQ(in.next_double(b), 1) << shift;
    ASSERT_EQ(in.next_int(c), 1) << shift;
    ASSERT_EQ(in.next_int(d), 1) << shift;
    EXPECT_EQ(a, -123456789);
    EXPECT_EQ(b, 0.000123456789012345e-3);
    EXPECT_EQ(c, 077);
    EXPECT_EQ(d, INT32_MIN);
    EXPECT_EQ(in.next_int(a), 0);
    std::fclose(f);
  }
}

// Batches of decimal integers read the numbers next_decimal reads one by
// one, across refills, and stop at the first token that is not one.
// Signed and unsigned token sets: runs of plain unsigned numbers are
// converted a block of bytes at a time, the others byte by byte.
class TextDecimalBatches : public testing::TestWithParam<bool> {};

TEST_P(TextDecimalBatches, MatchStrtol) {
  const bool signs = GetParam();
  std::mt19937_64 rng(77);
  const std::string long_blank(300, ' ');
  std::vector<std::string> tokens;
  std::vector<int> want;
  const char* fixed[] = {"0", "-0", "+12", "007", "-0010", "2147483647", "-2147483648",
                         "0000000000000000000042", "+0000000001", "1234567890"};
  const char* fixed_unsigned[] = {"0", "00", "12", "007", "0010", "2147483647", "999999999",
                                  "0000000000000000000042", "0000000001", "1234567890"};
  for (int i = 0; tokens.size() < 400000; ++i) {
    std::string t;
    if (i % 50 == 0) {
      t = (signs ? fixed : fixed_unsigned)[(i / 50) % 10];
    } else {
      if (signs && i % 7 == 0) t += "-";
      const int len = 1 + static_cast<int>(rng() % 10);
      for (int k = 0; k < len; ++k) t += static_cast<char>('0' + rng() % 10);
      if (len == 10) t[t.size() - 10] = static_cast<char>('0' + rng() % 2);  // within 32 bits
    }
    tokens.push_back(t);
    want.push_back(static_cast<int>(std::strtol(t.c_str(), nullptr, 10)));
  }
  struct Case {
    const char* name;
    const char* bad;  // replaces the token at bad_at; null: none
  };
  const Case cases[] = {{"AllGood", nullptr},    {"Hex", "0x10"},    {"Real", "1.0"},
                        {"Over32Bits", "2147483648"}, {"Keyword", "Edges"}, {"Comment", "#"}};
  const size_t bad_at = 333333;
  jxt::TempDir dir;
  const std::string path = dir.file("ints.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (size_t i = 0; i < tokens.size(); ++i) {
      text += c.bad && i == bad_at ? std::string(c.bad) : tokens[i];
      text += i % 997 == 0 ? long_blank : std::string(i % 3 == 0 ? " \r\n" : i % 5 ? " " : "\t");
    }
    jxt::write_file(path, text);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    JxTextReader in(f);
    std::vector<int> got(tokens.size() + 10, -7);
    size_t at = 0;
    int64_t last = 0;
    while (at < tokens.size()) {
      const int64_t batch = 1 + static_cast<int64_t>(rng() % 5000);
      last = in.next_decimals(got.data() + at, batch);
      at += static_cast<size_t>(last);
      if (last < batch) break;
    }
    const size_t good = c.bad ? bad_at : tokens.size();
    ASSERT_EQ(at, good);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(good), want.begin()));
    if (c.bad) {
      // The bad token was consumed: the next number follows it.
      int next = 0;
      ASSERT_EQ(in.next_decimals(&next, 1), 1);
      EXPECT_EQ(next, want[bad_at + 1]);
    } else {
      int more = 0;
      EXPECT_EQ(in.next_decimals(&more, 1), 0);
    }
    std::fclose(f);
  }
}

INSTANTIATE_TEST_SUITE_P(Text, TextDecimalBatches, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? "Signed" : "Unsigned";
                         });

// Batches of integers in read_int's forms (octal, hexadecimal, signs) give
// what read_int gives one by one, across refills, up to the first token
// that is not an integer.
class TextIntBatches : public testing::TestWithParam<bool> {};

TEST_P(TextIntBatches, MatchReadInt) {
  const bool signs = GetParam();
  std::mt19937_64 rng(78);
  const char* odd[] = {"010", "0x1F", "0", "-0", "+7", "-0X10", "0777", "2147483647", "-2147483648", "00"};
  const char* odd_unsigned[] = {"010", "0x1F", "0", "07", "7", "0X10", "0777", "2147483647", "1000000000", "00"};
  std::string text;
  int tokens = 0;
  for (int i = 0; i < 300000; ++i, ++tokens) {
    if (i % 40 == 0) {
      text += (signs ? odd : odd_unsigned)[(i / 40) % 10];
    } else {
      if (signs && i % 7 == 0) text += "-";
      text += std::to_string(1 + rng() % 999999999);
    }
    text += i % 911 == 0 ? std::string(300, ' ') : i % 3 == 0 ? "\n" : " ";
  }
  text += "12 bad 13";
  tokens += 1;
  jxt::TempDir dir;
  const std::string path = dir.file("ints.txt");
  jxt::write_file(path, text);
  std::vector<int> want;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    JxTextReader in(f);
    int v = 0;
    while (in.read_int(v)) want.push_back(v);
    std::fclose(f);
  }
  ASSERT_EQ(static_cast<int>(want.size()), tokens);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  JxTextReader in(f);
  std::vector<int> got(want.size() + 5, -7);
  size_t at = 0;
  for (;;) {
    const int64_t batch = 1 + static_cast<int64_t>(rng() % 3000);
    const int64_t k = in.next_ints(got.data() + at, batch);
    at += static_cast<size_t>(k);
    if (k < batch) break;
  }
  ASSERT_EQ(at, want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
  int next = 0;
  ASSERT_EQ(in.next_ints(&next, 1), 1);  // "bad" was consumed
  EXPECT_EQ(next, 13);
  std::fclose(f);
}

INSTANTIATE_TEST_SUITE_P(Text, TextIntBatches, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? "Signed" : "Unsigned";
                         });

}  // namespace

namespace {

TEST(Text, SmallFileWithLongTokens) {
  // Small files get a buffer of their own size: tokens longer than the
  // kept head and tokens ending the file still come out whole.
  jxt::TempDir dir;
  for (size_t tail : {10, 5000, 9000}) {
    std::string path = dir.file("s.txt");
    jxt::write_file(path, "7 " + std::string(tail, 'z') + " 42 -3");
    FILE* f = std::fopen(path.c_str(), "rb");
    JxTextReader in(f);
    int a = 0, b = 0, c = 0;
    std::string_view w;
    ASSERT_TRUE(in.read_int(a));
    ASSERT_TRUE(in.read_word(w));
    EXPECT_GE(w.size(), std::min<size_t>(tail, 4096));
    EXPECT_LE(w.size(), tail);
    EXPECT_EQ(w.find_first_not_of('z'), std::string_view::npos);
    ASSERT_TRUE(in.read_int(b));
    ASSERT_TRUE(in.read_int(c));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(c, -3);
    EXPECT_TRUE(in.at_end());
    std::fclose(f);
  }
}

}  // namespace
