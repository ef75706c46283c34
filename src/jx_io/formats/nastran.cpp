// NASTRAN bulk data decks: reader (card path and "$JX_IO_" data path) and
// writer.
#include "jx_io/formats/nastran.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "jx/jx_alloc.h"
#include "jx/jx_message.h"
#include "jx/jx_scan.h"
#include "jx/jx_text.h"

namespace {

// ---------------------------------------------------------------- messages --

int fail(const char* text) {
  jx_error_message(text);
  return 1;
}

constexpr const char* kMissingData =
    "*** ERROR : NASTRAN grid file contains card that is missing data ***";
constexpr const char* kTooManyFields =
    "*** ERROR : NASTRAN grid file contains card with too many fields ***";
constexpr const char* kNoContinuation =
    "*** ERROR : NASTRAN grid file contains card without continuation line ***";
constexpr const char* kShortContinuation =
    "*** ERROR : NASTRAN grid file contains continuation card that is missing data ***";
constexpr const char* kWrongContinuation =
    "*** ERROR : NASTRAN grid file contains card with wrong continuation line after it ***";
constexpr const char* kNegativeGrid =
    "*** ERROR : NASTRAN grid file contains node with negative index ***";
constexpr const char* kDuplicateGrid =
    "*** ERROR : NASTRAN grid file contains duplicate GRID index ***";
constexpr const char* kTransformation =
    "*** ERROR : NASTRAN grid file card with coordinate transformation is not supported ***";
constexpr const char* kTextArray = "*** ERROR : unable to malloc NASTRAN I/O text array ***";
constexpr const char* kWorkArray = "*** ERROR : unable to malloc NASTRAN I/O work array ***";
constexpr const char* kChanged =
    "*** ERROR : NASTRAN grid file holds more cards than on its first reading ***";
constexpr const char* kExtendedError = "*** ERROR : error reading JX_IO NASTRAN grid file ***";
constexpr const char* kExtendedTriaError =
    "*** ERROR : error reading of JX_IO NASTRAN grid file ***";
constexpr const char* kWriteError = "*** ERROR : error writing NASTRAN grid file ***";

// ------------------------------------------------------------ card table --

enum CardKind { kGrid, kTria, kQuad, kTet, kPenta, kPyra, kHex, kKinds };

// Per element kind: node fields on the card and the name in its messages.
struct KindInfo {
  int nodes;
  const char* negative;
  const char* greater;
  const char* missing;
};

const KindInfo kKindInfo[kKinds] = {
    {0, nullptr, nullptr, nullptr},
    {3, "*** ERROR : NASTRAN grid file contains TRIA3 with negative node index ***",
     "*** ERROR : NASTRAN grid file contains TRIA3 with node index greater than in GRID ***",
     "*** ERROR : NASTRAN grid file contains TRIA3 with node index that does not exist ***"},
    {4, "*** ERROR : NASTRAN grid file contains QUAD4 with negative node index ***",
     "*** ERROR : NASTRAN grid file contains QUAD4 with node index greater than in GRID ***",
     "*** ERROR : NASTRAN grid file contains QUAD4 with node index that does not exist ***"},
    {4, "*** ERROR : NASTRAN grid file contains TETRA with negative node index ***",
     "*** ERROR : NASTRAN grid file contains TETRA with node index greater than in GRID ***",
     "*** ERROR : NASTRAN grid file contains TETRA with node index that does not exist ***"},
    {6, "*** ERROR : NASTRAN grid file contains PENTA with negative node index ***",
     "*** ERROR : NASTRAN grid file contains PENTA with node index greater than in GRID ***",
     "*** ERROR : NASTRAN grid file contains PENTA with node index that does not exist ***"},
    {5, "*** ERROR : NASTRAN grid file contains PENTA with negative node index ***",
     "*** ERROR : NASTRAN grid file contains PENTA with node index greater than in GRID ***",
     "*** ERROR : NASTRAN grid file contains PENTA with node index that does not exist ***"},
    {8, "*** ERROR : NASTRAN grid file contains HEXA with negative node index ***",
     "*** ERROR : NASTRAN grid file contains HEXA with node index greater than in GRID ***",
     "*** ERROR : NASTRAN grid file contains HEXA with node index that does not exist ***"},
};

// One recognised card name.  Field counts include the name; cards with a
// continuation line take their last fields from it.
struct CardRow {
  const char* name;
  CardKind kind;
  int fixed_needed;  // fields of a fixed-field first line
  int free_needed;   // fields of a free-field first line
  bool continuation;
  bool large;        // 16-column values made of two 8-column slices
};

const CardRow kCards[] = {
    // name     kind    fixed free  cont.  large
    {"GRID",    kGrid,  6,    6,    false, false},
    {"GRID*",   kGrid,  9,    5,    true,  true},
    {"CTRIA3",  kTria,  6,    6,    false, false},
    {"CQUAD4",  kQuad,  7,    7,    false, false},
    {"CTETRA",  kTet,   7,    7,    false, false},
    {"CPENTA",  kPenta, 9,    9,    false, false},
    {"CPYRA",   kPyra,  8,    8,    false, false},
    {"CPYRAM",  kPyra,  8,    8,    false, false},
    {"CHEXA",   kHex,   9,    9,    true,  false},
};

// Card names are matched without regard to case ("grid*", "Ctria3"): decks
// written by hand and by several tools use lower case.
const CardRow* find_card(std::string_view name) {
  char up[8];
  if (name.empty() || name.size() > sizeof up) return nullptr;
  for (size_t i = 0; i < name.size(); ++i)
    up[i] = (name[i] >= 'a' && name[i] <= 'z') ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
  const std::string_view key(up, name.size());
  if (key[0] != 'G' && key[0] != 'C') return nullptr;
  for (const CardRow& row : kCards)
    if (key == row.name) return &row;
  return nullptr;
}

// Pyramids of CPYRA/CPYRAM cards: G1..G4 the base, G5 the apex, read into
// this system's order (base 1-2-5-4, apex 3):
//     card:  G4---G3        system:  4---5
//            |     |                 |   |
//            G1---G2    apex G5      1---2   (swapped) apex 3
//   s1 = G2, s2 = G1, s3 = G5, s4 = G3, s5 = G4.
constexpr int kPyraFromCard[5] = {1, 0, 4, 2, 3};

// ------------------------------------------------------------------ fields --

constexpr int kMaxFields = 20;

struct BlankTable {
  bool blank[256] = {};
  constexpr BlankTable() {
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) blank[c] = true;
  }
};
constexpr BlankTable kBlank;

inline bool is_blank(char c) { return kBlank.blank[static_cast<unsigned char>(c)]; }

// The first blank-separated token of s (empty when s is all blanks).
std::string_view first_token(std::string_view s) {
  const char* p = s.data();
  const char* const e = p + s.size();
  while (p < e && is_blank(*p)) ++p;
  const char* q = p;
  while (q < e && !is_blank(*q)) ++q;
  return std::string_view(p, static_cast<size_t>(q - p));
}

// Columns from..from+width-1 (1-based) of a line, cut to the line.
std::string_view columns(std::string_view line, size_t from, size_t width) {
  if (line.size() < from) return {};
  return line.substr(from - 1, width);
}

