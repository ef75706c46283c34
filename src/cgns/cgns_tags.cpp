// The tags file of the CGNS writer: names for the surface IDs.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "cgns/cgns.h"
#include "jx/jx_message.h"

namespace {

constexpr const char* kTagsError = "*** ERROR : unable to read tags file ***";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated word of line from pos on ("" at the end).
std::string_view next_word(std::string_view line, size_t& pos) {
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  const size_t start = pos;
  while (pos < line.size() && !is_blank(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

// A name lands in a section name and, through other writers, in other
// files' structure: visible characters only, no parentheses or quotes.
bool name_valid(std::string_view name) {
  if (name.empty() || name.size() > 80) return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f || c == '(' || c == ')' || c == '"' || c == '\'') return false;
  }
  return true;
}

// Parses one line.  Returns 1 for a comment, 0 for an ID and a name, -1
// for anything else.
int parse_line(std::string_view line, int& id, std::string_view& name) {
  size_t pos = 0;
  bool hash = false;
  if (!line.empty() && line[0] == '#') {
    if (line.size() < 2 || line[1] < '0' || line[1] > '9') return 1;
    hash = true;
    pos = 1;
  }
  std::string_view first = next_word(line, pos);
  if (first.empty()) return -1;
  if (hash) {
    // "#<ID>:" possibly with the name glued to the colon.
    const size_t colon = first.find(':');
    if (colon == std::string_view::npos) return -1;
    if (colon + 1 < first.size()) {
      pos -= first.size() - colon - 1;
    }
    first = first.substr(0, colon);
  }
  const char* b = first.data();
  const char* e = b + first.size();
  if (!hash && b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, id);
  if (ec != std::errc() || p != e) return -1;
  name = next_word(line, pos);
  if (!name_valid(name)) return -1;
  // An optional third word (a boundary condition type in other tools'
  // tags files) is allowed and ignored; nothing may follow it.
  next_word(line, pos);
  if (!next_word(line, pos).empty()) return -1;
  return 0;
}

}  // namespace

int cgns_read_tags_file(const char* tags_file_name, int* found, std::vector<CgnsTag>& tags) {
  tags.clear();
  *found = 0;
  FILE* file = std::fopen(tags_file_name, "r");
  if (file == nullptr) return 0;
  *found = 1;

  // Whole lines, however long, in one pass.
  char* buf = nullptr;
  size_t cap = 0;
  int result = 0;
  errno = 0;
  try {
    ssize_t n;
    while ((n = getline(&buf, &cap, file)) >= 0) {
      std::string_view line(buf, static_cast<size_t>(n));
      if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      int id = 0;
      std::string_view name;
      const int kind = parse_line(line, id, name);
      if (kind == 1) continue;
      if (kind < 0) {
        result = 1;
        break;
      }
      CgnsTag t;
      t.ID = id;
      std::memcpy(t.Name, name.data(), name.size());
      t.Name[name.size()] = '\0';
      tags.push_back(t);
    }
    if (result == 0 && std::ferror(file)) result = 1;
  } catch (...) {
    result = 1;
  }
  std::free(buf);
  std::fclose(file);
  if (result != 0) {
    tags.clear();
    jx_error_message(kTagsError);
    return 1;
  }

  // The first line of an ID counts.
  std::stable_sort(tags.begin(), tags.end(),
                   [](const CgnsTag& a, const CgnsTag& b) { return a.ID < b.ID; });
  tags.erase(std::unique(tags.begin(), tags.end(),
                         [](const CgnsTag& a, const CgnsTag& b) { return a.ID == b.ID; }),
             tags.end());
  return 0;
}
