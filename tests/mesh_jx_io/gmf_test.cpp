// The GMF layer on its own: byte layouts of written binary files, reading
// files of every version in either byte order, the text tokenizer, and the
// refusal of damaged files.
#include "mesh_jx_io/gmf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Builds binary GMF bytes item by item in a chosen byte order.
struct Bytes {
  // When set, each item's bytes are reversed from host order as it is appended. On a little-endian
  // host this yields big-endian items; false keeps host order.
  bool big = false;
  std::string b;
  // Reverses each item on its own, not the whole buffer, so a swapped 4-byte integer never mixes
  // with its neighbours.
  void put(const void* p, size_t n) {
    std::string item(static_cast<const char*>(p), n);
    if (big) item = std::string(item.rbegin(), item.rend());
    b += item;
  }
  void i32(int64_t v) {
    // Narrows to 32 bits before writing, so callers can pass 64-bit values for fields that a
    // version stores in four bytes.
    int32_t x = static_cast<int32_t>(v);
    put(&x, 4);
  }
  void i64(int64_t v) { put(&v, 8); }
  void f32(double v) {
    float x = static_cast<float>(v);
    put(&x, 4);
  }
  void f64(double v) { put(&v, 8); }
  size_t size() const { return b.size(); }
};

// Sizes of a version: reals, integers, positions.
struct Sizes {
  int R, I, P;
};
// Reals take 4 bytes only in version 1, integers take 8 only in version 4, and positions take 8
// from version 3 on. Version 2 therefore gives {8, 4, 4}.
Sizes sizes(int version) { return {version == 1 ? 4 : 8, version == 4 ? 8 : 4, version >= 3 ? 8 : 4}; }

// Picks the 32- or 64-bit writer from a byte size, taken either from Sizes or from the version
// rule for counts.
void put_int(Bytes& b, int size, int64_t v) { size == 4 ? b.i32(v) : b.i64(v); }
void put_real(Bytes& b, int size, double v) { size == 4 ? b.f32(v) : b.f64(v); }

// The 3D file of two vertices and one pyramid, as the layout table gives
// it: next positions and the total size are spelled out per version.
struct PyramidLayout {
  int version;
  int64_t vertices_next;  // position stored in the Vertices record
  int64_t pyramids_next;  // position stored in the Pyramids record
  size_t size;            // file size
};

// Writes the code word and version, then a Dimension record, a Vertices record with two lines, a
// Pyramids record with one line, and an End record whose next position is 0. Each record is a
// keyword, a next position, then its count or value.
std::string pyramid_file(const PyramidLayout& l, bool big) {
  const Sizes s = sizes(l.version);
  Bytes b;
  b.big = big;
  b.i32(1);
  b.i32(l.version);
  b.i32(3);
  // The Dimension record ends at 4 + 4 + 4 + 4 + 4 = 20 with 4-byte positions, and at 24 once
  // positions take 8 bytes.
  put_int(b, s.P, l.version >= 3 ? 24 : 20);
  b.i32(3);
  b.i32(4);
  put_int(b, s.P, l.vertices_next);
  // Counts take 8 bytes only in version 4, whatever the position size.
  put_int(b, l.version == 4 ? 8 : 4, 2);
  const double xyz[2][3] = {{1.5, 2.5, 3.5}, {-4.25, 0.0, 1e-3}};
  for (int v = 0; v < 2; ++v) {
    for (double x : xyz[v]) put_real(b, s.R, x);
    // Each vertex line ends with its reference, 7 then 8.
    put_int(b, s.I, v + 7);
  }
  b.i32(49);
  put_int(b, s.P, l.pyramids_next);
  put_int(b, l.version == 4 ? 8 : 4, 1);
  // Five node numbers followed by the reference 9.
  for (int n : {1, 2, 3, 4, 5, 9}) put_int(b, s.I, n);
  b.i32(54);
  put_int(b, s.P, 0);
  return b.b;
}

