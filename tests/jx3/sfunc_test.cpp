// SFUNC / UFUNC reader and writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "jx/jx_file.h"
#include "jx3/jx3_func.h"
#include "support/test_support.h"

namespace {

// A field of 3 nodes with one variable of each kind; values with no exact
// binary form so that precision loss shows.
void make_field(FuncData& f, int d) {
  // Counts must be set before the two allocation calls below. An ASSERT failing in this helper
  // returns only from make_field, so the caller goes on with a partly built field.
  f.Dimension = d;
  f.Number_of_Nodes = 3;
  f.Number_of_Scalars = 1;
  f.Number_of_Vectors = 2;
  f.Number_of_Matrices = 1;
  f.Number_of_Metrics = 1;
  ASSERT_EQ(jx_io_malloc_func_labels(f), 0);
  ASSERT_EQ(jx_io_malloc_func_values(f), 0);
  // Zeroes all 21 bytes and then copies at most 20 characters, so the last byte always stays a NUL
  // terminator, even for a 20-character name.
  auto set_label = [](Label21& l, const char* s) {
    std::memset(l.data(), 0, 21);
    std::strncpy(l.data(), s, 20);
  };
  set_label(f.Scalar_Labels[1], "Pressure");
  set_label(f.Vector_Labels[1], "Velocity");
  set_label(f.Vector_Labels[2], "Vorticity");
  set_label(f.Matrix_Labels[1], "Gradient");
  set_label(f.Metric_Labels[1], "Metric");
  // Every element of all four arrays, slot 0 included, gets the previous value plus 1/3, starting
  // from 0.1 + 1/3 = 0.4333…; no two values are equal, so a value stored in the wrong place shows.
  double x = 0.1;
  for (JxArray<double>* a : {&f.Scalar_Values, &f.Vector_Values, &f.Matrix_Values, &f.Metric_Values})
    for (int64_t i = 0; i < a->size(); ++i) (*a)[i] = (x += 1.0 / 3.0);
}

// Reopens the file for each of the three passes and gives the reader the pass number. Labels are
// allocated before pass 2 and values before pass 3, from the counts the earlier pass left in f.
// Any nonzero reader result or allocation failure ends the loop, so the reader runs at most once
// per pass.
bool read_all(const std::string& path, int format, int full, int d, FuncData& f) {
  // Starts from an empty FuncData so nothing from an earlier read carries over. The dimension
  // comes from the caller, not from the file.
  f = FuncData();
  f.Dimension = d;
  for (int pass = 1; pass <= 3; ++pass) {
    if (pass == 2 && jx_io_malloc_func_labels(f) != 0) return false;
    if (pass == 3 && jx_io_malloc_func_values(f) != 0) return false;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    int r = jx3_read_sfunc_file(in, format, pass, full, f);
    std::fclose(in);
    if (r != 0) return false;
  }
  return true;
}

// Reports success only when the writer returns 0; the caller picks the byte order beforehand with
// jx_set_file_byte_order.
bool write_file_with(const std::string& path, int format, int full, const FuncData& f) {
  FILE* out = std::fopen(path.c_str(), "wb");
  int r = jx3_write_sfunc_file(out, format, full, f);
  std::fclose(out);
  return r == 0;
}

// Independent record builder for the expected bytes.
struct Bytes {
  std::string s;
  // When set, each number's bytes are reversed as they are appended. On a little-endian host this
  // gives big-endian order.
  bool big = false;
  void raw(const void* p, size_t n) {
    std::string b(static_cast<const char*>(p), n);
    if (big) std::reverse(b.begin(), b.end());
    s += b;
  }
  void i4(int32_t v) { raw(&v, 4); }
  void r8(double v) { raw(&v, 8); }
  void r4(float v) { raw(&v, 4); }
  // Characters have no byte order, so text is appended as is.
  void text(const char* t, size_t n) { s.append(t, n); }
};

struct Layout {
  const char* name;
  int code;  // signed format code
};

// The signed code goes to jx_set_file_byte_order: positive means big endian and negative means
// little endian. Its absolute value is the format: 1 ASCII, 2 and 3 with FORTRAN record markers, 3
// and 5 with 4-byte reals.
const Layout kLayouts[] = {{"ascii", 1},  {"b8", 4},  {"lb8", -4}, {"b4", 5},  {"lb4", -5},
                           {"r8", 2},     {"lr8", -2}, {"r4", 3},  {"lr4", -3}};

TEST(Sfunc, RoundTripEveryLayoutBothDimensionsAndVariants) {
  jxt::TempDir dir;
  for (int d : {2, 3}) {
    FuncData f;
    make_field(f, d);
    for (const Layout& l : kLayouts) {
      for (int full : {1, 0}) {
        SCOPED_TRACE(std::string(l.name) + " d=" + std::to_string(d) + " full=" + std::to_string(full));
        // The byte order is a global setting, so the later read uses the same order as the write.
        jx_set_file_byte_order(l.code);
        int format = std::abs(l.code);
        std::string path = dir.file("f.func");
        ASSERT_TRUE(write_file_with(path, format, full, f));
        FuncData g;
        ASSERT_TRUE(read_all(path, format, full, d, g));
        EXPECT_EQ(g.Number_of_Nodes, 3);
        EXPECT_EQ(g.Number_of_Scalars, 1);
        EXPECT_EQ(g.Number_of_Vectors, 2);
        // Without the full variant, matrices and metrics are neither written nor read back.
        EXPECT_EQ(g.Number_of_Matrices, full ? 1 : 0);
        EXPECT_EQ(g.Number_of_Metrics, full ? 1 : 0);
        EXPECT_STREQ(g.Vector_Labels[2].data(), "Vorticity");
        bool single = format == 3 || format == 5;
        auto cmp = [&](const JxArray<double>& a, const JxArray<double>& b, int64_t k, int vars) {
          for (int v = 0; v < vars; ++v)
            for (int64_t j = 1; j <= 3; ++j)
              for (int64_t c = 0; c < k; ++c) {
                // Each variable's block holds 4 node slots of k components, and slot 0 is skipped.
                // For example, with vectors in 3D, v=1, j=2, c=0 gives 12+6+0 = 18.
                int64_t i = v * k * 4 + j * k + c;
                // 4-byte formats can only give back the value rounded to float.
                double want = single ? static_cast<double>(static_cast<float>(a[i])) : a[i];
                // The expected value is the one a %.15g round trip gives, not the exact double.
                if (format == 1) {  // ASCII keeps 15 significant digits
                  char t[40];
                  std::snprintf(t, sizeof t, "%.15g", a[i]);
                  want = std::strtod(t, nullptr);
                }
                ASSERT_EQ(b[i], want) << "index " << i;
              }
        };
        cmp(f.Scalar_Values, g.Scalar_Values, 1, 1);
        cmp(f.Vector_Values, g.Vector_Values, d, 2);
        if (full) {
          EXPECT_STREQ(g.Metric_Labels[1].data(), "Metric");
          cmp(f.Matrix_Values, g.Matrix_Values, d * d, 1);
          // A metric has 3d-3 components: 3 in 2D and 6 in 3D.
          cmp(f.Metric_Values, g.Metric_Values, 3 * d - 3, 1);
        } else {
          EXPECT_FALSE(g.Matrix_Values.present());
        }
      }
    }
  }
}

TEST(Sfunc, BinaryLayoutsAreByteExact) {
  // 3 nodes, 1 scalar, no labels given: 5 header integers, one 21-byte
  // default label, then the scalar block.
  FuncData f;
  f.Dimension = 3;
  f.Number_of_Nodes = 3;
  f.Number_of_Scalars = 1;
  ASSERT_EQ(jx_io_malloc_func_values(f), 0);
  f.Scalar_Values[1] = 0.1;
  f.Scalar_Values[2] = -2.5;
  f.Scalar_Values[3] = 1.0 / 3.0;
  char label[21] = {};
  // The default label is "Func-0" padded with blanks to 18 characters, then NULs up to the 21-byte
  // field.
  std::memcpy(label, "Func-0            ", 18);

  jxt::TempDir dir;
  for (const Layout& l : kLayouts) {
    if (l.code == 1) continue;
    SCOPED_TRACE(l.name);
    int format = std::abs(l.code);
    bool fortran = format == 2 || format == 3;
    bool single = format == 3 || format == 5;
    Bytes want;
    want.big = l.code > 0;
    // FORTRAN layouts put the record's byte length before and after each record: 20 for five
    // 4-byte integers, 21 for a label, and 24 or 12 for three 8-byte or 4-byte values.
    if (fortran) want.i4(20);
    // Header order is nodes, scalars, vectors, matrices, metrics.
    for (int v : {3, 1, 0, 0, 0}) want.i4(v);
    if (fortran) want.i4(20);
    if (fortran) want.i4(21);
    want.text(label, 21);
    if (fortran) want.i4(21);
    if (fortran) want.i4(single ? 12 : 24);
    for (int j = 1; j <= 3; ++j)
      single ? want.r4(static_cast<float>(f.Scalar_Values[j])) : want.r8(f.Scalar_Values[j]);
    if (fortran) want.i4(single ? 12 : 24);

    jx_set_file_byte_order(l.code);
    std::string path = dir.file("f.sfunc");
    ASSERT_TRUE(write_file_with(path, format, 1, f));
    EXPECT_EQ(jxt::read_file(path), want.s);
  }
}

TEST(Sfunc, AsciiTextAndDefaults) {
  FuncData f;
  f.Dimension = 2;
  f.Number_of_Nodes = 2;
  f.Number_of_Scalars = 1;
  f.Number_of_Metrics = 1;
  ASSERT_EQ(jx_io_malloc_func_values(f), 0);
  f.Scalar_Values[1] = 0.1;
  // Negative zero keeps its sign in the text, as " -0" shows.
  f.Scalar_Values[2] = -0.0;
  // With one 2D metric of 3 components, indices 3–8 are nodes 1 and 2; slot 0 (indices 0–2) is not
  // written.
  for (int i = 3; i < 9; ++i) f.Metric_Values[i] = 1e-300 * i;
  jxt::TempDir dir;
  std::string path = dir.file("f.sfunc");
  ASSERT_TRUE(write_file_with(path, 1, 1, f));
  EXPECT_EQ(jxt::read_file(path),
            "2 1 0 0 1\n"
            "Func-0\n"
            "Func-0\n"
            " 0.1\n"
            " -0\n"
            " 3e-300 4e-300 5e-300\n"
            " 6e-300 7e-300 8e-300\n");
}

TEST(Sfunc, ReadsUfuncAsciiAndScanfForms) {
  jxt::TempDir dir;
  std::string path = dir.file("f.ufunc");
  // Header with a hexadecimal integer; values with signs and exponents.
  jxt::write_file(path, "0x4 1 1\nrho\nvel\n+1\n2.5e0\n-3E-1\n0x1p2\n"
                        "1 2 3\n4 5 6\n7 8 9\n10 11 12\n");
  FuncData f;
  ASSERT_TRUE(read_all(path, 1, 0, 3, f));
  EXPECT_EQ(f.Number_of_Nodes, 4);
  EXPECT_EQ(f.Number_of_Scalars, 1);
  EXPECT_EQ(f.Number_of_Vectors, 1);
  EXPECT_EQ(f.Number_of_Matrices, 0);
  EXPECT_STREQ(f.Scalar_Labels[1].data(), "rho");
  EXPECT_EQ(f.Scalar_Values[1], 1.0);
  EXPECT_EQ(f.Scalar_Values[3], -0.3);
  EXPECT_EQ(f.Scalar_Values[4], 4.0);
  // Index 3*4+2 = 14 is node 4, component 2 of the only vector: the last value, 12.
  EXPECT_EQ(f.Vector_Values[3 * 4 + 2], 12.0);
}

TEST(Sfunc, LabelsAreCutAtBlankAndTwentyCharacters) {
  jxt::TempDir dir;
  // ASCII: a 30-character word keeps its first 20 characters.
  std::string a = dir.file("a.sfunc");
  // The word has 30 characters; only the first 20 survive.
  jxt::write_file(a, "1 1 0 0 0\nabcdefghijklmnopqrstuvwxyz0123\n 5\n");
  FuncData f;
  ASSERT_TRUE(read_all(a, 1, 1, 3, f));
  EXPECT_STREQ(f.Scalar_Labels[1].data(), "abcdefghijklmnopqrst");
  EXPECT_EQ(f.Scalar_Values[1], 5.0);

  // Binary: a label of two words keeps the first.
  Bytes b;
  // Format 4 has no record markers: five counts, the 21-byte label, and one 8-byte value.
  for (int v : {1, 1, 0, 0, 0}) b.i4(v);
  char label[21] = {};
  std::memcpy(label, "two words", 9);
  b.text(label, 21);
  b.r8(7.0);
  std::string p = dir.file("b.lb8.sfunc");
  jxt::write_file(p, b.s);
  // Little endian, which matches Bytes with big left false on a little-endian host.
  jx_set_file_byte_order(-4);
  ASSERT_TRUE(read_all(p, 4, 1, 3, f));
  EXPECT_STREQ(f.Scalar_Labels[1].data(), "two");
  EXPECT_EQ(f.Scalar_Values[1], 7.0);
}

TEST(Sfunc, MalformedFilesFail) {
  jxt::TempDir dir;
  struct Case {
    const char* name;
    int code;
    std::string bytes;
  };
  Bytes neg;
  for (int v : {-3, 1, 0, 0, 0}) neg.i4(v);
  Bytes huge;  // claims 2e9 nodes in a tiny file
  for (int v : {2000000000, 1, 0, 0, 0}) huge.i4(v);
  // A record length of 12 where the five header integers need 20.
  Bytes badmark;  // FORTRAN header record length wrong (byte order mix-up)
  badmark.i4(12);
  for (int v : {1, 1, 0, 0, 0}) badmark.i4(v);
  badmark.i4(12);
  Bytes trunc;  // values cut short
  for (int v : {3, 1, 0, 0, 0}) trunc.i4(v);
  // The literal is 20 characters plus its NUL, filling the 21-byte label field. Only one of the
  // three values follows.
  trunc.text("Func-0              ", 21);
  trunc.r8(1.0);
  const Case cases[] = {
      {"empty ascii", 1, ""},
      {"garbage header", 1, "x 1 0 0 0\n"},
      {"negative count ascii", 1, "-1 1 0 0 0\nFunc-0\n"},
      {"garbage value", 1, "2 1 0 0 0\nrho\n 1.0e\n 2\n"},
      {"ascii too short", 1, "3 1 0 0 0\nrho\n 1\n 2\n"},
      {"ascii counts beyond file", 1, "900000000 1 0 0 0\nrho\n"},
      {"size estimate overflow", 1, "2000000000 2000000000 2000000000 2000000000 2000000000\n"},
      {"negative binary", -4, neg.s},
      {"oversized binary", -4, huge.s},
      {"fortran marker", -2, badmark.s},
      {"truncated values", -4, trunc.s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("bad.sfunc");
    jxt::write_file(path, c.bytes);
    jx_set_file_byte_order(c.code);
    testing::internal::CaptureStderr();
    FuncData f;
    // Each case fails, and stderr must hold the message exactly once even though read_all can call
    // the reader up to three times.
    EXPECT_FALSE(read_all(path, std::abs(c.code), 1, 3, f));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** ERROR : error reading SFUNC function file ***\n");
  }
}

TEST(Sfunc, WriteErrorIsReported) {
  FuncData f;
  f.Dimension = 3;
  f.Number_of_Nodes = 2;
  f.Number_of_Scalars = 1;
  ASSERT_EQ(jx_io_malloc_func_values(f), 0);
  f.Scalar_Values.fill(1.0);
  // Every write to /dev/full fails, so the writer must return 1 and print its error.
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(jx3_write_sfunc_file(full, 1, 1, f), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** ERROR : error writing SFUNC function file ***\n");
  std::fclose(full);
}

}  // namespace
