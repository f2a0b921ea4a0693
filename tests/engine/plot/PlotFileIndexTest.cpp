// The stored plot file's index: header checks in both byte orders, group offsets, labels and
// plot lists, the selector lines, the faults of a damaged file, an early stop and the
// navigation of the viewer's frame commands.
#include "plot/PlotFileIndex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/RTException.h"
#include "plot/ViewStep.h"
#include "support/LogCapture.h"
#include "support/PlotFileWrite.h"
#include "support/TempDir.h"
#include "text/BFile.h"

namespace {

// Carries the index even when reading failed, so that a test can check both the error text and how
// many groups were kept before the fault.
struct Indexed {
  PlotFileIndex index;
  std::string error;
};

// Header and index of path as a .pg<digit> file; the error text of what was raised.
Indexed index_file(const std::string& path, int digit = 8, const volatile int* stop = nullptr,
                   int buffer_size = 1 << 20) {
  LogCapture quiet(true);
  Indexed r;
  BFile in;
  // A file that cannot be opened gets a text of its own. With an empty error it would look like a
  // valid file with no groups.
  if (!in.open(buffer_size, path.c_str())) {
    r.error = "cannot open";
    return r;
  }
  // The header has to be read before the groups, since both calls go through the same stream. The
  // index lives outside the try block, so whatever it held when the exception was raised is still
  // returned.
  try {
    r.index.read_header(in, digit);
    r.index.index(in, stop);
  } catch (const RTException& e) {
    // A std::string must not be built from a null pointer, so a null message becomes an empty
    // text.
    r.error = e.message() ? e.message() : "";
  }
  return r;
}

std::vector<int> one_to(int n) {
  std::vector<int> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

}  // namespace

TEST(PlotFileIndex, IndexesGroupsInBothByteOrders) {
  TempDir dir;
  for (bool swapped : {false, true}) {
    // Group 2 leaves out plot 2, so the two directions of lookup differ: group 2 lists plots 1 and
    // 3, while plot 2 is found in groups 1 and 3.
    FixtureFile f = fixture_of(3, [](int g) { return g == 2 ? std::vector<int>{1, 3} : one_to(3); });
    f.swapped = swapped;
    f.groups[1].nodes = 77;
    f.groups[1].stage = 4;
    const std::vector<int64_t> offsets = write_plot_fixture(dir.file("a.pg8"), f);
    Indexed r = index_file(dir.file("a.pg8"));
    SCOPED_TRACE(swapped ? "swapped" : "native");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.index.header().identity, "Varnoke 8.00");
    EXPECT_EQ(r.index.header().title, "fixture");
    EXPECT_EQ(r.index.header().plot_count, 3);
    EXPECT_EQ(r.index.header().version, 8);
    ASSERT_EQ(r.index.group_count(), 3);
    // Groups count from 1 but the vector of written offsets from 0, hence g - 1.
    for (int g = 1; g <= 3; ++g) EXPECT_EQ(r.index.group(g).offset, offsets[static_cast<size_t>(g - 1)]);
    EXPECT_EQ(r.index.group(2).nodes, 77);
    EXPECT_EQ(r.index.group(2).stage, 4);
    EXPECT_EQ(r.index.group(3).step, 3);
    EXPECT_DOUBLE_EQ(r.index.group(3).time, 1.5);
    EXPECT_EQ(r.index.group(2).plots, (std::vector<int>{1, 3}));
    EXPECT_EQ(r.index.groups_of(2), (std::vector<int>{1, 3}));
    EXPECT_EQ(r.index.groups_of(3), (std::vector<int>{1, 2, 3}));
    // Plot 9 is beyond the header's count of 3. Asking for it gives an empty list, not an error.
    EXPECT_TRUE(r.index.groups_of(9).empty());
    // Neither timed nor staged: the group's ordinal is its label.
    EXPECT_EQ(r.index.selector_line(2), "(2)2");
  }
}

// Everything the index holds for a file, one line per group and per plot number.
std::string index_text(const PlotFileIndex& index) {
  std::string text;
  for (int g = 1; g <= index.group_count(); ++g) {
    const PlotGroupEntry& e = index.group(g);
    char line[160];
    // With %.17g two different doubles never print alike, so equal texts mean equal times and rms
    // values. snprintf cuts a line that would exceed the 160 bytes.
    std::snprintf(line, sizeof line, "%lld %d %d %d %d %d %.17g %.17g [%s]", static_cast<long long>(e.offset),
                  e.nodes, e.cells, e.step, e.stage, e.grid, e.rms, e.time, e.label.c_str());
    text += line;
    for (int p : e.plots) text += " " + std::to_string(p);
    text += "\n";
  }
  // The lookup from plot to groups is printed as well, so a difference there shows up even when
  // the group lines agree.
  for (int p = 1; p <= index.header().plot_count; ++p) {
    text += "plot " + std::to_string(p) + ":";
    for (int g : index.groups_of(p)) text += " " + std::to_string(g);
    text += "\n";
  }
  return text;
}