// Version 2 traced: vertex lines start at 20 + 4 + 4 + 4 = 32 and take 2 × (3 × 8 + 4) = 56,
// reaching 88. Pyramids add 12 + 6 × 4 = 36, reaching 124, and End adds 8 for 132.
const PyramidLayout kPyramidLayouts[] = {
    {1, 64, 100, 108},
    {2, 88, 124, 132},
    {3, 96, 136, 148},
    {4, 108, 176, 188},
};

// Names each instance after its version, such as Version3.
std::string layout_name(const testing::TestParamInfo<PyramidLayout>& i) {
  return "Version" + std::to_string(i.param.version);
}

class PyramidBytes : public testing::TestWithParam<PyramidLayout> {};

// The writer's bytes are compared with the builder's unreversed output, so the writer emits items
// in host byte order.
TEST_P(PyramidBytes, WriterProducesTheLayout) {
  const PyramidLayout& l = GetParam();
  jxt::TempDir dir;
  const std::string path = dir.file("p.meshb");
  GmfFile* f = nullptr;
  ASSERT_EQ(gmf_open_write(path.c_str(), 1, l.version, 3, &f), GMF_OK);
  ASSERT_EQ(gmf_set_kwd(f, GMF_VERTICES, 2), GMF_OK);
  const double xyz[2][3] = {{1.5, 2.5, 3.5}, {-4.25, 0.0, 1e-3}};
  for (int v = 0; v < 2; ++v) {
    const int ref = v + 7;
    ASSERT_EQ(gmf_set_line(f, GMF_VERTICES, xyz[v], &ref), GMF_OK);
  }
  ASSERT_EQ(gmf_set_kwd(f, GMF_PYRAMIDS, 1), GMF_OK);
  const int pyr[6] = {1, 2, 3, 4, 5, 9};
  ASSERT_EQ(gmf_set_line(f, GMF_PYRAMIDS, nullptr, pyr), GMF_OK);
  ASSERT_EQ(gmf_close(f), GMF_OK);
  const std::string got = jxt::read_file(path);
  // The size is checked on its own so a length mismatch is reported plainly before the whole byte
  // comparison.
  EXPECT_EQ(got.size(), l.size);
  EXPECT_EQ(got, pyramid_file(l, false));
}

// Files of every version in both byte orders read back the same lines.
TEST_P(PyramidBytes, ReaderTakesEitherByteOrder) {
  const PyramidLayout& l = GetParam();
  // Both orders come from the same builder, the big case only reversing each item. The reader is
  // given no byte-order flag, so it must recognise the order from the file itself.
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big endian" : "little endian");
    jxt::TempDir dir;
    const std::string path = dir.file("p.meshb");
    jxt::write_file(path, pyramid_file(l, big));
    GmfFile* f = nullptr;
    int version = 0, dim = 0;
    ASSERT_EQ(gmf_open_read(path.c_str(), 1, &version, &dim, &f), GMF_OK);
    EXPECT_EQ(version, l.version);
    EXPECT_EQ(dim, 3);
    EXPECT_EQ(gmf_stat(f, GMF_VERTICES), 2);
    EXPECT_EQ(gmf_stat(f, GMF_PYRAMIDS), 1);
    // A keyword absent from the file counts 0 lines rather than giving an error.
    EXPECT_EQ(gmf_stat(f, GMF_TETRAHEDRA), 0);
    double xyz[6];
    int refs[2];
    ASSERT_EQ(gmf_goto(f, GMF_VERTICES), GMF_OK);
    ASSERT_EQ(gmf_get_block(f, GMF_VERTICES, 2, xyz, refs), GMF_OK);
    // Version 1 stores reals as floats, so 1e-3 comes back as its single-precision value. The
    // other coordinates are exact in float.
    const double want[6] = {1.5, 2.5, 3.5, -4.25, 0.0, l.version == 1 ? double(1e-3f) : 1e-3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(xyz[i], want[i]) << i;
    EXPECT_EQ(refs[0], 7);
    EXPECT_EQ(refs[1], 8);
    int pyr[6];
    ASSERT_EQ(gmf_goto(f, GMF_PYRAMIDS), GMF_OK);
    ASSERT_EQ(gmf_get_line(f, GMF_PYRAMIDS, nullptr, pyr), GMF_OK);
    EXPECT_EQ(std::vector<int>(pyr, pyr + 6), (std::vector<int>{1, 2, 3, 4, 5, 9}));
    // No line past the count.
    EXPECT_EQ(gmf_get_line(f, GMF_PYRAMIDS, nullptr, pyr), GMF_ERR_READ);
    gmf_close(f);
  }
}