// A decimal integer filling the whole token (a leading "+" allowed).
bool parse_int(std::string_view t, int& v) {
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    if (t.empty() || t[0] == '-') return false;
  }
  if (t.empty()) return false;
  if (t.size() <= 9 && t[0] != '-') {
    // Up to nine digits cannot overflow.
    int n = 0;
    for (char c : t) {
      const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
      if (d > 9) return false;
      n = 10 * n + static_cast<int>(d);
    }
    v = n;
    return true;
  }
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A real field: blank is 0.0; ordinary numbers; the exponent shorthand
// "1.5-3", "2.+4" (a sign after the mantissa starts the exponent) and "D"
// exponents ("1.0D-3").  Anything else is not a number.
bool parse_real(std::string_view t, double& v) {
  if (t.empty()) {
    v = 0.0;
    return true;
  }
  if (jx_parse_double(t, v)) return true;
  std::string s(t);
  bool changed = false;
  for (char& c : s)
    if (c == 'D' || c == 'd') {
      c = 'e';
      changed = true;
    }
  if (!changed) {
    for (size_t i = 1; i < s.size(); ++i)
      if ((s[i] == '+' || s[i] == '-') && s[i - 1] != 'e' && s[i - 1] != 'E') {
        s.insert(i, 1, 'e');
        changed = true;
        break;
      }
  }
  return changed && jx_parse_double(s, v);
}

// ------------------------------------------------------------------- lines --

// Whole lines of a stream (no length limit), read in large blocks.  A line
// is handed out without its "\n" and without one "\r" before it; Newline
// tells whether it had a line end (the last line of a file may not).
class DeckLines {
 public:
  explicit DeckLines(FILE* file) : file_(file) { buf_.resize(kBlock); }

  bool next(std::string_view& line, bool& newline) {
    for (;;) {
      int got = next_in_buffer(line, newline);
      if (got >= 0) return got == 1;
      fill();
    }
  }

  // As next(), but never moves the buffer: 1 a line, 0 end of file, -1 the
  // next line is not wholly in the buffer (nothing taken; next() reads on).
  // Views of earlier lines stay valid unless -1 comes back.
  int next_in_buffer(std::string_view& line, bool& newline) {
    if (held_) {
      held_ = false;
      line = last_;
      newline = last_newline_;
      return 1;
    }
    const char* start = buf_.data() + pos_;
    const void* nl = std::memchr(start, '\n', end_ - pos_);
    if (nl != nullptr) {
      size_t len = static_cast<const char*>(nl) - start;
      pos_ += len + 1;
      newline = true;
    } else if (eof_) {
      if (pos_ >= end_) return 0;
      nl = buf_.data() + end_;
      pos_ = end_;
      newline = false;
    } else {
      return -1;
    }
    line = last_ = trim_cr(std::string_view(start, static_cast<const char*>(nl) - start));
    last_newline_ = newline;
    return 1;
  }

  // The line last handed out is handed out again by the next call.
  void unread() { held_ = true; }

 private:
  static constexpr size_t kBlock = size_t(1) << 20;
  static std::string_view trim_cr(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return s;
  }
  // Moves the unread bytes to the front and reads more; a line longer than
  // the buffer grows it (std::bad_alloc is caught by the reader).
  void fill() {
    size_t keep = end_ - pos_;
    if (pos_ > 0) {
      std::memmove(buf_.data(), buf_.data() + pos_, keep);
      pos_ = 0;
      end_ = keep;
    }
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
    size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
    end_ += n;
    if (n == 0) eof_ = true;
  }

  FILE* file_;
  std::vector<char> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  bool held_ = false;
  std::string_view last_;
  bool last_newline_ = false;
};

// A line as the card rules see it: its text (a trailing "$" comment cut
// off) and its length L, the line end counted when present.
struct CardLine {
  std::string_view text;
  size_t length = 0;
};

CardLine card_line(std::string_view line, bool newline) {
  CardLine c{line, line.size() + (newline ? 1 : 0)};
  size_t dollar = line.find('$');
  if (dollar != std::string_view::npos) {
    c.text = line.substr(0, dollar);
    c.length = dollar;
  }
  return c;
}

// ------------------------------------------------------------ card parsing --

// The fields of one card, 0 = name, from all its lines.  Views point into the
// deck's line buffer, or into `owned` once the buffer has had to move while
// a continuation line was read.
struct Card {
  const CardRow* row = nullptr;
  std::string_view f[kMaxFields];
  int count = 0;  // fields present
  std::string owned;
  std::string joined[kMaxFields];  // large-field values, by field index
};

// Copies the card's fields out of the line buffer.
void own_fields(Card& card) {
  size_t size = 0;
  for (int k = 0; k < card.count; ++k) size += card.f[k].size();
  std::string store;  // apart: the fields may point into card.owned
  store.reserve(size);
  for (int k = 0; k < card.count; ++k) store.append(card.f[k]);
  // The views are made after the move: a short string keeps its bytes
  // inside the string object, so they move with it.
  card.owned = std::move(store);
  size_t at = 0;
  for (int k = 0; k < card.count; ++k) {
    card.f[k] = std::string_view(card.owned.data() + at, card.f[k].size());
    at += card.f[k].size();
  }
}

// Marker of a free-field continuation: compared without its first two
// characters; three or fewer compare as empty.
std::string_view free_marker(std::string_view m) {
  return m.size() > 3 ? m.substr(2) : std::string_view();
}

// Marker of a continuation line as the other form's columns see it: a
// free-field marker against a fixed-field one (either way round) is
// compared from its third character on, as columns 3-8 of a fixed field.
std::string_view mixed_marker(std::string_view m) {
  return m.size() > 2 ? m.substr(2) : std::string_view();
}