TEST(PlotFileIndex, SameIndexAtEveryBufferSize) {
  // Records and op headers fall across the stream's buffer ends at the small sizes: the index
  // and the faults must not depend on where.
  TempDir dir;
  const std::vector<int> all_sizes = {1, 2, 3, 5, 7, 8, 13, 20, 31, 40, 41, 64, 257, 4096};
  // The file with a long polyline is a quarter megabyte: it is read at fewer sizes.
  const std::vector<int> long_sizes = {7, 41, 257, 4096};
  for (int variant = 0; variant < 4; ++variant) {
    // The two low bits of the variant choose the file: 0 is native, 1 swapped, 2 native with the
    // long polyline, 3 swapped with the long polyline.
    const bool swapped = variant % 2 == 1, extended = variant >= 2;
    SCOPED_TRACE(std::string(swapped ? "swapped" : "native") + (extended ? ", extended count" : ""));
    const std::vector<int>& sizes = extended ? long_sizes : all_sizes;
    FixtureFile f = fixture_of(4, [](int g) { return g == 3 ? std::vector<int>{2} : std::vector<int>{1, 2, 3}; });
    f.swapped = swapped;
    f.time_dependent = true;
    // The plots get uneven record lengths (nine lines, a 37-character caption, an empty one), so
    // that the buffer ends fall at different places within the records.
    f.groups[0].plots[1].lines = 9;
    f.groups[1].plots[0].caption = std::string(37, 'c');
    if (extended) f.groups[1].plots[2].poly = 40000;
    f.groups[3].plots[1].caption = "";
    const std::string path = dir.file("b.pg8");
    write_plot_fixture(path, f);
    // The default buffer of 1 << 20 bytes holds even the quarter-megabyte file in one piece. This
    // read is therefore the reference for the small buffers.
    const Indexed whole = index_file(path);
    ASSERT_EQ(whole.error, "");
    ASSERT_EQ(whole.index.group_count(), 4);
    const std::string expected = index_text(whole.index);
    for (int size : sizes) {
      const Indexed r = index_file(path, 8, nullptr, size);
      EXPECT_EQ(r.error, "") << size;
      EXPECT_EQ(index_text(r.index), expected) << size;
    }
    // A fault found at every size, and the groups before it kept.
    struct Fault {
      const char* name;
      void (*damage)(FixtureFile&);
      // A part of the expected message; empty means that nothing may be raised. The groups field
      // is the number of groups still indexed, so damage in the third group (groups[2]) leaves 2.
      std::string error;
      int groups;
    };
    const Fault faults[] = {
        {"plot number beyond the header", [](FixtureFile& d) { d.groups[2].plots[0].plot = 4; }, "CORRUPTED PLOTFILE", 2},
        {"cut inside the second group's last plot", [](FixtureFile& d) { d.cut_at = -2; }, "Bad Drawlist", 1},
        {"bad closing word", [](FixtureFile& d) { d.groups[2].closing = 1; }, "", 2},
    };
    for (const Fault& fault : faults) {
      // Each fault works on a copy, so damage from one case does not carry over into the next.
      FixtureFile d = f;
      fault.damage(d);
      // The value -2 only marks that a cut is wanted. Its place depends on the group offsets,
      // which are known after a first, uncut write.
      if (d.cut_at == -2) {
        d.cut_at = -1;
        // Inside the polyline's points, or the last list of the plot.
        d.cut_at = write_plot_fixture(path, d)[2] - (extended ? 1000 : 10);
      }
      write_plot_fixture(path, d);
      for (int size : sizes) {
        const Indexed r = index_file(path, 8, nullptr, size);
        // The empty case needs an equality check of its own: find("") succeeds in any string, so
        // the substring check would pass whatever error was raised.
        if (fault.error.empty())
          EXPECT_EQ(r.error, "") << fault.name << " " << size;
        else
          EXPECT_NE(r.error.find(fault.error), std::string::npos) << fault.name << " " << size << ": " << r.error;
        EXPECT_EQ(r.index.group_count(), fault.groups) << fault.name << " " << size;
      }
    }
  }
}