// Runs both tests once for each of the four rows of kPyramidLayouts.
INSTANTIATE_TEST_SUITE_P(Versions, PyramidBytes, testing::ValuesIn(kPyramidLayouts), layout_name);

// Version 2, 3D: one vertex with a field of each type, 212 bytes.
TEST(GmfSolution, FourFieldsLayout) {
  jxt::TempDir dir;
  const std::string path = dir.file("s.solb");
  GmfFile* f = nullptr;
  ASSERT_EQ(gmf_open_write(path.c_str(), 1, 2, 3, &f), GMF_OK);
  // In 3D, types 1 to 4 take 1, 3, 6 and 9 reals, hence 19 per line. The 2D solution fixture shows
  // the widths 1, 2, 3 and 4.
  const int types[4] = {1, 2, 3, 4};
  ASSERT_EQ(gmf_set_kwd(f, GMF_SOL_AT_VERTICES, 1, 4, types), GMF_OK);
  EXPECT_EQ(gmf_line_reals(f, GMF_SOL_AT_VERTICES), 19);
  double line[19];
  for (int i = 0; i < 19; ++i) line[i] = i + 0.5;
  ASSERT_EQ(gmf_set_line(f, GMF_SOL_AT_VERTICES, line, nullptr), GMF_OK);
  ASSERT_EQ(gmf_close(f), GMF_OK);

  Bytes b;
  // The version-2 header: code word, version, Dimension keyword, next position 20, and dimension
  // 3.
  b.i32(1), b.i32(2), b.i32(3), b.i32(20), b.i32(3);
  // Keyword 62 carries next position 204 = 52 + 19 × 8, one line and four fields.
  b.i32(62), b.i32(204), b.i32(1), b.i32(4);
  for (int t : types) b.i32(t);
  ASSERT_EQ(b.size(), 52u);
  for (double v : line) b.f64(v);
  // The End keyword with position 0 closes the file at 204 + 8 = 212.
  b.i32(54), b.i32(0);
  ASSERT_EQ(b.size(), 212u);
  EXPECT_EQ(jxt::read_file(path), b.b);

  int version = 0, dim = 0, nf = 0, got_types[GMF_MAX_FIELDS];
  ASSERT_EQ(gmf_open_read(path.c_str(), 1, &version, &dim, &f), GMF_OK);
  EXPECT_EQ(gmf_stat(f, GMF_SOL_AT_VERTICES, &nf, got_types), 1);
  ASSERT_EQ(nf, 4);
  EXPECT_EQ(std::vector<int>(got_types, got_types + 4), std::vector<int>(types, types + 4));
  double back[19];
  ASSERT_EQ(gmf_goto(f, GMF_SOL_AT_VERTICES), GMF_OK);
  ASSERT_EQ(gmf_get_line(f, GMF_SOL_AT_VERTICES, back, nullptr), GMF_OK);
  // memcmp compares bit patterns, so the version-2 path must carry each double through unchanged.
  EXPECT_EQ(std::memcmp(back, line, sizeof line), 0);
  gmf_close(f);
}

