// Node-ring re-triangulation: the static tables of all triangulations of small convex rings
// and the choice of the best valid one for a given ring of mesh nodes.
#include "refine/NodeRing.h"

#include <cmath>

#include "mesh/CoreMesh.h"

namespace {

using RingTable = std::vector<std::vector<int>>;

// Middle and last take four bits each, enough for places up to 10: (1, 2, 3) packs to 256 + 32 + 3
// = 291.
int pack(int f, int m, int l) { return f * 256 + m * 16 + l; }

// The tables for n = 3 .. 10. A ring of three is (3, 1, 2) in the table and (1, 2, 3) when a
// larger ring is built from it. Every larger triangulation is an ear (v - 1, v, v + 1) and a
// triangulation of the remaining ring, kept unless it holds the ear of an earlier vertex.
std::vector<RingTable> build_tables() {
  std::vector<RingTable> t(11);
  t[3] = {{pack(3, 1, 2)}};
  const RingTable three = {{pack(1, 2, 3)}};
  for (int n = 4; n <= 10; ++n) {
    const RingTable& smaller = n - 1 == 3 ? three : t[n - 1];
    // Wraps a place into 1..n; adding 2n keeps the dividend from going negative. With n = 5, place
    // 0 becomes 5 and place 6 becomes 1.
    auto cyc = [n](int k) { return (k - 1 + 2 * n) % n + 1; };
    auto is_ear = [&](int tri, int u) {
      const int a = tri >> 8, b = (tri >> 4) & 15, c = tri & 15;
      const int e[3] = {cyc(u - 1), u, cyc(u + 1)};
      int hits = 0;
      for (int x : e) hits += (x == a) + (x == b) + (x == c);
      return hits == 3;
    };
    for (int v = 1; v <= n; ++v) {
      int R[11];
      // Place k of the ring without v is place v + k of the full ring: for n = 5 and v = 2, places
      // 1 to 4 stand for 3, 4, 5, 1.
      for (int k = 1; k <= n - 1; ++k) R[k] = cyc(v + k);
      for (const auto& S : smaller) {
        std::vector<int> cand{pack(cyc(v - 1), v, cyc(v + 1))};
        for (int tri : S) cand.push_back(pack(R[tri >> 8], R[(tri >> 4) & 15], R[tri & 15]));
        bool keep = true;
        // A triangulation turns up once for each of its ears, and only the one built from its
        // lowest ear stays. For n = 4, v = 3 gives (2, 3, 4) and (4, 1, 2), which holds the ear of
        // 1 and is dropped, leaving two in all.
        for (int u = 1; u < v && keep; ++u)
          for (int tri : cand)
            if (is_ear(tri, u)) {
              keep = false;
              break;
            }
        if (keep) t[n].push_back(cand);
      }
    }
  }
  return t;
}

double distance2(const DPoint3& a, const DPoint3& b) {
  const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

}  // namespace

const std::vector<std::vector<int>>& NodeRing::triangulations(int n) {
  static const std::vector<RingTable> tables = build_tables();
  static const RingTable none;
  // An unsupported size yields an empty table, so a loop over it does nothing.
  return n >= 3 && n <= 10 ? tables[n] : none;
}

void NodeRing::construct() {
  ring_score = longest_cut = 0;
  cutnodes.Resize(21, 3, 21);
  cutnodes.I = 0;
  cutvol.resize(21, 21);
  cutdist.resize(21, 21);
  cutvol.name = "cutvol", cutdist.name = "cutdist";
  LVector* lists[] = {&linked, &gotlink, &comcells, &nlink1, &nlink2, &klink1, &klink2};
  const char* names[] = {"linked", "gotlink", "comcells", "nlink1", "nlink2", "klink1", "klink2"};
  for (int i = 0; i < 7; ++i) {
    lists[i]->resize(21, 21);
    lists[i]->length = 0;
    lists[i]->name = names[i];
  }
}

int NodeRing::retriangulate(const CoreMesh& m, int X, const LVector& ring, int dimension, const LVector& forbidden_in,
                            bool force) {
  const int n = ring.length;
  cutnodes.I = 0;
  // Set before the size check, so that a return of 0 leaves a score above any sensible limit.
  ring_score = 1e300;
  if (n > 9 || n < 3) return 0;
  const int d = dimension == 0 ? m.dim : dimension;
  linked.length = 0;
  LVector forbidden;
  forbidden.copy(forbidden_in);
  auto drop = [&forbidden](int code) {
    // Runs backwards so that closing the gap does not skip an entry.
    for (int k = forbidden.length; k >= 1; --k)
      if (forbidden[k] == code) {
        for (int i = k; i < forbidden.length; ++i) forbidden[i] = forbidden[i + 1];
        --forbidden.length;
      }
  };
  const auto P = [&](int place) -> const DPoint3& { return m.pos[ring[place]]; };
  if (d == 3) {
    // In 3D, ring nodes that already share a cell are linked, and their pair becomes a diagonal
    // the triangulation must contain; it is therefore also taken off the forbidden list. A pair
    // that would cut off a single ring node counts only if that triangle has positive volume with
    // X.
    for (int i = 1; i <= n; ++i)
      for (int j = i + 2; j <= (i == 1 ? n - 1 : n); ++j) {
        m.common_cells(comcells, ring[i], ring[j]);
        if (comcells.length == 0) continue;
        bool keep = true;
        if (j == i + 2) keep = m.tet_volume(ring[j], ring[i + 1], ring[i], X) > 0;
        else if (i == 1 && j == n - 1) keep = m.tet_volume(ring[n], ring[j], ring[1], X) > 0;
        if (!keep) continue;
        linked.push(i * 256 + j);
        drop(i * 256 + j);
        drop(j * 256 + i);
      }
  }
  gotlink.resize(linked.length, std::max(linked.length, gotlink.limit()));
  double best = 1e300, best_spread = 1e300;
  const std::vector<int>* chosen = nullptr;
  for (const auto& t : triangulations(n)) {
    for (int k = 1; k <= gotlink.length; ++k) gotlink[k] = 0;
    double lo = 1e300, hi = 0, sum = 0, last = 0;
    bool rejected = false;
    for (int tri : t) {
      const int F = tri >> 8, M = (tri >> 4) & 15, L = tri & 15;
      // First and last are enough to compare, since each diagonal is the first-last pair of some
      // triangle in the tables.
      for (int k = 1; k <= linked.length; ++k)
        if (linked[k] == F * 256 + L || linked[k] == L * 256 + F) gotlink[k] = 1;
      for (int k = 1; k <= forbidden.length; ++k)
        if (forbidden[k] == F * 256 + L || forbidden[k] == L * 256 + F) rejected = true;
      double u = 0;
      if (d == 3) {
        u = m.tet_volume(ring[F], ring[L], ring[M], X);
      } else {
        const DPoint3 &a = P(F), &b = P(M), &c = P(L);
        u = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
      }
      lo = std::min(lo, u);
      hi = std::max(hi, u);
      last = distance2(P(F), P(L));
      sum += last;
    }
    if (rejected) continue;
    // The last triangle repeats the diagonal of the one before it, as (4, 1, 2) and (2, 3, 4) both
    // give 2-4, so it is left out and n - 3 distinct diagonals remain. A ring of three has none.
    const double score = n == 3 ? 0 : std::sqrt((sum - last) / (n - 3));
    // The smallest measure must be positive and above a tenth of the largest. Force waives this,
    // but not the forbidden pairs or the required links.
    bool valid = force || (lo > 0 && lo > 0.1 * hi);
    for (int k = 1; k <= gotlink.length; ++k)
      if (!gotlink[k]) valid = false;
    if (!valid) continue;
    // With a best score of 2, a score below 1.998 wins outright; from there up to 2.002 it wins
    // only with a clearly smaller spread.
    if (score < 1.001 * best && (score < 0.999 * best || (hi - lo) < 0.999 * best_spread)) {
      best = score;
      best_spread = hi - lo;
      chosen = &t;
    }
  }
  if (!chosen) return 0;
  longest_cut = 0;
  int k = 0;
  for (int tri : *chosen) {
    ++k;
    const int F = tri >> 8, M = (tri >> 4) & 15, L = tri & 15;
    cutnodes(k, 1) = ring[F], cutnodes(k, 2) = ring[M], cutnodes(k, 3) = ring[L];
    cutdist[k] = std::sqrt(distance2(P(F), P(L)));
    longest_cut = std::max(longest_cut, cutdist[k]);
  }
  cutnodes.I = k;
  nlink1.length = nlink2.length = 0;
  // Required pairs are handed out as node numbers, decoded from their ring places.
  for (int i = 1; i <= linked.length; ++i) {
    nlink1.push(ring[linked[i] >> 8]);
    nlink2.push(ring[linked[i] & 255]);
  }
  ring_score = best;
  return n - 2;
}