// Splits a free-field line into fields from index `at` on; returns the
// number of pieces or -1 when the card would hold too many fields.
int split_free(std::string_view text, std::string_view* f, int at) {
  int k = at;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string_view piece =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (k >= kMaxFields) return -1;
    f[k++] = first_token(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return k - at;
}

// The data fields of a fixed-field line (columns 9-72: eight 8-column
// fields, or four 16-column values made of two slices each) stored from
// index `at` on, as many as the line's length holds; blank fields at the
// end count only up to index `keep`.  Returns the card's new field count,
// or -1 when it would hold too many fields.
int fixed_fields(std::string_view text, size_t length, bool large, Card& card, int at, int keep) {
  const size_t present = (length + 6) / 8;  // the line's fields, its first included
  const int slices = present > 1 ? static_cast<int>(std::min<size_t>(present - 1, 8)) : 0;
  const int values = large ? (slices + 1) / 2 : slices;
  const int width = large ? 16 : 8;
  int count = std::min(keep, at + values);
  for (int k = 0; k < values; ++k) {
    std::string_view v = first_token(columns(text, width * k + 9, 8));
    std::string_view tail = large ? first_token(columns(text, width * k + 17, 8)) : std::string_view();
    if (v.empty()) {
      v = tail;
    } else if (!tail.empty()) {
      std::string& j = card.joined[std::min(at + k, kMaxFields - 1)];
      j.assign(v);
      j.append(tail);
      v = j;
    }
    if (!v.empty()) count = std::max(count, at + k + 1);
    if (count > kMaxFields) return -1;
    if (at + k < kMaxFields) card.f[at + k] = v;
  }
  return count;
}

// The continuation marker a line ends with, as its own form (`same`) and as
// the other form (`cross`) compare it; empty `has` when it has none.
struct LineMarker {
  bool has = false;
  bool free_form = false;
  std::string same, cross;
};

// Reads the card of `line` (a recognised name) with its continuation lines,
// filling card.f.  Each line of a card has its own form: a line with a comma
// is free field, one without is fixed field, so a fixed first line may go on
// with a free continuation line and the reverse.  A line carries eight data
// fields (four 16-column values on a large-field card) after its first
// field, then its continuation marker.  GRID* and CHEXA always take the next
// line as their continuation; after that, and after every other card, the
// next line continues the card when its first field starts with "+" or "*",
// is blank, or repeats the marker of the line before.  A card holds at most
// kMaxFields fields, its name included.  The caller needs fields 0 to
// want-1: the rest of a fixed-field single line is not looked at.  Returns 0
// or 1 after the error line.
int parse_card(DeckLines& in, const CardLine& line, bool free_form, Card& card, int want) {
  const CardRow& row = *card.row;
  const int per_line = row.large ? 4 : 8;
  std::string_view text = line.text;
  LineMarker marker;
  int at = 0;  // index of the next line's first data field
  bool lazy = false;
  const int needed = free_form ? row.free_needed : row.fixed_needed;

  // Free-field lines: the piece after the line's data fields is its marker,
  // and the next line's fields take its place.
  auto free_line_marker = [&](int first) {
    const int m = first + per_line;
    marker.has = card.count > m;
    at = marker.has ? m : card.count;
    if (marker.has) {
      marker.free_form = true;
      marker.same.assign(free_marker(card.f[m]));
      marker.cross.assign(first_token(mixed_marker(card.f[m])));
    }
  };
  auto fixed_line_marker = [&](std::string_view t) {
    std::string_view m = first_token(columns(t, 75, 6));
    marker.has = !m.empty();
    at = card.count;
    if (marker.has) {
      marker.free_form = false;
      marker.same.assign(m);
      marker.cross.assign(m);
    }
  };

  if (free_form) {
    int n = split_free(text, card.f, 0);
    if (n < 0) return fail(kTooManyFields);
    if (n < needed) return fail(kMissingData);
    card.count = n;
    free_line_marker(1);
  } else {
    if ((line.length + 6) / 8 < static_cast<size_t>(needed)) return fail(kMissingData);
    card.f[0] = first_token(columns(text, 1, 8));
    if (!row.large && want < needed) {
      // Only the fields wanted, until a continuation line turns up.
      for (int k = 1; k < want; ++k) card.f[k] = first_token(columns(text, 8 * k + 1, 8));
      card.count = needed;
      lazy = true;
    } else {
      card.count = fixed_fields(text, line.length, row.large, card, 1,
                                row.large ? 1 + (needed - 1) / 2 : needed);
      if (card.count < 0) return fail(kTooManyFields);
    }
    fixed_line_marker(text);
  }
  // All fields of the first line (its text is still in the buffer).
  auto complete = [&]() {
    if (!lazy) return;
    lazy = false;
    card.count = fixed_fields(text, line.length, false, card, 1, needed);
    at = card.count;  // a single fixed line holds at most 9 fields
  };

  // Continuation lines.  GRID* adds X3 as field 5, CHEXA G7 and G8 as
  // fields 9 and 10.
  bool required = row.continuation;
  const int total = row.large ? 6 : 11;
  for (;;) {
    std::string_view next;
    bool newline = false;
    int got = in.next_in_buffer(next, newline);
    if (got < 0) {
      complete();
      own_fields(card);  // the buffer moves to take in more of the deck
      got = in.next(next, newline) ? 1 : 0;
    }
    if (got == 0) {
      if (required) return fail(kNoContinuation);
      return 0;
    }
    // Most lines start with the next card's name: not a continuation.
    const unsigned char c0 = next.empty() ? 0 : static_cast<unsigned char>(next[0]);
    if (!required && !marker.has && ((c0 | 0x20) >= 'a' && (c0 | 0x20) <= 'z')) {
      in.unread();
      return 0;
    }
    CardLine cont = card_line(next, newline);
    const size_t comma = cont.text.find(',');
    const bool cont_free = comma != std::string_view::npos;
    std::string_view head =
        first_token(cont_free ? cont.text.substr(0, comma) : columns(cont.text, 1, 8));
    // The head as the line before's marker is compared with it.
    std::string_view key = cont_free ? (marker.free_form ? free_marker(head)
                                                         : first_token(mixed_marker(head)))
                                     : first_token(columns(cont.text, 3, 6));
    const bool same = key == (cont_free == marker.free_form ? std::string_view(marker.same)
                                                            : std::string_view(marker.cross));
    if (!required) {
      const bool continues =
          (marker.has && same) ||
          (!head.empty() && (head[0] == '+' || head[0] == '*')) ||
          (head.empty() && (cont_free || !first_token(cont.text).empty()));
      if (!continues) {
        in.unread();
        return 0;
      }
    }
    complete();
    if (required && !cont_free && cont.length < 18) return fail(kShortContinuation);
    if (marker.has && !same) return fail(kWrongContinuation);
    if (cont_free) {
      int n = split_free(cont.text.substr(comma + 1), card.f, at);
      if (n < 0) return fail(kTooManyFields);
      card.count = at + n;
      if (required && card.count < total) return fail(kMissingData);
      free_line_marker(at);
    } else {
      card.count = fixed_fields(cont.text, cont.length, row.large, card, at,
                                required ? total : 0);
      if (card.count < 0) return fail(kTooManyFields);
      fixed_line_marker(cont.text);
    }
    required = false;
  }
}
// ------------------------------------------------------------- card path --

int64_t regular_file_size(FILE* file) {
  struct stat st{};
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

struct CardReader {
  int pass = 1;
  bool skip_volume = false;  // boundary surface only
  GridArrays* g = nullptr;
  // Cards counted so far, per kind (pyramids and prisms of CPENTA apart).
  int64_t grids = 0, trias = 0, quads = 0, tets = 0, pyramids = 0, prisms = 0, hexs = 0;
  // Pass 2: what pass 1 counted (the arrays hold that many).
  int64_t cap_nodes = 0, cap_trias = 0, cap_quads = 0, cap_tets = 0, cap_pyramids = 0,
          cap_prisms = 0, cap_hexs = 0;
  JxArray<int> grid_id;  // pass 2: GRID ID of each node, in card order
};

// Required integer node field: blank or not an integer is missing data.
int node_field(std::string_view t, const KindInfo& info, int& v) {
  if (!parse_int(t, v)) return fail(kMissingData);
  if (v < 0) return fail(info.negative);
  return 0;
}

int pid_field(std::string_view t, int& v) {
  if (t.empty()) {
    v = 0;  // untagged elements
    return 0;
  }
  return parse_int(t, v) ? 0 : fail(kMissingData);
}

int grid_card(CardReader& r, const Card& c) {
  int id = 0;
  if (!parse_int(c.f[1], id)) return fail(kMissingData);
  if (id < 0) return fail(kNegativeGrid);
  int cp = 0;
  if (parse_int(c.f[2], cp) && cp != 0) return fail(kTransformation);
  ++r.grids;
  if (r.pass == 1) return 0;
  if (r.grids > r.cap_nodes) return fail(kChanged);
  Dbl3 x{};
  for (int k = 0; k < 3; ++k)
    if (!parse_real(c.f[3 + k], x[k])) return fail(kMissingData);
  r.g->Coordinates[r.grids] = x;
  r.grid_id[r.grids] = id;
  return 0;
}

int element_card(CardReader& r, const Card& c) {
  CardKind kind = c.row->kind;
  if (kind != kTria && kind != kQuad && r.skip_volume) return 0;
  const KindInfo& info = kKindInfo[kind];
  if (r.pass == 1) {
    // Pass 1 counts; CPENTA tells pyramids (G6 blank, 0 or G5) from prisms.
    // The node fields are checked when pass 2 stores them.
    int64_t* count[kKinds] = {nullptr,    &r.trias,    &r.quads, &r.tets,
                              &r.prisms,  &r.pyramids, &r.hexs};
    if (kind == kPenta) {
      int g5 = 0, g6 = 0;
      if (int e = node_field(c.f[7], info, g5)) return e;
      if (!c.f[8].empty())
        if (int e = node_field(c.f[8], info, g6)) return e;
      if (g6 == 0 || g6 == g5) kind = kPyra;
    }
    ++*count[kind];
    return 0;
  }
  int pid = 0;
  if (int e = pid_field(c.f[2], pid)) return e;
  int n[8];
  for (int k = 0; k < info.nodes && k < 5; ++k)
    if (int e = node_field(c.f[3 + k], info, n[k])) return e;
  if (kind == kPenta) {
    // G6 blank or 0, or equal to G5: a pyramid.
    if (c.f[8].empty()) {
      n[5] = 0;
    } else if (int e = node_field(c.f[8], info, n[5])) {
      return e;
    }
    if (n[5] == 0 || n[5] == n[4]) kind = kPyra;
  } else {
    for (int k = 5; k < info.nodes; ++k)
      if (int e = node_field(c.f[3 + k], info, n[k])) return e;
  }
  if (c.row->kind == kPyra) {
    int card[5];
    std::copy(n, n + 5, card);
    for (int k = 0; k < 5; ++k) n[k] = card[kPyraFromCard[k]];
  }

  GridArrays& g = *r.g;
  auto store = [&](int64_t& count, int64_t cap, auto& conn, int64_t vol_offset) {
    ++count;
    if (r.pass == 1) return 0;
    if (count > cap) return fail(kChanged);
    auto& item = conn[count];
    for (size_t k = 0; k < item.size(); ++k) item[k] = n[k];
    if (vol_offset >= 0 && g.Vol_ID.present()) g.Vol_ID[vol_offset + count] = pid;
    return 0;
  };
  switch (kind) {
    case kTria:
      if (int e = store(r.trias, r.cap_trias, g.Surf_Tria_Connectivity, -1)) return e;
      if (r.pass == 2 && g.Surf_ID.present()) g.Surf_ID[r.trias] = pid;
      return 0;
    case kQuad:
      if (int e = store(r.quads, r.cap_quads, g.Surf_Quad_Connectivity, -1)) return e;
      if (r.pass == 2 && g.Surf_ID.present()) g.Surf_ID[r.cap_trias + r.quads] = pid;
      return 0;
    case kTet:
      return store(r.tets, r.cap_tets, g.Vol_Tet_Connectivity, 0);
    case kPyra:
      return store(r.pyramids, r.cap_pyramids, g.Vol_Pent_5_Connectivity, r.cap_tets);
    case kPenta:
      return store(r.prisms, r.cap_prisms, g.Vol_Pent_6_Connectivity,
                   r.cap_tets + r.cap_pyramids);
    default:
      return store(r.hexs, r.cap_hexs, g.Vol_Hex_Connectivity,
                   r.cap_tets + r.cap_pyramids + r.cap_prisms);
  }
}

// GRID ID to node number: a flat table while the IDs are dense, else a
// sorted (ID, node) list searched by halves.
class GridMap {
 public:
  int build(const int* ids, int64_t n) {
    largest_ = -1;
    for (int64_t i = 1; i <= n; ++i) largest_ = std::max(largest_, ids[i]);
    int err = 0;
    if (largest_ < 0) return 0;
    if (static_cast<int64_t>(largest_) <= 2 * n) {
      flat_.alloc_work(&err, static_cast<int64_t>(largest_) + 1);
      if (err) return fail(kWorkArray);
      flat_.fill(-1);
      for (int64_t i = 1; i <= n; ++i) {
        int& e = flat_[ids[i]];
        if (e != -1) return fail(kDuplicateGrid);
        e = static_cast<int>(i);
      }
      return 0;
    }
    sorted_.alloc(&err, n);
    if (err) return fail(kWorkArray);
    for (int64_t i = 1; i <= n; ++i) sorted_[i - 1] = {ids[i], static_cast<int>(i)};
    std::sort(sorted_.data(), sorted_.data() + n);
    for (int64_t i = 1; i < n; ++i)
      if (sorted_[i][0] == sorted_[i - 1][0]) return fail(kDuplicateGrid);
    count_ = n;
    return 0;
  }
  int largest() const { return largest_; }
  // Node number of a GRID ID in 0..largest, or -1.
  int find(int id) const {
    if (flat_.present()) return flat_[id];
    const Int2* end = sorted_.data() + count_;
    const Int2* p = std::lower_bound(sorted_.data(), end, Int2{id, INT_MIN});
    return (p != end && (*p)[0] == id) ? (*p)[1] : -1;
  }

 private:
  int largest_ = -1;
  JxArray<int> flat_;
  JxArray<Int2> sorted_;
  int64_t count_ = 0;
};

// End of pass 2: GRID IDs to node numbers, unused nodes dropped, the rest
// renumbered in GRID-card order.
int compact_nodes(CardReader& r) {
  GridArrays& g = *r.g;
  const int64_t n = r.grids;
  GridMap map;
  if (int e = map.build(r.grid_id.data(), n)) return e;

  // Translate every element's GRID IDs.
  auto translate = [&](auto& conn, int64_t count, CardKind kind) {
    if (count <= 0) return 0;
    const KindInfo& info = kKindInfo[kind];
    int* v = conn[1].data();
    const int64_t values = count * static_cast<int64_t>(conn[1].size());
    for (int64_t i = 0; i < values; ++i) {
      if (v[i] > map.largest()) return fail(info.greater);
      int node = map.find(v[i]);
      if (node < 0) return fail(info.missing);
      v[i] = node;
    }
    return 0;
  };
  if (int e = translate(g.Surf_Tria_Connectivity, r.trias, kTria)) return e;
  if (int e = translate(g.Surf_Quad_Connectivity, r.quads, kQuad)) return e;
  if (int e = translate(g.Vol_Tet_Connectivity, r.tets, kTet)) return e;
  if (int e = translate(g.Vol_Pent_5_Connectivity, r.pyramids, kPyra)) return e;
  if (int e = translate(g.Vol_Pent_6_Connectivity, r.prisms, kPenta)) return e;
  if (int e = translate(g.Vol_Hex_Connectivity, r.hexs, kHex)) return e;

  // Mark the nodes in use.
  int err = 0;
  JxArray<unsigned char> used;
  used.alloc_work(&err, n + 1);
  if (err) return fail(kWorkArray);
  used.fill_new(0);
  const int last = static_cast<int>(n);
  auto mark = [&](const auto& conn, int64_t count) {
    if (count > 0)
      jx_byte_mark(conn[1].data(), count * static_cast<int64_t>(conn[1].size()), used.data(),
                   last);
  };
  mark(g.Surf_Tria_Connectivity, r.trias);
  mark(g.Surf_Quad_Connectivity, r.quads);
  mark(g.Vol_Tet_Connectivity, r.tets);
  mark(g.Vol_Pent_5_Connectivity, r.pyramids);
  mark(g.Vol_Pent_6_Connectivity, r.prisms);
  mark(g.Vol_Hex_Connectivity, r.hexs);

  // New numbers in card order (the GRID ID list is no longer needed).
  int* renum = r.grid_id.data();
  int kept = 0;
  for (int64_t i = 1; i <= n; ++i) {
    if (used[i]) {
      ++kept;
      if (kept != i) g.Coordinates[kept] = g.Coordinates[i];
      renum[i] = kept;
    } else {
      renum[i] = 0;
    }
  }
  if (kept != n) {
    auto apply = [&](auto& conn, int64_t count) {
      if (count > 0)
        jx_int_renumber(conn[1].data(), count * static_cast<int64_t>(conn[1].size()), renum,
                        last);
    };
    apply(g.Surf_Tria_Connectivity, r.trias);
    apply(g.Surf_Quad_Connectivity, r.quads);
    apply(g.Vol_Tet_Connectivity, r.tets);
    apply(g.Vol_Pent_5_Connectivity, r.pyramids);
    apply(g.Vol_Pent_6_Connectivity, r.prisms);
    apply(g.Vol_Hex_Connectivity, r.hexs);
  }
  g.Number_of_Nodes = kept;
  return 0;
}

int set_counts(const CardReader& r, GridArrays& g) {
  const int64_t counts[] = {r.grids, r.trias, r.quads, r.tets, r.pyramids, r.prisms, r.hexs};
  for (int64_t c : counts)
    if (c > INT_MAX - 1) return fail(kMissingData);
  g.Number_of_Nodes = static_cast<int>(r.grids);
  g.Number_of_Surf_Trias = static_cast<int>(r.trias);
  g.Number_of_Surf_Quads = static_cast<int>(r.quads);
  g.Number_of_Vol_Tets = static_cast<int>(r.tets);
  g.Number_of_Vol_Pents_5 = static_cast<int>(r.pyramids);
  g.Number_of_Vol_Pents_6 = static_cast<int>(r.prisms);
  g.Number_of_Vol_Hexs = static_cast<int>(r.hexs);
  g.Number_of_BL_Vol_Tets = 0;
  return 0;
}

// ---------------------------------------------------------- "$JX_IO_" data --

// Whitespace-separated tokens of a line (at most `max`).
int line_tokens(std::string_view line, std::string_view* t, int max) {
  int k = 0;
  size_t i = 0;
  while (k < max) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && !is_blank(line[j])) ++j;
    t[k++] = line.substr(i, j - i);
    i = j;
  }
  return k;
}