TEST(GmfVersion, ThreeAboveTheEstimateThreshold) {
  // The threshold is 1.95 × 2^30 bytes. An estimate of exactly this value still picks version 2,
  // and one more byte picks version 3.
  const int64_t threshold = static_cast<int64_t>(1.95 * 1073741824.0);
  EXPECT_EQ(gmf_pick_version(0), 2);
  EXPECT_EQ(gmf_pick_version(threshold), 2);
  EXPECT_EQ(gmf_pick_version(threshold + 1), 3);
  EXPECT_EQ(gmf_pick_version(int64_t{1} << 40), 3);
}

// ---- text files -----------------------------------------------------------

// Text spellings of one 2D grid: 3 vertices, 1 triangle, 2 edges.
struct TextCase {
  const char* name;
  const char* text;
};

// Every spelling must read as one grid: vertices (0,0), (1,0) and (0,1.5) with reference 1, edges
// 1-2 ref 5 and 2-3 ref 6, and triangle 1 2 3 ref 4. The spellings vary blank lines, CRLF, a
// dimension on its own line, a missing End, skipped comments and unknown keywords, a repeated
// keyword, signs and leading zeros, and the version.
const TextCase kTextCases[] = {
    {"Plain",
     "MeshVersionFormatted 2\n\nDimension 2\n\nVertices\n3\n0 0 1 \n1 0 1 \n0 1.5 1 \n"
     "\nEdges\n2\n1 2 5 \n2 3 6 \n\nTriangles\n1\n1 2 3 4 \n\nEnd\n"},
    {"DimensionOnNextLineCrlfNoEnd",
     "MeshVersionFormatted 1\r\nDimension\r\n2\r\nVertices\r\n3\r\n0 0 1\r\n1 0 1\r\n0 1.5 1\r\n"
     "Edges 2\r\n1 2 5\r\n2 3 6\r\nTriangles 1\r\n1 2 3 4\r\n"},
    {"CommentsAndUnknownKeywords",
     "# written by hand\nMeshVersionFormatted 3\n  # header done\nDimension 2\n"
     "Corners 2 1 3\nVertices 3\t0 0 1 1 0 1 0 1.5 1\nRequiredVertices 1 2\n"
     "Edges 2 1 2 5 2 3 6\n# the face\nTriangles 1 1 2 3 4\nEnd\n"},
    {"LaterBlockOfAKeywordWins",
     "MeshVersionFormatted 2 Dimension 2 Triangles 1 3 2 1 0\n"
     "Vertices 3 0 0 1 1 0 1 0 1.5 1 Edges 2 1 2 5 2 3 6 Triangles 1 1 2 3 4 End"},
    {"SignsAndLeadingZeros",
     "MeshVersionFormatted 2\nDimension +2\nVertices 03\n0 0 +1 1e0 0 01 0 1.5 1\n"
     "Edges 2 +1 02 5 2 3 006\nTriangles 1 1 2 3 4\n"},
    {"Version4WideIntegers",
     "MeshVersionFormatted 4\nDimension 2\nVertices\n3\n0 0 1\n1 0 1\n0 1.5 1\n"
     "Edges\n2\n1 2 5\n2 3 6\nTriangles\n1\n1 2 3 4\nEnd\n"},
};

std::string text_case_name(const testing::TestParamInfo<TextCase>& i) { return i.param.name; }

class GmfText : public testing::TestWithParam<TextCase> {};

