// The transfer file reader: the header, the domain blocks as plain lists, then the mesh and
// coefficient blocks into a computational mesh of the file's basis. Every count is checked
// against what the rest of the file can hold before anything is allocated, and every number
// that links entities against its range, so a damaged file gives a located message.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "mesh/BasisDescriptor.h"
#include "mesh/CompMesh.h"
#include "text/TableToken.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"

namespace {
constexpr const char* count_out_of_range = "Count out of range";

void log_text(const char* format, const char* text) {
  ThreadRecord* r = find_thread_record(-1);
  if (r && r->log_file) std::fprintf(r->log_file, format, text);
}

bool same_word(const BString& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The coefficient word of a kind and slot of the basis, as the mesh numbers them: kind, slot
// and the level bits of the matching basis entry.
int coefficient_word(const BasisDescriptor& b, int kind, int slot) {
  // The kind sits in the low three bits and the slot from bit 6 up, so kind 1 in slot 2 gives 1 +
  // 128 = 0x81. If the matching basis entry carries 0x100, the word becomes 0x181; without a
  // matching entry the level bits stay zero.
  int word = kind | (slot << 6);
  for (int i = 0; b.entries && b.entries[i]; ++i)
    if ((b.entries[i] & 7) == kind && ((b.entries[i] >> 6) & 3) == slot) return word | (b.entries[i] & 0x300);
  return word;
}
}  // namespace

Transfer::Transfer(PDEData* owner) : problem(owner), mesh(std::make_unique<CompMesh>(owner)) {}

// Defined here, where CompMesh is a complete type, because the unique_ptr that holds the mesh has
// to be able to delete it.
Transfer::~Transfer() = default;

// Does not return: it notes where the last token started, formats the message and throws Invalid.
// The readers rely on this and go on after a failed check as if the value were good, so a version
// that returned would let bad indices through.
void Transfer::invalid_file(const char* reason) {
  if (token) {
    error_line = token->line();
    error_column = token->column();
  }
  // snprintf cuts the message at 1000 characters, so a long file name or mesh report cannot
  // overrun the buffer.
  char text[1001];
  std::snprintf(text, sizeof text, invalid_format, file_name.c_str(), reason ? reason : "");
  error_text.assign_text(text);
  throw Invalid{};
}

// The tokenizer returns a minus sign as punctuation, so signs are collected here and each one
// flips the result: "- 5" gives -5 and "- - 5" gives 5. The magnitude is limited to INT32_MAX
// before the cast, so negating it cannot overflow.
int Transfer::read_integer() {
  bool negative = false;
  for (;;) {
    const TableToken::Kind k = token->next();
    if (k == TableToken::punct && token->text == "-") {
      negative = !negative;
      continue;
    }
    if (k != TableToken::integer || token->overflow || token->int_value > INT32_MAX) invalid_file("Integer expected");
    const int v = static_cast<int>(token->int_value);
    return negative ? -v : v;
  }
}

double Transfer::read_number() {
  bool negative = false;
  for (;;) {
    const TableToken::Kind k = token->next();
    if (k == TableToken::punct && token->text == "-") {
      negative = !negative;
      continue;
    }
    // Integers are accepted as well because the tokenizer fills real_value for both kinds; a whole
    // number too long for an int is therefore still a valid number here.
    if (k != TableToken::integer && k != TableToken::real) invalid_file("Number expected");
    return negative ? -token->real_value : token->real_value;
  }
}

bool Transfer::read_name(BString& text) {
  const TableToken::Kind k = token->next();
  if (k == TableToken::identifier || k == TableToken::string) {
    text.assign_text(token->text.c_str());
    return true;
  }
  // The token goes back unread, so a caller can probe for an optional name, or loop until the
  // names run out, and then read on from the same place.
  token->push_back();
  return false;
}

void Transfer::read_list(std::vector<int>& list) {
  if (token->next() != TableToken::punct || token->text != "(") invalid_file("Parenthesized List expected");
  for (;;) {
    const TableToken::Kind k = token->next();
    if (k == TableToken::punct && token->text == ")") return;
    if (k == TableToken::punct && token->text == "-") {
      // The sign is pushed back so that read_integer() sees it and applies its own sign and range
      // rules.
      token->push_back();
      list.push_back(read_integer());
      continue;
    }
    if (k != TableToken::integer || token->overflow) invalid_file("Parenthesized List expected");
    if (list.size() >= token->remaining() + 1) invalid_file(count_out_of_range);
    list.push_back(static_cast<int>(token->int_value));
  }
}

// Blocks are headed by a count and then a word. The count is returned and the word stays in the
// keyword member until the next call, so callers can test it against several optional blocks in
// turn without reading again.
int Transfer::read_count_keyword() {
  const int count = read_integer();
  if (token->next() != TableToken::identifier) invalid_file("Bad Identifier");
  keyword.assign_text(token->text.c_str());
  keyword.to_upper();
  return count;
}

int Transfer::checked_count(int count, int min_bytes, const char* what) {
  (void)what;
  // The limit is what the unread bytes could hold, plus one: with 100 bytes left and at least 10
  // per item, 11 passes and 12 fails. It has to run before the count is used to size anything,
  // since a few bytes in the file could otherwise ask for a huge allocation.
  if (count < 0 || static_cast<size_t>(count) > token->remaining() / static_cast<size_t>(std::max(min_bytes, 1)) + 1)
    invalid_file(count_out_of_range);
  return count;
}

// Both ends of the range are allowed. Callers that treat 0 as "none" pass lo = 0, and those that
// forbid it either pass 1 or test for zero themselves to give their own message.
int Transfer::read_index(int lo, int hi, const char* what) {
  const int v = read_integer();
  if (v < lo || v > hi) {
    char reason[120];
    std::snprintf(reason, sizeof reason, "%s %d out of range", what, v);
    invalid_file(reason);
  }
  return v;
}

void Transfer::expect_keyword(const char* word, const char* message) {
  if (!same_word(keyword, word)) invalid_file(message);
}

// There are two ways to refuse a file: false when the text is not recognized as this format, and a
// thrown message for the old versions v0 to v4. Only v5 to v8 pass, and version then decides
// whether edge lines carry a type.
bool Transfer::check_header() {
  version = 0;
  TableToken::Kind k;
  while ((k = token->next()) == TableToken::comment) {
  }
  if (k != TableToken::identifier || token->text != "Varnoke") return false;
  if (token->next() != TableToken::identifier || token->text.size() < 2 || token->text[0] != 'v') return false;
  const char digit = token->text[1];
  if (digit <= '4') invalid_file("Old file format no longer supported");
  if (digit > '8') return false;
  version = digit - '0';
  return true;
}

// Reads the blocks in their fixed order. Optional ones are recognized by their keyword; when it
// does not match, the count and keyword already read simply serve the next test. The returned
// count thus belongs to the first block not handled here, whose word is still in keyword.
int Transfer::read_header_blocks() {
  token->skip_line();
  int count = read_count_keyword();
  expect_keyword("DIMENSIONS", "Expected DIMENSIONS");
  if (count < 1 || count > 3) invalid_file("Inconsistent Basis Dimension");
  dimensions = count;
  nodes_per_cell = count + 1;
  dimension_names.release();
  for (int i = 1; i <= count; ++i) {
    if (token->next() != TableToken::identifier) invalid_file("Wrong number of dimension names");
    dimension_names.push_text(token->text.c_str());
  }
  count = read_count_keyword();
  expect_keyword("BASIS", "Expected BASIS");
  // A number outside the basis table falls back to entry 0, so the table is not indexed out of
  // range; the tag in the file must then match the name of the entry chosen.
  basis = count >= 0 && count < basis_count ? count : 0;
  BString tag;
  if (!read_name(tag) || tag.compare_text(basis_descriptor(basis).name) != 0) invalid_file("BASIS Tag mismatch");
  count = read_count_keyword();
  expect_keyword("CELLDOF", "Expected CELLDOF");
  celldof = count;
  const BasisDescriptor& b = basis_descriptor(basis);
  if (b.Dim != dimensions) invalid_file("Inconsistent Basis Dimension");
  if (b.Ndof != celldof) invalid_file("Inconsistent Basis designation");
  count = read_count_keyword();
  expect_keyword("XBASIS", "Expected XBASIS");
  xbasis = count >= 0 && count < basis_count ? count : 0;
  if (!read_name(tag) || tag.compare_text(basis_descriptor(xbasis).name) != 0) invalid_file("XBASIS Tag mismatch");
  const BasisDescriptor& xb = basis_descriptor(xbasis);
  if (xb.Dim != dimensions) invalid_file("Inconsistent Basis Dimension");
  // The basis must be set before any entity block is read, since the readers take the number of
  // coefficient slots per node, side, leg and cell from it.
  mesh->set_basis(dimensions, b.Ord, xb.Ord);
  count = read_count_keyword();
  expect_keyword("MATERIALS", "Expected MATERIALS");
  materials = checked_count(count, 2, "MATERIALS");
  count = read_count_keyword();
  expect_keyword("NGRID", "Expected NGRID");
  ngrid = count;
  count = read_count_keyword();
  nflags = 0;
  if (same_word(keyword, "FLAGS")) {
    nflags = checked_count(count, 2, "FLAGS");
    xflags.resize(nflags, nflags);
    for (int i = 1; i <= nflags; ++i) xflags[i] = read_integer();
    count = read_count_keyword();
  }
  expect_keyword("MESHDOF", "Expected MESHDOF");
  // Every coefficient is named at least once on an entity line (" %d", two bytes or more).
  meshdof = checked_count(count, 2, "MESHDOF");
  // TIME and DELTAT are each optional but must come in this order. A token that is not the
  // expected word is pushed back, so it is tested against the next word and finally read as the
  // count of VARIABLES. The values are stored in any case, while the two given flags copy
  // with_time.
  for (const char* word : {"TIME", "DELTAT"}) {
    if (token->next() == TableToken::identifier && strcasecmp(token->text.c_str(), word) == 0) {
      if (token->next() != TableToken::punct || token->text != "=") invalid_file("Number expected");
      const double v = read_number();
      if (word[0] == 'T') {
        time = v;
        time_given = with_time;
      } else {
        deltat = v;
        deltat_given = with_time;
      }
    } else {
      token->push_back();
    }
  }
  count = read_count_keyword();
  expect_keyword("VARIABLES", "Expected VARIABLES");
  nvars = checked_count(count, 2, "VARIABLES");
  gdata.resize(nvars, nvars);
  gdata.name = "gdata";
  isfieldvar.resize(nvars, nvars);
  isfieldvar.name = "isfieldvar";
  varnames.release();
  for (int v = 1; v <= nvars; ++v) {
    BString name;
    if (!read_name(name)) invalid_file("Name Expected");
    varnames.push(name);
    gdata[v] = 0;
    // A name followed by "=" is a single global value, any other name a field variable with one
    // value per coefficient. So "U V = 3.5" gives isfieldvar 1 and 0 and gdata[2] = 3.5. The flag
    // later decides which xdata rows are sized and how many numbers a coefficient line holds.
    if (token->next() == TableToken::punct && token->text == "=") {
      gdata[v] = read_number();
      isfieldvar[v] = 0;
    } else {
      token->push_back();
      isfieldvar[v] = 1;
    }
  }
  count = read_count_keyword();
  if (same_word(keyword, "MESHCONTROLS")) {
    checked_count(count, 2, "MESHCONTROLS");
    // Each control line holds this many integer tags and then its value. meshcontrols counts from
    // 1 and mctags from 0, hence the i - 1.
    const int tags = read_integer();
    if (tags < 0 || tags > 16) invalid_file(count_out_of_range);
    mesh_control_scale = read_number();
    meshcontrols.resize(count, count);
    mctags.assign(static_cast<size_t>(count), {});
    for (int i = 1; i <= count; ++i) {
      for (int t = 1; t <= tags; ++t) mctags[static_cast<size_t>(i - 1)].push_back(read_integer());
      meshcontrols[i] = read_number();
    }
    count = read_count_keyword();
  }
  // The number of entity i (checked when a message is given), then n integers.
  auto row_of = [&](int i, int n, const char* mislabelled) {
    // A null message means the lines of the block carry no entity number, as for REGIONS, so none
    // is read. Otherwise the numbers must run 1, 2, 3 without gaps, because entities are later
    // found by their position in the lists.
    if (mislabelled && read_integer() != i) invalid_file(mislabelled);
    std::vector<int> row;
    for (int k = 0; k < n; ++k) row.push_back(read_integer());
    return row;
  };
  if (same_word(keyword, "JOINTS")) {
    token->skip_line();
    checked_count(count, 10, "JOINTS");
    for (int i = 1; i <= count; ++i) {
      std::vector<int> row = row_of(i, 4, "JOINT Mislabelled");
      if (row[0] != 0) has_images = 1;
      jointdata.push_back(row);
      jointspace.emplace_back();
      read_list(jointspace.back());
    }
    count = read_count_keyword();
  }
  if (same_word(keyword, "EDGES")) {
    token->skip_line();
    checked_count(count, 20, "EDGES");
    for (int i = 1; i <= count; ++i) {
      std::vector<int> row = row_of(i, 9, "EDGE Mislabelled");
      if (row[3] != 0 || row[8] != 0) has_images = 1;
      // Files before version 8 have no edge type, so 0 is appended and every edge row has ten
      // entries whatever the version.
      const int type = version < 8 ? 0 : read_integer();
      row.push_back(type);
      // Only edges of type 1 and 2 add a centre and a rotation, so these two lists follow the
      // order of such edges and are not indexed by edge number.
      if (version >= 8 && (type == 1 || type == 2)) {
        const double cx = read_number(), cy = read_number(), rx = read_number(), ry = read_number();
        edge_centres.emplace_back(cx, cy);
        edge_rotations.emplace_back(rx, ry);
      }
      edgedata.push_back(row);
      edgenames.emplace_back();
      // Any number of names may follow; the loop ends at the "(" of the list, which read_name()
      // pushes back.
      BString name;
      while (read_name(name)) edgenames.back().emplace_back(name.c_str());
      edgespace.emplace_back();
      read_list(edgespace.back());
    }
    count = read_count_keyword();
  }
  if (same_word(keyword, "FACES")) {
    token->skip_line();
    checked_count(count, 20, "FACES");
    for (int i = 1; i <= count; ++i) {
      std::vector<int> row = row_of(i, 8, "FACE Mislabelled");
      if (row[3] != 0 || row[7] != 0) has_images = 1;
      facedata.push_back(row);
      BString name;
      // A missing name is stored as an empty string so that names, data rows and lists keep the
      // same index for each face.
      facenames.emplace_back(read_name(name) ? name.c_str() : "");
      facespace.emplace_back();
      read_list(facespace.back());
    }
    count = read_count_keyword();
  }
  if (same_word(keyword, "REGIONS")) {
    token->skip_line();
    checked_count(count, 12, "REGIONS");
    for (int i = 1; i <= count; ++i) {
      regiondata.push_back(row_of(i, 5, nullptr));
      BString name;
      regionnames.emplace_back(read_name(name) ? name.c_str() : "");
      regionspace.emplace_back();
      read_list(regionspace.back());
    }
    count = read_count_keyword();
  }
  return count;
}

// Appends the coefficient numbers of one entity, slot after slot, with 0 for a slot without a
// coefficient. number_coefficients() computes positions from this order, so each entity must add
// exactly its slots, in entity order.
void Transfer::read_cofs(int kind, int slots) {
  for (int s = 1; s <= slots; ++s) file_cofs_[kind].push_back(read_index(0, meshdof, "Coefficient"));
}

void Transfer::read_nodes(int count) {
  CompMesh& M = *mesh;
  const int slots = M.basis->Nodec;
  token->skip_line();
  // A node line has its number, kind and boundary number, the coordinates and the coefficients,
  // each at least two bytes: in two dimensions with one slot that is 2 * (3 + 2 + 1) = 12.
  checked_count(count, 2 * (3 + dimensions + slots), "NODES");
  M.more_nodes(0, count);
  for (int i = 1; i <= count; ++i) {
    if (read_integer() != i) invalid_file("Node Misnumbered");
    DPoint3 p;
    p.x = read_number();
    if (dimensions >= 2) p.y = read_number();
    if (dimensions >= 3) p.z = read_number();
    // The node is made with no coefficients; they are kept aside by read_cofs() and entered once
    // the cells are known.
    const int n = M.new_node(p, 0);
    M.nodekind[n] = static_cast<uint8_t>(read_index(0, 255, "Node kind"));
    M.nbdid[n] = read_integer();
    read_cofs(basis_node, slots);
    token->skip_line();
  }
}

void Transfer::read_sides(int count) {
  CompMesh& M = *mesh;
  if (dimensions < 2) invalid_file("SIDES in a one-dimensional file");
  side_refs_ = read_integer() > 0;
  side_images_ = read_integer() > 0;
  token->skip_line();
  const int slots = M.basis->Sidec;
  M.validsides = 1;
  M.validsiderefs = side_refs_ ? 1 : 0;
  checked_count(count, 2 * (3 + slots), "SIDES");
  M.more_sides(0, count);
  for (int i = 1; i <= count; ++i) {
    const int s = M.new_side(0, 0);
    if (read_integer() != i) invalid_file("Side Misnumbered");
    // The low four bits hold flags and the rest the side kind, which has to fit a byte. For
    // example 35 = 2 * 16 + 3 is kind 2 with WARPED and PBC set.
    const int flags = read_index(0, 255 * 16 + 15, "Side flags");
    int word = SideFlag::LIVE;
    if (flags & 1) word |= SideFlag::WARPED;
    if (flags & 2) word |= SideFlag::PBC;
    if (flags & 4) word |= SideFlag::JBC;
    M.sideflags[s] = static_cast<uint8_t>(word);
    M.sidekind[s] = static_cast<uint8_t>(flags / 16);
    M.sbdid[s] = read_integer();
    // The optional fields have to be read under the same conditions as the file holds them; one
    // number too many or too few would shift all that follow on the line. In three dimensions the
    // bulges come with the legs instead.
    if (dimensions == 2 && M.curved) {
      M.bulge[s].x = read_number();
      M.bulge[s].y = read_number();
    }
    if (side_refs_) M.srefnode[s] = read_index(0, M.nnodes, "Side reference node");
    if (side_images_) {
      // The image number is read even when the mesh keeps no images, because it must be consumed
      // before the coefficients.
      const int image = read_index(0, count, "Side image");
      if (M.imaging) M.sideimage[s] = image;
    }
    read_cofs(basis_side, slots);
    token->skip_line();
  }
}

void Transfer::read_legs(int count) {
  CompMesh& M = *mesh;
  if (dimensions != 3) invalid_file("LEGS outside a three-dimensional file");
  leg_refs_ = read_integer() > 0;
  const int slots = M.basis->Legc;
  M.validlegs = 1;
  M.validlegrefs = leg_refs_ ? 1 : 0;
  checked_count(count, 2 * (3 + slots), "LEGS");
  M.more_legs(0, count);
  for (int i = 1; i <= count; ++i) {
    // Skipping at the top ends the block's heading line for the first leg and the previous leg's
    // line for the others.
    token->skip_line();
    const int g = M.new_leg(0, 0);
    if (read_integer() != i) invalid_file("Leg Misnumbered");
    const int flags = read_index(0, 255 * 16 + 15, "Leg flags");
    M.legflags[g] = static_cast<uint8_t>(LegFlag::LIVE | ((flags & 1) ? LegFlag::WARPED : 0));
    M.legkind[g] = static_cast<uint8_t>(flags / 16);
    M.lbdid[g] = read_integer();
    if (M.curved) {
      M.bulge[g].x = read_number();
      M.bulge[g].y = read_number();
      M.bulge[g].z = read_number();
    }
    if (leg_refs_) M.lrefnode[g] = read_index(0, M.nnodes, "Leg reference node");
    read_cofs(basis_leg, slots);
  }
}

void Transfer::read_cells(int count) {
  CompMesh& M = *mesh;
  const int nv = dimensions + 1;
  const int slots = M.basis->Cellc;
  token->skip_line();
  checked_count(count, 2 * (4 + 2 * nv), "CELLS");
  M.more_cells(0, count);
  for (int i = 1; i <= count; ++i) {
    const int c = M.new_cell(0);
    // The number in the file must equal the one the mesh has just given the cell, since the
    // neighbour links and the coefficient lists refer to cells by it.
    if (read_integer() != c) invalid_file("Cell Misnumbered");
    const int flags = read_index(0, 3, "Cell flags");
    M.cellflags[c] = static_cast<uint16_t>(CellFlag::LIVE | ((flags & 1) ? CellFlag::BOUNDING : 0) |
                                           ((flags & 2) ? CellFlag::WARPED : 0));
    for (int k = 1; k <= nv; ++k) {
      const int n = read_index(0, M.nnodes, "Node link");
      if (n == 0) invalid_file("Illegal Zero node link");
      M.nodix(c, k) = n;
      // The cell is entered with its node as well as the node in the cell; sides and legs below
      // get the same two-way link.
      M.new_nodecell(n, c);
    }
    if (dimensions >= 2)
      for (int k = 1; k <= nv; ++k) {
        // The upper limit is 0 when no SIDES block was read, so any link is then refused, either
        // as out of range or as zero. This is why SIDES and LEGS must come before CELLS, and the
        // leg links below work the same way.
        const int s = read_index(0, M.validsides ? M.nsides : 0, "Side link");
        if (s == 0) invalid_file("Illegal Zero side link");
        M.sidix(c, k) = s;
        M.add_sidecell(s, c);
      }
    if (dimensions == 3)
      for (int k = 1; k <= 6; ++k) {
        const int g = read_index(0, M.validlegs ? M.nlegs : 0, "Leg link");
        if (g == 0) invalid_file("Illegal Zero leg link");
        M.legix(c, k) = g;
        M.add_legcell(g, c);
      }
    if (dimensions >= 2)
      for (int k = 1; k <= nv; ++k) M.nabor(c, k) = read_index(-count, count, "Neighbour");
    M.cellreg[c] = read_index(0, INT32_MAX, "Region");
    // Material 1 is accepted even if the file declares no materials; read_coefficients() uses the
    // same range.
    M.cellmat[c] = read_index(1, std::max(materials, 1), "Material");
    read_cofs(basis_cell, slots);
    token->skip_line();
  }
}

void Transfer::read_coefficients(int count) {
  const int k = read_index(1, std::max(materials, 1), "Material");
  token->skip_line();
  checked_count(count, 2 * (1 + nvars), "COEFFICIENTS");
  // didcof_ holds the material that first supplied each coefficient and dup_of_ the number of its
  // duplicate table, 0 meaning none. Both are kept from block to block, as each block covers one
  // material; the extra entry lets them be indexed from 1.
  if (didcof_.empty()) {
    didcof_.assign(static_cast<size_t>(meshdof) + 1, 0);
    dup_of_.assign(static_cast<size_t>(meshdof) + 1, 0);
  }
  std::vector<double> values(static_cast<size_t>(nvars) + 1, 0.0);
  for (int i = 1; i <= count; ++i) {
    const int l = read_index(1, meshdof, "Coefficient");
    for (int v = 1; v <= nvars; ++v)
      if (isfieldvar[v]) values[static_cast<size_t>(v)] = read_number();
    // The first material to name a coefficient fills xdata. A repeat under that same material
    // changes nothing, and a different material leads to the duplicate table.
    int& first = didcof_[static_cast<size_t>(l)];
    if (first == 0) {
      first = k;
      for (int v = 1; v <= nvars; ++v)
        if (isfieldvar[v]) xdata[v][l] = values[static_cast<size_t>(v)];
    } else if (first != k) {
      // A coefficient on a material interface: one table per duplicate, a row per material;
      // the first material's row holds the values it supplied.
      int& d = dup_of_[static_cast<size_t>(l)];
      // duplist and xdupdata grow together, so d - 1 finds the table. If coefficient 7 is 2.0 in
      // material 1 and 5.0 in material 3, xdata keeps 2.0, duplist gains 7, and the new table has
      // the rows (1, 2.0) and (3, 5.0).
      if (!d) {
        d = duplist.push(l);
        std::vector<double> row(static_cast<size_t>(nvars) + 1, 0.0);
        for (int v = 1; v <= nvars; ++v)
          if (isfieldvar[v]) row[static_cast<size_t>(v)] = xdata[v][l];
        xdupdata.emplace_back();
        xdupdata.back().emplace_back(first, std::move(row));
      }
      auto& rows = xdupdata[static_cast<size_t>(d - 1)];
      auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == k; });
      if (at == rows.end()) at = rows.emplace(rows.end(), k, std::vector<double>());
      at->second.assign(values.begin(), values.end());
    }
    token->skip_line();
  }
}