bool next_line(DeckLines& in, std::string_view& line) {
  bool newline = false;
  return in.next(line, newline);
}

// Next line that is not a "$" comment (records of a section).
bool next_record(DeckLines& in, std::string_view& line) {
  while (next_line(in, line))
    if (line.empty() || line[0] != '$') return true;
  return false;
}

// Next "$ value" line of a data section; header lines ("$JX_IO_ Data",
// "$Surf_Grid_BC_Flag Data", ...) are passed over.
bool next_value(DeckLines& in, std::string_view& value) {
  std::string_view line;
  while (next_line(in, line)) {
    std::string_view t[2];
    int k = line_tokens(line, t, 2);
    if (k == 0 || t[0] != "$") continue;
    if (k < 2) return false;
    value = t[1];
    return true;
  }
  return false;
}

// A real that must be there (blank is no value here).
bool value_real(std::string_view field, double& v) {
  std::string_view t = first_token(field);
  return !t.empty() && parse_real(t, v);
}

// Integer fields of a record written in 8-column fields: columns 9-16,
// 17-24, ... of the line.
bool record_ints(std::string_view line, int first_field, int count, int* v) {
  for (int k = 0; k < count; ++k)
    if (!parse_int(first_token(columns(line, 8 * (first_field + k) + 1, 8)), v[k])) return false;
  return true;
}