TEST_P(GmfText, ReadsTheSameGrid) {
  jxt::TempDir dir;
  const std::string path = dir.file("g.mesh");
  jxt::write_file(path, GetParam().text);
  GmfFile* f = nullptr;
  int version = 0, dim = 0;
  // Binary flag 0 selects the text reader.
  ASSERT_EQ(gmf_open_read(path.c_str(), 0, &version, &dim, &f), GMF_OK);
  EXPECT_EQ(dim, 2);
  ASSERT_EQ(gmf_stat(f, GMF_VERTICES), 3);
  ASSERT_EQ(gmf_stat(f, GMF_EDGES), 2);
  ASSERT_EQ(gmf_stat(f, GMF_TRIANGLES), 1);
  double xy[6];
  int refs[3];
  ASSERT_EQ(gmf_goto(f, GMF_VERTICES), GMF_OK);
  ASSERT_EQ(gmf_get_block(f, GMF_VERTICES, 3, xy, refs), GMF_OK);
  // The references go into refs, so xy holds only the coordinate pairs.
  EXPECT_EQ(std::vector<double>(xy, xy + 6), (std::vector<double>{0, 0, 1, 0, 0, 1.5}));
  int edges[6];
  ASSERT_EQ(gmf_goto(f, GMF_EDGES), GMF_OK);
  ASSERT_EQ(gmf_get_block(f, GMF_EDGES, 2, nullptr, edges), GMF_OK);
  EXPECT_EQ(std::vector<int>(edges, edges + 6), (std::vector<int>{1, 2, 5, 2, 3, 6}));
  int tri[4];
  ASSERT_EQ(gmf_goto(f, GMF_TRIANGLES), GMF_OK);
  ASSERT_EQ(gmf_get_line(f, GMF_TRIANGLES, nullptr, tri), GMF_OK);
  EXPECT_EQ(std::vector<int>(tri, tri + 4), (std::vector<int>{1, 2, 3, 4}));
  gmf_close(f);
}

INSTANTIATE_TEST_SUITE_P(Spellings, GmfText, testing::ValuesIn(kTextCases), text_case_name);

// A later pass takes the keyword index of the pass before only while the
// file is the same: a file written anew is scanned again.
TEST(GmfTextReader, LaterPassReusesTheIndexOfTheUnchangedFileOnly) {
  jxt::TempDir dir;
  const std::string path = dir.file("g.mesh");
  struct Step {
    const char* text;
    int reuse;
    int64_t vertices;
    double first_x;
  };
  // The second step leaves the file untouched and reuses the index. The third rewrites the file
  // with other counts while reuse is still requested, and must yield the new grid.
  const Step steps[] = {
      {"MeshVersionFormatted 2\nDimension 2\nVertices\n3\n0.5 0 0\n1 0 0\n0 1 0\nEnd\n", 0, 3, 0.5},
      {nullptr, 1, 3, 0.5},  // unchanged: the index of the first scan
      {"MeshVersionFormatted 2\nDimension 2\n# moved on\nVertices\n2\n5 5 1\n6 6 1\nEnd\n", 1, 2, 5},
  };
  for (const Step& step : steps) {
    // The vertex count labels each step in failure messages.
    SCOPED_TRACE(step.vertices);
    if (step.text != nullptr) jxt::write_file(path, step.text);
    // Reuse is switched on for one open and off right after it, before any assertion can return
    // early, so no later open starts with reuse on. That is why the result is held in r.
    gmf_reuse_text_index(step.reuse);
    GmfFile* f = nullptr;
    int version = 0, dim = 0;
    const int r = gmf_open_read(path.c_str(), 0, &version, &dim, &f);
    gmf_reuse_text_index(0);
    ASSERT_EQ(r, GMF_OK);
    EXPECT_EQ(gmf_stat(f, GMF_VERTICES), step.vertices);
    double xy[2];
    int ref = 0;
    ASSERT_EQ(gmf_goto(f, GMF_VERTICES), GMF_OK);
    ASSERT_EQ(gmf_get_line(f, GMF_VERTICES, xy, &ref), GMF_OK);
    EXPECT_EQ(xy[0], step.first_x);
    gmf_close(f);
  }
}