void Transfer::read_borders(int count) {
  CompMesh& M = *mesh;
  checked_count(count, 8, "BORDERS");
  M.borders.Resize(count, count);
  for (int b = 1; b <= count; ++b) {
    int n = read_count_keyword();
    checked_count(n, 2, "BNODES");
    LDVector& border = M.borders[b];
    border.resize(n, n);
    if (same_word(keyword, "BNODES")) {
      if (read_integer() != b) invalid_file("Bad Border Region Number");
      token->skip_line();
      for (int i = 1; i <= n; ++i) {
        border.keys[i] = read_index(1, M.nnodes, "Border node");
        border.values[i] = 0;
      }
      n = read_count_keyword();
    }
    if (same_word(keyword, "BSCALE")) {
      if (read_integer() != b) invalid_file("Bad Border Region Number");
      token->skip_line();
      if (n != border.length) invalid_file(count_out_of_range);
      int next = 1;
      while (next <= n) {
        // Scales are written in runs: a positive number sets one node, a negative one opens a
        // range whose end follows. With five nodes, "-1 3 0.5 4 1.0 5 2.0" sets nodes 1 to 3 to
        // 0.5, node 4 to 1.0 and node 5 to 2.0.
        const int first = read_integer();
        int from = first, to = first;
        if (first < 0) {
          from = -first;
          to = read_integer();
        }
        // Each run must start where the last one ended, so every node gets exactly one value and
        // none is left out.
        if (from != next || to < from || to > n) invalid_file("Bad Border Scale Record");
        const double value = read_number();
        for (int i = from; i <= to; ++i) border.values[i] = value;
        next = to + 1;
      }
    }
  }
}