int read_extended(DeckLines& in, FILE* file, int pass, int& bnd, GridArrays& g,
                  int* file_nodes) {
  // Counts: BL tets, boundary nodes, nodes, quads, trias, hexes, pyramids,
  // prisms, tets, each on a "$Label value" line after a "$JX_IO_ Data" line.
  int64_t c[9];
  for (int k = 0; k < 9; ++k) {
    std::string_view line, t[2];
    int value = 0;
    do {
      if (!next_line(in, line)) return fail(kExtendedError);
    } while (line_tokens(line, t, 2) >= 1 && t[0] == "$JX_IO_");
    if (line_tokens(line, t, 2) < 2 || !parse_int(t[1], value) || value < 0)
      return fail(kExtendedError);
    c[k] = value;
  }
  const int64_t bl = c[0], fbnd = c[1], nodes = c[2], quads = c[3], trias = c[4], hexs = c[5],
                pyramids = c[6], prisms = c[7], tets = c[8];
  const int64_t faces = trias + quads;
  const int64_t elements = tets + pyramids + prisms + hexs;
  // Every value takes at least two bytes of the file: counts that cannot
  // fit are refused before anything is allocated for them.
  const int64_t values = 5 * nodes + 5 * trias + 6 * quads + 6 * tets + 8 * pyramids +
                         8 * prisms + 10 * hexs + 4 * faces + (elements == 0 ? 4 * fbnd : 0);
  const int64_t size = regular_file_size(file);
  if (fbnd > nodes || faces > INT_MAX - 1 || elements > INT_MAX - 1 ||
      (size >= 0 && 2 * values > size))
    return fail(kExtendedError);

  // Caps: what pass 1 counted (pass 2 stores no more).
  const int64_t cap_nodes = g.Number_of_Nodes, cap_trias = g.Number_of_Surf_Trias,
                cap_quads = g.Number_of_Surf_Quads, cap_tets = g.Number_of_Vol_Tets,
                cap_pyramids = g.Number_of_Vol_Pents_5, cap_prisms = g.Number_of_Vol_Pents_6,
                cap_hexs = g.Number_of_Vol_Hexs;

  if (pass == 1 && bnd == -1) bnd = static_cast<int>(fbnd);
  g.Number_of_BL_Vol_Tets = static_cast<int>(bl);
  g.Number_of_Nodes = bnd > 0 ? bnd : static_cast<int>(nodes);
  g.Number_of_Surf_Quads = static_cast<int>(quads);
  g.Number_of_Surf_Trias = static_cast<int>(trias);
  g.Number_of_Vol_Hexs = static_cast<int>(hexs);
  g.Number_of_Vol_Pents_5 = static_cast<int>(pyramids);
  g.Number_of_Vol_Pents_6 = static_cast<int>(prisms);
  g.Number_of_Vol_Tets = static_cast<int>(tets);
  if (file_nodes) *file_nodes = static_cast<int>(nodes);
  if (pass == 1) return 0;

  // Nodes: GRID* records of two lines; the first Number_of_Nodes kept.
  const int64_t keep_nodes = std::min<int64_t>(g.Number_of_Nodes, cap_nodes);
  for (int64_t i = 1; i <= nodes; ++i) {
    std::string_view line, cont;
    Dbl3 x{};
    // X1, X2 in columns 41-72 of the GRID* line, X3 in 9-24 of its
    // continuation (read before the next line may move the buffer).
    if (!next_record(in, line) || first_token(columns(line, 1, 8)) != "GRID*" ||
        !value_real(columns(line, 41, 16), x[0]) || !value_real(columns(line, 57, 16), x[1]) ||
        !next_line(in, cont) || !value_real(columns(cont, 9, 16), x[2]))
      return fail(kExtendedError);
    if (i <= keep_nodes) g.Coordinates[i] = x;
  }

  // Element sections.
  int64_t vol = 0;  // running volume element number
  auto section = [&](int64_t count, int64_t cap, int nodes_on_card, bool two_lines,
                     const char* error, auto&& put) {
    int v[10];
    for (int64_t j = 1; j <= count; ++j) {
      std::string_view line;
      if (!next_record(in, line)) return fail(error);
      if (!record_ints(line, 2, 1 + std::min(nodes_on_card, 6), v)) return fail(error);
      if (two_lines) {
        std::string_view cont;
        if (!next_line(in, cont) || !record_ints(cont, 1, 2, v + 7)) return fail(error);
      }
      if (j <= cap) put(j, v[0], v + 1);
    }
    return 0;
  };
  if (trias > 0)
    if (int e = section(trias, cap_trias, 3, false, kExtendedTriaError,
                        [&](int64_t j, int pid, const int* n) {
                          g.Surf_Tria_Connectivity[j] = {n[0], n[1], n[2]};
                          if (g.Surf_ID.present()) g.Surf_ID[j] = pid;
                        }))
      return e;
  if (quads > 0)
    if (int e = section(quads, cap_quads, 4, false, kExtendedError,
                        [&](int64_t j, int pid, const int* n) {
                          g.Surf_Quad_Connectivity[j] = {n[0], n[1], n[2], n[3]};
                          if (g.Surf_ID.present()) g.Surf_ID[cap_trias + j] = pid;
                        }))
      return e;
  auto vol_id = [&](int pid) {
    ++vol;
    if (g.Vol_ID.present() && vol < g.Vol_ID.size()) g.Vol_ID[vol] = pid;
  };
  if (tets > 0)
    if (int e = section(tets, cap_tets, 4, false, kExtendedError,
                        [&](int64_t j, int pid, const int* n) {
                          g.Vol_Tet_Connectivity[j] = {n[0], n[1], n[2], n[3]};
                          vol_id(pid);
                        }))
      return e;
  if (pyramids > 0)
    if (int e = section(pyramids, cap_pyramids, 6, false, kExtendedError,
                        [&](int64_t j, int pid, const int* n) {
                          g.Vol_Pent_5_Connectivity[j] = {n[0], n[1], n[2], n[3], n[4]};
                          vol_id(pid);
                        }))
      return e;
  if (prisms > 0)
    if (int e = section(prisms, cap_prisms, 6, false, kExtendedError,
                        [&](int64_t j, int pid, const int* n) {
                          g.Vol_Pent_6_Connectivity[j] = {n[0], n[1], n[2], n[3], n[4], n[5]};
                          vol_id(pid);
                        }))
      return e;
  if (hexs > 0)
    if (int e = section(hexs, cap_hexs, 8, true, kExtendedError,
                        [&](int64_t j, int pid, const int* n) {
                          g.Vol_Hex_Connectivity[j] = {n[0], n[1], n[2], n[3],
                                                       n[4], n[5], n[6], n[7]};
                          vol_id(pid);
                        }))
      return e;

  if (faces == 0) return 0;
  // Per-node spacing and thickness (surface grids only), then the per-face
  // flags.
  auto reals = [&](JxArray<double>& a, int64_t count) {
    for (int64_t i = 1; i <= count; ++i) {
      std::string_view t;
      double v = 0.0;
      if (!next_value(in, t) || !value_real(t, v)) return fail(kExtendedError);
      if (a.present() && i < a.size()) a[i] = v;
    }
    return 0;
  };
  auto ints = [&](JxArray<int>& a, int64_t count) {
    for (int64_t i = 1; i <= count; ++i) {
      std::string_view t;
      int v = 0;
      if (!next_value(in, t) || !parse_int(t, v)) return fail(kExtendedError);
      if (a.present() && i < a.size()) a[i] = v;
    }
    return 0;
  };
  if (elements == 0) {
    if (int e = reals(g.Initial_Normal_Spacing, fbnd)) return e;
    if (int e = reals(g.BL_Thickness, fbnd)) return e;
  }
  if (int e = ints(g.Surf_Grid_BC_Flag, faces)) return e;
  return ints(g.Surf_Reconnection_Flag, faces);
}