// Line-written lines end in a blank, block-written ones do not; reals come
// out with 17 significant digits and read back exactly.
TEST(GmfTextWriter, LineAndBlockForms) {
  jxt::TempDir dir;
  const std::string path = dir.file("w.sol");
  GmfFile* f = nullptr;
  // Text form, version 2, dimension 3.
  ASSERT_EQ(gmf_open_write(path.c_str(), 0, 2, 3, &f), GMF_OK);
  const int types[2] = {1, 2};
  // A scalar and a 3-vector give 4 reals per line. The written header line "2 1 2" is the field
  // count followed by the types.
  ASSERT_EQ(gmf_set_kwd(f, GMF_SOL_AT_VERTICES, 2, 2, types), GMF_OK);
  const double l1[4] = {0.1, 1.0 / 3.0, -2.5, 1e-300};
  // 1e22 and -0.0 check the printed exponent and sign. The memcmp below confirms that -0 keeps its
  // sign bit, which == would not.
  const double l2[4] = {1e22, 0, -0.0, 123456789.125};
  ASSERT_EQ(gmf_set_line(f, GMF_SOL_AT_VERTICES, l1, nullptr), GMF_OK);
  // This line goes through the block call, so it carries no trailing blank.
  ASSERT_EQ(gmf_set_block(f, GMF_SOL_AT_VERTICES, 1, l2, nullptr), GMF_OK);
  ASSERT_EQ(gmf_close(f), GMF_OK);
  EXPECT_EQ(jxt::read_file(path),
            "MeshVersionFormatted 2\n\nDimension 3\n\nSolAtVertices\n2\n2 1 2 \n"
            "0.10000000000000001 0.33333333333333331 -2.5 1e-300 \n"
            "1e+22 0 -0 123456789.125\n\nEnd\n");
  int version = 0, dim = 0;
  ASSERT_EQ(gmf_open_read(path.c_str(), 0, &version, &dim, &f), GMF_OK);
  double back[8];
  ASSERT_EQ(gmf_goto(f, GMF_SOL_AT_VERTICES), GMF_OK);
  ASSERT_EQ(gmf_get_block(f, GMF_SOL_AT_VERTICES, 2, back, nullptr), GMF_OK);
  EXPECT_EQ(std::memcmp(back, l1, sizeof l1), 0);
  EXPECT_EQ(std::memcmp(back + 4, l2, sizeof l2), 0);
  gmf_close(f);
}

// A text file of many chunks: tokens cut by the chunk ends read whole.
TEST(GmfTextReader, FileOfManyChunks) {
  jxt::TempDir dir;
  const std::string path = dir.file("big.mesh");
  GmfFile* f = nullptr;
  // 200000 lines push the file past 4 MiB, as checked below, so many tokens straddle chunk
  // boundaries.
  const int64_t n = 200000;
  ASSERT_EQ(gmf_open_write(path.c_str(), 0, 2, 3, &f), GMF_OK);
  ASSERT_EQ(gmf_set_kwd(f, GMF_VERTICES, n), GMF_OK);
  for (int64_t i = 0; i < n; ++i) {
    // Sevenths and extreme magnitudes need all 17 digits, so a token read in two pieces would
    // change the value.
    const double x[3] = {i / 7.0, -i * 1e-9, 1e300 / (i + 1)};
    // References vary in length up to seven digits.
    const int ref = static_cast<int>(i * 37 % 1000003);
    ASSERT_EQ(gmf_set_line(f, GMF_VERTICES, x, &ref), GMF_OK);
  }
  ASSERT_EQ(gmf_set_kwd(f, GMF_EDGES, 1), GMF_OK);
  const int e[3] = {1, 2, 3};
  ASSERT_EQ(gmf_set_line(f, GMF_EDGES, nullptr, e), GMF_OK);
  ASSERT_EQ(gmf_close(f), GMF_OK);
  ASSERT_GT(jxt::read_file(path).size(), size_t{4} << 20);

  int version = 0, dim = 0;
  ASSERT_EQ(gmf_open_read(path.c_str(), 0, &version, &dim, &f), GMF_OK);
  ASSERT_EQ(gmf_stat(f, GMF_VERTICES), n);
  ASSERT_EQ(gmf_stat(f, GMF_EDGES), 1);
  std::vector<double> xyz(3 * n);
  std::vector<int> refs(n);
  ASSERT_EQ(gmf_goto(f, GMF_VERTICES), GMF_OK);
  ASSERT_EQ(gmf_get_block(f, GMF_VERTICES, n, xyz.data(), refs.data()), GMF_OK);
  int64_t wrong = 0;
  // Mismatches are counted rather than asserted one by one, which keeps a failure to a single
  // message.
  for (int64_t i = 0; i < n; ++i)
    if (xyz[3 * i] != i / 7.0 || xyz[3 * i + 1] != -i * 1e-9 || xyz[3 * i + 2] != 1e300 / (i + 1) ||
        refs[i] != static_cast<int>(i * 37 % 1000003))
      ++wrong;
  EXPECT_EQ(wrong, 0);
  gmf_close(f);
}