// Turns the numbers gathered by read_cofs() into the mesh's lists per slot, and builds the way
// back from a coefficient to its kind, slot and entity. It needs the final entity counts, so it
// runs after CELLS and before any COEFFICIENTS.
void Transfer::number_coefficients() {
  CompMesh& M = *mesh;
  const BasisDescriptor& b = *M.basis;
  M.meshdof = meshdof;
  M.cofcapacity = meshdof;
  M.ucofflags.name = "ucofflags";
  M.ucofindex.name = "ucofindex";
  M.ucofflags.resize(meshdof, meshdof);
  M.ucofindex.resize(meshdof, meshdof);
  // The zeros matter: a nonzero ucofindex is how the loop below detects a coefficient claimed by
  // two entities.
  for (int c = 1; c <= meshdof; ++c) M.ucofflags[c] = M.ucofindex[c] = 0;
  struct Kind {
    int kind, slots, entities;
    LVector2* list;
    const char* name;
  };
  const Kind kinds[] = {{basis_node, b.Nodec, M.nnodes, &M.nodecoflist, "nodecoflist"},
                        {basis_side, b.Sidec, M.validsides ? M.nsides : 0, &M.sidecoflist, "sidecoflist"},
                        {basis_leg, b.Legc, M.validlegs ? M.nlegs : 0, &M.legcoflist, "legcoflist"},
                        {basis_cell, b.Cellc, M.ncells, &M.cellcoflist, "cellcoflist"}};
  for (const Kind& k : kinds) {
    LVector2& list = *k.list;
    list.name = k.name;
    list.Resize(k.slots, k.slots);
    const std::vector<int>& numbers = file_cofs_[k.kind];
    // The position formula below is only valid if every entity supplied all its slots, so the
    // total is checked before any indexing.
    if (static_cast<int>(numbers.size()) != k.slots * k.entities) invalid_file("Coefficient lists incomplete");
    for (int s = 1; s <= k.slots; ++s) {
      list[s].resize(k.entities, k.entities);
      const int word = coefficient_word(b, k.kind, s);
      for (int e = 1; e <= k.entities; ++e) {
        // The file's order is entity by entity while the mesh's lists are slot by slot. With two
        // slots, entity 3 and slot 1 lie at (3 - 1) * 2 + 0 = 4.
        const int c = numbers[static_cast<size_t>((e - 1) * k.slots + (s - 1))];
        list[s][e] = c;
        if (c == 0) continue;
        if (M.ucofindex[c] != 0) invalid_file("Coefficient numbered twice");
        M.ucofflags[c] = static_cast<uint16_t>(word);
        M.ucofindex[c] = e;
      }
    }
  }
  M.built = 1;
}