int read_deck(FILE* file, int pass, int& bnd, GridArrays& g, int* file_nodes) {
  DeckLines in(file);
  CardReader r;
  r.pass = pass;
  r.g = &g;
  r.skip_volume = bnd != 0;
  if (pass == 2) {
    r.cap_nodes = g.Number_of_Nodes;
    r.cap_trias = g.Number_of_Surf_Trias;
    r.cap_quads = g.Number_of_Surf_Quads;
    r.cap_tets = g.Number_of_Vol_Tets;
    r.cap_pyramids = g.Number_of_Vol_Pents_5;
    r.cap_prisms = g.Number_of_Vol_Pents_6;
    r.cap_hexs = g.Number_of_Vol_Hexs;
    int err = 0;
    r.grid_id.alloc(&err, r.cap_nodes + 1);
    if (err) return fail(kWorkArray);
  }

  Card card;
  std::string_view line;
  bool newline = false;
  while (in.next(line, newline)) {
    if (!line.empty() && line[0] == '$') {
      if (line.find("$JX_IO_") != std::string_view::npos)
        return read_extended(in, file, pass, bnd, g, file_nodes);
      continue;
    }
    CardLine cl = card_line(line, newline);
    const bool free_form = cl.text.find(',') != std::string_view::npos;
    std::string_view name =
        free_form ? first_token(cl.text.substr(0, cl.text.find(','))) : first_token(columns(cl.text, 1, 8));
    card.row = find_card(name);
    if (card.row == nullptr) continue;
    if (card.row->kind != kGrid && card.row->kind != kTria && card.row->kind != kQuad &&
        r.skip_volume)
      continue;
    // Pass 1 looks at the GRID ID and CP and at CPENTA's G5 and G6 only.
    const CardKind kind = card.row->kind;
    const int want = pass == 2 ? kMaxFields : kind == kGrid ? 3 : kind == kPenta ? 9 : 1;
    if (int e = parse_card(in, cl, free_form, card, want)) return e;
    if (int e = card.row->kind == kGrid ? grid_card(r, card) : element_card(r, card)) return e;
  }

  if (int e = set_counts(r, g)) return e;
  if (file_nodes) *file_nodes = g.Number_of_Nodes;
  if (pass == 2) return compact_nodes(r);
  return 0;
}