// ---- damaged files -----------------------------------------------------------

// The version-2 pyramid file with one 4-byte item replaced.
std::string patched(size_t offset, int32_t value, size_t cut = 0) {
  // Version-2 offsets: code word 0, version 4, first keyword 8, dimension 16, Vertices position 24
  // and count 28, Pyramids position 92. The file is 132 bytes long.
  std::string b = pyramid_file(kPyramidLayouts[1], false);
  // An offset past the end leaves the bytes untouched.
  if (offset + 4 <= b.size()) std::memcpy(&b[offset], &value, 4);
  // A cut of 0 keeps the whole file. patched(0, 1, cut) rewrites the code word with its own value,
  // so it only truncates.
  if (cut > 0) b.resize(cut);
  return b;
}

struct DamagedCase {
  const char* name;
  // 1 for binary and 0 for text; it also picks the file's extension.
  int binary;
  std::string bytes;
  int open_result;   // of gmf_open_read
  int read_result;   // of reading every keyword when the open succeeds
};

std::vector<DamagedCase> damaged_cases() {
  // In version 4 the Pyramids keyword sits at 108, so its first node follows 4 + 8 + 8 bytes, at
  // 128.
  std::string v4 = pyramid_file(kPyramidLayouts[3], false);
  // 2^33 fits the 8-byte integer field but not an int.
  int64_t big = int64_t{1} << 33;
  std::memcpy(&v4[128], &big, 8);  // first pyramid node
  // Damage to the binary header, or a file shorter than its 20-byte header, fails the open with
  // GMF_ERR_OPEN. A bad next position (past 132, back to 20, or onto its own record at 88), an
  // impossible count, or a cut at 110 inside the pyramid block fails the open with GMF_ERR_READ.
  // Text lacking a version or dimension fails to open, while a bad token fails only when its block
  // is read.
  return {
      {"CodeWordTwo", 1, patched(0, 2), GMF_ERR_OPEN, 0},
      {"VersionZero", 1, patched(4, 0), GMF_ERR_OPEN, 0},
      {"VersionFive", 1, patched(4, 5), GMF_ERR_OPEN, 0},
      {"VerticesFirst", 1, patched(8, 4), GMF_ERR_OPEN, 0},
      {"DimensionFour", 1, patched(16, 4), GMF_ERR_OPEN, 0},
      {"ShorterThanHeader", 1, patched(0, 1, 14), GMF_ERR_OPEN, 0},
      {"PositionPastTheEnd", 1, patched(24, 5000), GMF_ERR_READ, 0},
      {"PositionBackwards", 1, patched(92, 20), GMF_ERR_READ, 0},
      {"PositionLoopsOnItself", 1, patched(92, 88), GMF_ERR_READ, 0},
      {"CountPastTheFile", 1, patched(28, 1000000), GMF_ERR_READ, 0},
      {"NegativeCount", 1, patched(28, -1), GMF_ERR_READ, 0},
      {"CutBlock", 1, patched(0, 1, 110), GMF_ERR_READ, 0},
      {"Version4IntegerOver32Bits", 1, v4, GMF_OK, GMF_ERR_READ},
      {"TextNoDimension", 0, "MeshVersionFormatted 2\nVertices 1 0 0 0 0\n", GMF_ERR_OPEN, 0},
      {"TextNoVersion", 0, "Dimension 3\nVertices 1 0 0 0 0\n", GMF_ERR_OPEN, 0},
      {"TextDimensionFour", 0, "MeshVersionFormatted 2\nDimension 4\n", GMF_ERR_OPEN, 0},
      {"TextCutExponent", 0, "MeshVersionFormatted 2\nDimension 3\nVertices 1 1.0e 0 0 0\n",
       GMF_OK, GMF_ERR_READ},
      {"TextLetterInData", 0, "MeshVersionFormatted 2\nDimension 3\nVertices 1 x 0 0 0\n",
       GMF_OK, GMF_ERR_READ},
      {"TextCommentInBlock", 0,
       "MeshVersionFormatted 2\nDimension 3\nVertices 2\n0 0 0 0\n# one more\n1 1 1 0\n", GMF_OK,
       GMF_ERR_READ},
      {"TextCountPastTheFile", 0, "MeshVersionFormatted 2\nDimension 3\nVertices 100 0 0 0 0\n",
       GMF_ERR_READ, 0},
      {"TextNegativeCount", 0, "MeshVersionFormatted 2\nDimension 3\nVertices -1\n",
       GMF_ERR_READ, 0},
      {"TextRealForInteger", 0, "MeshVersionFormatted 2\nDimension 3\nEdges 1 1 2.0 5\n", GMF_OK,
       GMF_ERR_READ},
      {"TextHexInteger", 0, "MeshVersionFormatted 2\nDimension 3\nEdges 1 1 0x2 5\n", GMF_OK,
       GMF_ERR_READ},
      {"TextIntegerOver64Bits", 0,
       "MeshVersionFormatted 4\nDimension 3\nEdges 1 1 99999999999999999999 0\n", GMF_OK,
       GMF_ERR_READ},
      {"TextIntegerOver32Bits", 0,
       "MeshVersionFormatted 4\nDimension 3\nEdges 1 1 8589934592 0\n", GMF_OK, GMF_ERR_READ},
  };
}