TEST(PlotFileIndex, LabelsFollowTheHeader) {
  TempDir dir;
  struct Case {
    bool timed;
    int stages;
    std::string line;
  };
  BString time;
  // The expected time text comes from the number writer itself instead of being spelled out, so
  // the cases test how the label is put together and not how a number is formatted. Group 2 of the
  // fixture has the time 1.0.
  time.set_real(1.0);
  const std::vector<Case> cases = {
      {false, 0, "(2)2"},
      {false, 3, "(2)Stage 5"},
      {true, 0, std::string("(2)") + time.c_str()},
      {true, 3, std::string("(2)5: ") + time.c_str()},
  };
  for (const Case& c : cases) {
    FixtureFile f = fixture_of(2, [](int) { return std::vector<int>{1}; });
    f.time_dependent = c.timed;
    f.stages = c.stages;
    // The stage is 5 in all four cases, yet it appears only where the header has stages. With
    // neither time nor stages the label falls back to the ordinal 2.
    f.groups[1].stage = 5;
    write_plot_fixture(dir.file("l.pg8"), f);
    Indexed r = index_file(dir.file("l.pg8"));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.index.selector_line(2), c.line) << c.timed << " " << c.stages;
  }
  // A long label is cut to 29 characters.
  FixtureFile f = fixture_of(1, [](int) { return std::vector<int>{1}; });
  f.time_dependent = true;
  // One third has no short decimal form, which makes for a long time text. The limit is checked on
  // the whole selector line, including its "(1)".
  f.groups[0].time = 1.0 / 3.0;
  write_plot_fixture(dir.file("l.pg8"), f);
  Indexed r = index_file(dir.file("l.pg8"));
  EXPECT_LE(r.index.selector_line(1).size(), 29u);
}

TEST(PlotFileIndex, HeaderFaults) {
  TempDir dir;
  // A single byte is too short for a header and is reported like an empty file.
  TempDir::write_file(dir.file("one.pg8"), "x");
  EXPECT_EQ(index_file(dir.file("one.pg8")).error, "Empty View File.");
  FixtureFile f = fixture_of(1, [](int) { return std::vector<int>{1}; });
  // The same file is read twice. As .pg8 its tag 7 contradicts the extension; as .pg7 the two
  // agree, and only then is the version itself refused as old.
  f.identity = "Varnoke 7.00";
  write_plot_fixture(dir.file("old.pg8"), f);
  EXPECT_EQ(index_file(dir.file("old.pg8"), 8).error, "Internal version tag (7) does not match file extension (8).");
  EXPECT_EQ(index_file(dir.file("old.pg8"), 7).error, PlotFileIndex::old_version);
  // The digit is found whatever the case of the letters, and 0 stands for an extension without
  // one.
  EXPECT_EQ(PlotFileIndex::extension_digit(".pg8"), 8);
  EXPECT_EQ(PlotFileIndex::extension_digit(".PG7"), 7);
  EXPECT_EQ(PlotFileIndex::extension_digit(".pg"), 0);
}

TEST(PlotFileIndex, DamagedGroups) {
  TempDir dir;
  struct Case {
    const char* name;
    void (*damage)(FixtureFile&);
    std::string error;
    // The damage is in the second of three groups, so 1 is the usual count: the third group is
    // intact but is not reached.
    int groups;
  };
  const std::vector<Case> cases = {
      {"more plots than the header", [](FixtureFile& f) { f.groups[1].claimed = 4; }, "CORRUPTED PLOTFILE", 1},
      {"plot number beyond the header", [](FixtureFile& f) { f.groups[1].plots[0].plot = 5; }, "CORRUPTED PLOTFILE", 1},
      {"plot number 0", [](FixtureFile& f) { f.groups[1].plots[0].plot = 0; }, "CORRUPTED PLOTFILE", 1},
      // A bad closing word ends the index at that group.
      {"bad closing word", [](FixtureFile& f) { f.groups[1].closing = 9; }, "", 1},
      {"a list cut short", [](FixtureFile& f) { f.cut_at = -2; }, "Bad Drawlist", 1},
      {"no groups", [](FixtureFile& f) { f.groups.clear(); }, "", 0},
  };
  for (const Case& c : cases) {
    FixtureFile f = fixture_of(3, [](int) { return std::vector<int>{1, 2}; });
    c.damage(f);
    // As the offsets are needed first, the file is written uncut, then again with the cut 60 bytes
    // past the start of the second group.
    if (f.cut_at == -2) {
      // Cut inside the second group's first plot record.
      f.cut_at = -1;
      f.cut_at = write_plot_fixture(dir.file("d.pg8"), f)[1] + 60;
    }
    write_plot_fixture(dir.file("d.pg8"), f);
    Indexed r = index_file(dir.file("d.pg8"));
    // The internal error's text, as the program's error raiser words it.
    if (c.error.empty())
      EXPECT_EQ(r.error, "") << c.name;
    else
      EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    EXPECT_EQ(r.index.group_count(), c.groups) << c.name;
  }
}