// ------------------------------------------------------------------ writer --

// Output line assembly: fixed fields into a block of lines handed to the
// writer when it fills (flush() before writing anything else to `out`).
class LineOut {
 public:
  explicit LineOut(JxTextWriter& out) : out_(out) {}
  ~LineOut() { flush(); }
  void text(std::string_view s) {
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  // "%-8i" / "%-16i": the number, then blanks to the width.
  void int_left(int v, int width) {
    std::memset(p_, ' ', 16);
    char* end = p_ + width;
    char* q = jx_format_int(v, p_);
    p_ = q > end ? q : end;
  }
  // "%16.8e".
  void e16(double v) {
    char tmp[40];
    const int len = jx_format_e8(v, tmp);
    for (int k = len; k < 16; ++k) *p_++ = ' ';
    std::memcpy(p_, tmp, static_cast<size_t>(len));
    p_ += len;
  }
  // An 8-column field given as its 8 bytes.
  void field8(uint64_t f) {
    std::memcpy(p_, &f, 8);
    p_ += 8;
  }
  // Continuation marker: two characters and six base-36 digits of v.
  void marker(const char* head, int v) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    *p_++ = head[0];
    *p_++ = head[1];
    for (int k = 5; k >= 0; --k) {
      p_[k] = digits[v % 36];
      v /= 36;
    }
    p_ += 6;
  }
  void end_line() {
    *p_++ = '\n';
    if (p_ - buf_ > kBlock - kLineRoom) flush();
  }
  void flush() {
    if (p_ > buf_) out_.put_text(std::string_view(buf_, static_cast<size_t>(p_ - buf_)));
    p_ = buf_;
  }

 private:
  static constexpr long kBlock = 1 << 16;
  static constexpr long kLineRoom = 256;  // longest line and its scratch
  JxTextWriter& out_;
  char buf_[kBlock];
  char* p_ = buf_;
};

// Element numbers 1, 2, ... as "%-8i" fields, counted up in their text
// (the writer checks beforehand that the last one fits 8 columns).
class ElementNumber {
 public:
  ElementNumber() { std::memcpy(text_, "0       ", 8); }
  uint64_t next() {
    int k = len_ - 1;
    while (k >= 0 && text_[k] == '9') text_[k--] = '0';
    if (k >= 0) {
      ++text_[k];
    } else if (len_ < 8) {
      std::memmove(text_ + 1, text_, static_cast<size_t>(len_));
      text_[0] = '1';
      ++len_;
    }
    uint64_t f;
    std::memcpy(&f, text_, 8);
    return f;
  }

 private:
  char text_[8];
  int len_ = 1;
};

// True when every value fits "%-8i" without running into the next field.
bool fits8(int lo, int hi) { return lo >= -9999999 && hi <= 99999999; }

bool ints_fit(const int* a, int64_t n) {
  if (n <= 0) return true;
  int lo = 0, hi = 0;
  lo = hi = a[0];
  jx_int_min_max(a, n, &lo, &hi);
  return fits8(lo, hi);
}

template <class T>
bool holds(const JxArray<T>& a, int64_t count) {
  return count <= 0 || (a.present() && a.size() >= count + 1);
}
template <class T>
bool holds_if_present(const JxArray<T>& a, int64_t count) {
  return !a.present() || count <= 0 || a.size() >= count + 1;
}

}  // namespace

int jx_io_read_nastran_grid_file(FILE* file, int pass, int& Bnd_Node_Value, GridArrays& g,
                                 int* File_Number_of_Nodes) {
  try {
    return read_deck(file, pass, Bnd_Node_Value, g, File_Number_of_Nodes);
  } catch (const std::bad_alloc&) {
    return fail(kTextArray);
  }
}