std::string damaged_name(const testing::TestParamInfo<DamagedCase>& i) { return i.param.name; }

class GmfDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(GmfDamaged, RefusedWithoutReadingPastTheData) {
  const DamagedCase& c = GetParam();
  jxt::TempDir dir;
  const std::string path = dir.file(c.binary ? "d.meshb" : "d.mesh");
  jxt::write_file(path, c.bytes);
  GmfFile* f = nullptr;
  int version = 0, dim = 0;
  // f must stay null whenever the open fails, which is checked next.
  ASSERT_EQ(gmf_open_read(path.c_str(), c.binary, &version, &dim, &f), c.open_result);
  if (c.open_result != GMF_OK) {
    EXPECT_EQ(f, nullptr);
    return;
  }
  int result = GMF_OK;
  // Every keyword holding lines in these inputs is one of these three.
  for (int code : {GMF_VERTICES, GMF_EDGES, GMF_PYRAMIDS}) {
    const int64_t n = gmf_stat(f, code);
    if (n == 0) continue;
    // One extra slot keeps data() usable for keywords that have no reals, such as Edges and
    // Pyramids.
    std::vector<double> reals(static_cast<size_t>(n * gmf_line_reals(f, code)) + 1);
    std::vector<int> ints(static_cast<size_t>(n * gmf_line_ints(f, code)) + 1);
    ASSERT_EQ(gmf_goto(f, code), GMF_OK);
    int r = gmf_get_block(f, code, n, reals.data(), ints.data());
    // Keeps the last failing code, so one failing keyword is enough to match read_result.
    if (r != GMF_OK) result = r;
  }
  // read_result is only checked for files that open, so the 0 in the other rows is never compared.
  EXPECT_EQ(result, c.read_result);
  gmf_close(f);
}

INSTANTIATE_TEST_SUITE_P(Files, GmfDamaged, testing::ValuesIn(damaged_cases()), damaged_name);

}  // namespace