// The header blocks come first because they set the basis and the sizes that every later block is
// checked against. The remaining blocks are then taken by keyword, and each test also requires the
// state its reader depends on.
void Transfer::load_transfer() {
  TraceGuard trace(find_thread_record(-1), "Transfer::load_transfer");
  has_images = 0;
  int count = read_header_blocks();
  CompMesh& M = *mesh;
  // Entities are made without coefficients; the file's numbering is entered at the end.
  M.nodecoflist.Resize(0, 0);
  M.sidecoflist.Resize(0, 0);
  M.legcoflist.Resize(0, 0);
  M.cellcoflist.Resize(0, 0);
  M.meshdof = 0;
  xdata.name = "xdata";
  xdata.Resize(nvars, nvars);
  for (int v = 1; v <= nvars; ++v)
    if (isfieldvar[v]) {
      xdata[v].name = "xdata[]";
      xdata[v].resize(meshdof, meshdof);
      xdata[v].fill(0.0);
    }
  int cells_read = 0;
  // A heading with a count of zero or less ends the reading.
  while (count > 0) {
    if (same_word(keyword, "NODES") && M.nnodes == 0) {
      read_nodes(count);
    } else if (same_word(keyword, "SIDES") && M.nsides == 0 && !cells_read) {
      read_sides(count);
    } else if (same_word(keyword, "LEGS") && M.nlegs == 0 && !cells_read) {
      read_legs(count);
    } else if (same_word(keyword, "CELLS") && !cells_read) {
      read_cells(count);
      cells_read = 1;
      number_coefficients();
    } else if (same_word(keyword, "COEFFICIENTS") && cells_read) {
      read_coefficients(count);
    } else if (same_word(keyword, "HISTORIES") && history_times.empty() && histdat.empty()) {
      read_histories(count);
    } else if (same_word(keyword, "BORDERS")) {
      read_borders(count);
    } else {
      // A block that is unknown, repeated where that is not allowed, or out of order is logged and
      // ends the reading without an error; what was read before it is kept, provided the cells are
      // among it.
      log_text(illegal_block, keyword.c_str());
      break;
    }
    count = read_count_keyword();
  }
  if (!cells_read) invalid_file("No CELLS block");
  // Coefficients with per-material data point at their duplicate table.
  for (int d = 1; d <= duplist.length; ++d) {
    // From here on ucofindex holds the table number instead of the entity number, and 0x1000 tells
    // the two meanings apart. This has to wait until all COEFFICIENTS blocks are in, when duplist
    // is complete.
    M.ucofflags[duplist[d]] = static_cast<uint16_t>(M.ucofflags[duplist[d]] | 0x1000);
    M.ucofindex[duplist[d]] = d;
  }
  const std::string report = M.check_mesh("LOAD_TRANSFER", 0, 0);
  if (!report.empty()) invalid_file(report.c_str());
}