int jx_io_write_nastran_grid_file(FILE* file, const GridArrays& g) {
  const int64_t nn = g.Number_of_Nodes, nt = g.Number_of_Surf_Trias, nq = g.Number_of_Surf_Quads,
                ntet = g.Number_of_Vol_Tets, npyr = g.Number_of_Vol_Pents_5,
                npri = g.Number_of_Vol_Pents_6, nhex = g.Number_of_Vol_Hexs;
  const int64_t faces = nt + nq;
  const int64_t elements = ntet + npyr + npri + nhex;

  // Check: counts, arrays, and every value written into an 8-column field
  // (element numbers, IDs, node numbers) fitting it.
  if (nn < 0 || nt < 0 || nq < 0 || ntet < 0 || npyr < 0 || npri < 0 || nhex < 0)
    return fail(kWriteError);
  if (!holds(g.Coordinates, nn) || !holds(g.Surf_Tria_Connectivity, nt) ||
      !holds(g.Surf_Quad_Connectivity, nq) || !holds(g.Vol_Tet_Connectivity, ntet) ||
      !holds(g.Vol_Pent_5_Connectivity, npyr) || !holds(g.Vol_Pent_6_Connectivity, npri) ||
      !holds(g.Vol_Hex_Connectivity, nhex) || !holds(g.Surf_ID, faces) ||
      !holds_if_present(g.Vol_ID, elements) || !holds_if_present(g.Surf_Grid_BC_Flag, faces) ||
      !holds_if_present(g.Surf_Reconnection_Flag, faces) ||
      !holds_if_present(g.Initial_Normal_Spacing, nn) || !holds_if_present(g.BL_Thickness, nn))
    return fail(kWriteError);
  if (faces + elements > 99999999) return fail(kWriteError);
  if ((faces > 0 && !ints_fit(&g.Surf_ID[1], faces)) ||
      (elements > 0 && g.Vol_ID.present() && !ints_fit(&g.Vol_ID[1], elements)))
    return fail(kWriteError);
  auto conn_fits = [](const auto& a, int64_t count) {
    return count <= 0 || ints_fit(a[1].data(), count * static_cast<int64_t>(a[1].size()));
  };
  if (!conn_fits(g.Surf_Tria_Connectivity, nt) || !conn_fits(g.Surf_Quad_Connectivity, nq) ||
      !conn_fits(g.Vol_Tet_Connectivity, ntet) || !conn_fits(g.Vol_Pent_5_Connectivity, npyr) ||
      !conn_fits(g.Vol_Pent_6_Connectivity, npri) || !conn_fits(g.Vol_Hex_Connectivity, nhex))
    return fail(kWriteError);

  // Boundary node count: the largest node number of a surface face.
  int bnd = 0;
  {
    int lo = 0, hi = 0;
    if (nt > 0) jx_int_min_max(g.Surf_Tria_Connectivity[1].data(), 3 * nt, &lo, &hi);
    bnd = std::max(bnd, hi);
    if (nq > 0) jx_int_min_max(g.Surf_Quad_Connectivity[1].data(), 4 * nq, &lo, &hi);
    bnd = std::max(bnd, hi);
  }

  JxTextWriter out(file);
  LineOut line(out);
  out.put_text("$\n$       NASTRAN INPUT DECK GENERATED BY JX_IO\n$\nBEGIN BULK\n");
  const struct {
    const char* label;
    int64_t value;
  } counts[] = {{"$Number_of_BL_Vol_Tets ", g.Number_of_BL_Vol_Tets},
                {"$Number_of_Bnd_Nodes ", bnd},
                {"$Number_of_Nodes ", nn},
                {"$Number_of_Surf_Quads ", nq},
                {"$Number_of_Surf_Trias ", nt},
                {"$Number_of_Vol_Hexs ", nhex},
                {"$Number_of_Vol_Pents_5 ", npyr},
                {"$Number_of_Vol_Pents_6 ", npri},
                {"$Number_of_Vol_Tets ", ntet}};
  for (const auto& c : counts) {
    out.put_text("$JX_IO_ Data\n");
    out.put_text(c.label);
    out.put_int(c.value);
    out.put_char('\n');
  }
  out.put_text("$\n$CORD   Data\n$GRID   Data\n");

  // Nodes.
  for (int64_t j = 1; j <= nn; ++j) {
    const Dbl3& x = g.Coordinates[j];
    line.text("GRID*   ");
    line.int_left(static_cast<int>(j), 16);
    line.int_left(0, 16);
    line.e16(x[0]);
    line.e16(x[1]);
    line.marker("*C", static_cast<int>(j));
    line.end_line();
    line.marker("*C", static_cast<int>(j));
    line.e16(x[2]);
    line.end_line();
  }

  // Elements, numbered from 1 over all kinds in the order written.
  // The fields of the element cards come from tables: the "%-8i" text of
  // every node number (made once; without the memory, each is formatted),
  // the element number counted up in place, the last ID's field kept.
  std::vector<uint64_t> node_field;
  try {
    node_field.resize(static_cast<size_t>(nn) + 1);
    for (int64_t j = 1; j <= nn; ++j) {
      char b[24];
      std::memset(b, ' ', 8);
      jx_format_int(j, b);
      std::memcpy(&node_field[static_cast<size_t>(j)], b, 8);
    }
  } catch (const std::bad_alloc&) {
    node_field.clear();
  }
  ElementNumber eid;
  int last_id = 0;
  uint64_t last_id_field = 0;
  {
    char b[24];
    std::memset(b, ' ', 8);
    jx_format_int(0, b);
    std::memcpy(&last_id_field, b, 8);
  }
  const int* vol_id = g.Vol_ID.present() ? g.Vol_ID.data() : nullptr;
  int64_t vol = 0;
  auto card = [&](const char* name, int id, const int* nodes, int k) {
    line.text(name);
    line.field8(eid.next());
    if (id != last_id) {
      char b[24];
      std::memset(b, ' ', 8);
      jx_format_int(id, b);
      std::memcpy(&last_id_field, b, 8);
      last_id = id;
    }
    line.field8(last_id_field);
    for (int i = 0; i < k; ++i) {
      const int v = nodes[i];
      if (v >= 1 && v <= nn && !node_field.empty())
        line.field8(node_field[static_cast<size_t>(v)]);
      else
        line.int_left(v, 8);
    }
  };
  if (nt > 0) {
    line.flush();
    out.put_text("$CTRIA3 Data\n");
    for (int64_t i = 1; i <= nt; ++i) {
      card("CTRIA3  ", g.Surf_ID[i], g.Surf_Tria_Connectivity[i].data(), 3);
      line.end_line();
    }
  }
  if (nq > 0) {
    line.flush();
    out.put_text("$CQUAD4 Data\n");
    for (int64_t i = 1; i <= nq; ++i) {
      card("CQUAD4  ", g.Surf_ID[nt + i], g.Surf_Quad_Connectivity[i].data(), 4);
      line.end_line();
    }
  }
  auto next_vol_id = [&]() { return vol_id ? vol_id[++vol] : (++vol, 0); };
  if (ntet > 0) {
    line.flush();
    out.put_text("$CTETRA Data\n");
    for (int64_t i = 1; i <= ntet; ++i) {
      card("CTETRA  ", next_vol_id(), g.Vol_Tet_Connectivity[i].data(), 4);
      line.end_line();
    }
  }
  if (npyr > 0) {
    line.flush();
    out.put_text("$CPENTA Data\n");
    for (int64_t i = 1; i <= npyr; ++i) {
      const Int5& p = g.Vol_Pent_5_Connectivity[i];
      const int nodes[6] = {p[0], p[1], p[2], p[3], p[4], p[4]};
      card("CPENTA  ", next_vol_id(), nodes, 6);
      line.end_line();
    }
  }
  if (npri > 0) {
    line.flush();
    out.put_text("$CPENTA Data\n");
    for (int64_t i = 1; i <= npri; ++i) {
      card("CPENTA  ", next_vol_id(), g.Vol_Pent_6_Connectivity[i].data(), 6);
      line.end_line();
    }
  }
  if (nhex > 0) {
    line.flush();
    out.put_text("$CHEXA  Data\n");
    for (int64_t i = 1; i <= nhex; ++i) {
      const Int8& h = g.Vol_Hex_Connectivity[i];
      card("CHEXA   ", next_vol_id(), h.data(), 6);
      line.marker("*H", static_cast<int>(i));
      line.end_line();
      line.marker("*H", static_cast<int>(i));
      line.int_left(h[6], 8);
      line.int_left(h[7], 8);
      line.end_line();
    }
  }

  // Per-node and per-face data.
  line.flush();
  if (faces > 0) {
    char num[32];
    auto reals = [&](const char* header, const JxArray<double>& a) {
      out.put_text("$JX_IO_ Data\n");
      out.put_text(header);
      for (int i = 1; i <= bnd; ++i) {
        if (a.present()) {
          out.put_text("$ ");
          out.put_text(std::string_view(num, static_cast<size_t>(jx_format_g15(a[i], num))));
          out.put_char('\n');
        } else {
          out.put_text("$ 0.0\n");
        }
      }
    };
    auto ints = [&](const char* header, const JxArray<int>& a, int absent) {
      out.put_text("$JX_IO_ Data\n");
      out.put_text(header);
      for (int64_t i = 1; i <= faces; ++i) {
        out.put_text("$ ");
        out.put_int(a.present() ? a[i] : absent);
        out.put_char('\n');
      }
    };
    if (elements == 0) {
      reals("$Initial_Normal_Spacing Data\n", g.Initial_Normal_Spacing);
      reals("$BL_Thickness Data\n", g.BL_Thickness);
    }
    ints("$Surf_Grid_BC_Flag Data\n", g.Surf_Grid_BC_Flag, -1);
    ints("$Surf_Reconnection_Flag Data\n", g.Surf_Reconnection_Flag, 0);
  }
  out.put_text("ENDDATA\n");
  if (!out.finish() || std::ferror(file)) return fail(kWriteError);
  return 0;
}

int jx_io_nastran_read_adapter(const GridReadCall& call, GridArrays& g) {
  int file_nodes = -1;
  const int result =
      jx_io_read_nastran_grid_file(call.Stream, call.Pass, *call.Bnd_Node_Value, g, &file_nodes);
  if (result == 0 && call.Pass == 1) *call.File_Number_of_Nodes = file_nodes;
  return result;
}

int jx_io_nastran_write_adapter(const GridWriteCall& call, const GridArrays& g) {
  return jx_io_write_nastran_grid_file(call.Stream, g);
}