TEST(PlotFileIndex, StopWordEndsThePass) {
  TempDir dir;
  write_plot_fixture(dir.file("s.pg8"), fixture_of(5, [](int) { return std::vector<int>{1}; }));
  // With a nonzero word the pass ends before the first group is stored. The same word set back to
  // 0 lets all five through, so the pass reads it through the pointer.
  volatile int stop = 4;
  EXPECT_EQ(index_file(dir.file("s.pg8"), 8, &stop).index.group_count(), 0);
  stop = 0;
  EXPECT_EQ(index_file(dir.file("s.pg8"), 8, &stop).index.group_count(), 5);
}

TEST(ViewStep, NavigationTable) {
  TempDir dir;
  // Plot 3 only in groups 2, 5 and 6 of 8.
  write_plot_fixture(dir.file("n.pg8"), fixture_of(8, [](int g) {
                       return g == 2 || g == 5 || g == 6 ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2};
                     }));
  Indexed r = index_file(dir.file("n.pg8"));
  ASSERT_EQ(r.error, "");
  // An enlarged plot number above 0 limits first, back, next and last to the groups holding that
  // plot: with plot 3, next from group 2 goes to 5, and from 6 it stays at 6 with changed false.
  // Values 0 and -1 step through all groups. A selected group is shown even if it lacks the plot,
  // as group 4 does; implode is then set.
  struct Case {
    int mode, current, enlarged, chosen;
    int group;
    bool changed, implode;
  };
  const std::vector<Case> cases = {
      {ViewStep::first, 0, 0, 0, 1, true, false},   {ViewStep::back, 1, 0, 0, 1, false, false},
      {ViewStep::back, 4, 0, 0, 3, true, false},    {ViewStep::next, 8, 0, 0, 8, false, false},
      {ViewStep::next, 4, 0, 0, 5, true, false},    {ViewStep::last, 1, 0, 0, 8, true, false},
      {ViewStep::select, 1, 0, 7, 7, true, false},  {ViewStep::first, 0, 3, 0, 2, true, false},
      {ViewStep::next, 2, 3, 0, 5, true, false},    {ViewStep::next, 6, 3, 0, 6, false, false},
      {ViewStep::back, 5, 3, 0, 2, true, false},    {ViewStep::back, 2, 3, 0, 2, false, false},
      {ViewStep::last, 1, 3, 0, 6, true, false},    {ViewStep::select, 2, 3, 4, 4, true, true},
      {ViewStep::select, 2, 3, 5, 5, true, false},  {ViewStep::next, 3, -1, 0, 4, true, false},
  };
  for (const Case& c : cases) {
    const ViewStep s = view_step(r.index, c.mode, c.current, c.enlarged, c.chosen);
    EXPECT_EQ(s.group, c.group) << c.mode << " " << c.current << " " << c.enlarged;
    EXPECT_EQ(s.changed, c.changed) << c.mode << " " << c.current << " " << c.enlarged;
    EXPECT_EQ(s.implode, c.implode) << c.mode << " " << c.current << " " << c.enlarged;
  }
  // A movie from group 1 over 10 groups: 2 … 10 change, then 10 again without a change.
  write_plot_fixture(dir.file("m.pg8"), fixture_of(10, [](int) { return std::vector<int>{1}; }));
  Indexed m = index_file(dir.file("m.pg8"));
  std::vector<int> shown;
  // The group is stored before the test for the end, so 10 appears twice: once when reached from
  // 9, once when next finds nothing further. The loop ends only on a step without a change.
  for (int c = 1;;) {
    const ViewStep s = view_step(m.index, ViewStep::next, c, 0, 0);
    shown.push_back(s.group);
    if (!s.changed) break;
    c = s.group;
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
}

TEST(ViewStep, FrameDelayText) {
  // Leading blanks and a sign are accepted and reading stops at the first other character, so
  // "12ab" gives 12. Negative or missing numbers give 0. Values are held to 60000, even for twenty
  // nines, which would overflow a 64-bit integer.
  const std::vector<std::pair<std::string, int>> cases = {
      {"250", 250}, {"abc", 0}, {"12ab", 12}, {"", 0}, {" 40", 40}, {"+40", 40}, {"-5", 0}, {"-", 0}, {"60000", 60000},
      {"60001", 60000}, {"99999999999999999999", 60000},
  };
  for (const auto& [text, ms] : cases) EXPECT_EQ(parse_frame_delay(text), ms) << text;
}