void Transfer::element_values(DVector& out, const CellElement& e, int v, int c) const {
  const CompMesh& M = *mesh;
  out.name = "tslice";
  out.resize(e.ncof, e.ncof);
  // An invalid cell number gives material 0, which matches no duplicate row, as materials are
  // numbered from 1; the values then come from xdata.
  const int material = c >= 1 && c <= M.ncells ? static_cast<int>(M.cellmat[c]) : 0;
  for (int j = 1; j <= e.ncof; ++j) {
    const int l = e.ecofix[j];
    double value = 0;
    if (l >= 1 && l <= M.meshdof) {
      // Only field variables have their xdata sized by load_transfer(), so the length test also
      // gives 0 for a global variable.
      value = v >= 1 && v <= xdata.length && l <= xdata[v].length ? xdata[v][l] : 0;
      if ((M.ucofflags[l] & 0x1000) && M.ucofindex[l] >= 1 &&
          static_cast<size_t>(M.ucofindex[l]) <= xdupdata.size()) {
        // On a material interface the row of the cell's own material replaces the xdata value. If
        // that material supplied none, the value of the first material stands.
        for (const auto& row : xdupdata[static_cast<size_t>(M.ucofindex[l] - 1)])
          if (row.first == material && static_cast<size_t>(v) < row.second.size()) value = row.second[static_cast<size_t>(v)];
      }
    }
    out[j] = value;
  }
}
