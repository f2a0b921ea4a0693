// Saved histories: the key packing, the round trip through the save record, the nothing-to-do
// case and the refusal of a restore into changed history items.
#include <gtest/gtest.h>

#include "plot/HistoryPlot.h"
#include "plot/HistorySave.h"
#include "plot/Plot.h"
#include "plot/PlotKinds.h"
#include "plot/PlotList.h"
#include "support/Raised.h"

namespace {

// A history with `groups` groups of `items` items; value (g, k) holds g*10+k and 100+g*10+k.
HistoryPlot* history(int groups, int items, int sequence) {
  // Groups, items and values all count from 1. Item 3 of group 2 holds 23 and 123, so a value
  // tells where it came from. Each item has two values to match the two abscissas.
  auto* h = new HistoryPlot(10, nullptr);
  h->history_values.Resize(groups, groups);
  for (int g = 1; g <= groups; ++g) {
    h->history_values[g].Resize(items, items);
    for (int k = 1; k <= items; ++k) {
      h->history_values[g][k].push(g * 10 + k);
      h->history_values[g][k].push(100 + g * 10 + k);
    }
  }
  h->abscissa_values.push(1.0);
  h->abscissa_values.push(2.0);
  h->sequence = sequence;
  return h;
}

TEST(PlotHistories, TwoGroupsOfThreeItemsSaveSixKeyedVectors) {
  PlotList list;
  // The contour plot moves the history to list position 2. The keys still start at 1 * 65536,
  // which shows that their high part is the position within stage_histories and not the plot's
  // index.
  Plot::push(list, new ContourPlot(6, nullptr));
  Plot::push(list, history(2, 3, 7));
  LVector stage_histories;
  stage_histories.push(2);
  HistorySave save;
  Plot::save_histories(list, save, stage_histories);
  const int base = 1 * 65536;
  // Below the high part a key is group * 256 + item: 257 is group 1, item 1, and 515 = 2 * 256 + 3
  // is group 2, item 3.
  const int expected[] = {base + 257, base + 258, base + 259, base + 513, base + 514, base + 515};
  ASSERT_EQ(save.keys.length, 6);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(save.keys[j], expected[j - 1]) << j;
  ASSERT_EQ(save.values.length, 6);
  // The sixth vector belongs to group 2, item 3, and its second value is 100 + 2 * 10 + 3 = 123.
  EXPECT_EQ(save.values[6][2], 123.0);
  EXPECT_EQ(save.sequences[1], 7);
  EXPECT_EQ(save.abscissas[1].length, 2);
}

TEST(PlotHistories, RestorePutsValuesAbscissasAndSequencesBack) {
  HistorySave save;
  LVector stage_histories;
  stage_histories.push(1);
  stage_histories.push(2);
  {
    // The old list ends with this block, so the restore below has only the save record to draw on.
    PlotList old_list;
    Plot::push(old_list, history(1, 2, 3));
    Plot::push(old_list, history(2, 1, 9));
    Plot::save_histories(old_list, save, stage_histories);
  }
  PlotList fresh;
  // The new histories are empty, so the restore has to rebuild their shape too: one group of two
  // items for the first, two groups of one item for the second.
  Plot::push(fresh, new HistoryPlot(10, nullptr));
  Plot::push(fresh, new HistoryPlot(10, nullptr));
  Plot::restore_histories(fresh, save, stage_histories);
  auto* a = static_cast<HistoryPlot*>(fresh[1]);
  auto* b = static_cast<HistoryPlot*>(fresh[2]);
  EXPECT_EQ(a->sequence, 3);
  EXPECT_EQ(b->sequence, 9);
  ASSERT_EQ(a->history_values.length, 1);
  ASSERT_EQ(a->history_values[1].length, 2);
  EXPECT_EQ(a->history_values[1][2][1], 12.0);
  EXPECT_EQ(a->history_values[1][2][2], 112.0);
  ASSERT_EQ(b->history_values.length, 2);
  EXPECT_EQ(b->history_values[2][1][2], 121.0);
  ASSERT_EQ(b->abscissa_values.length, 2);
  EXPECT_EQ(b->abscissa_values[2], 2.0);
}

TEST(PlotHistories, WithoutStageHistoriesNothingHappens) {
  PlotList list;
  Plot::push(list, history(1, 1, 4));
  // An empty list of stage histories makes both calls do nothing, although the plot list does
  // contain a history. The record stays empty and the fresh sequence stays 0.
  LVector none;
  HistorySave save;
  Plot::save_histories(list, save, none);
  EXPECT_EQ(save.keys.length, 0);
  EXPECT_EQ(save.sequences.length, 0);
  PlotList fresh;
  Plot::push(fresh, new HistoryPlot(10, nullptr));
  Plot::restore_histories(fresh, save, none);
  EXPECT_EQ(fresh[1]->sequence, 0);
}

TEST(PlotHistories, ARestoreIntoChangedHistoriesIsRefusedUntouched) {
  HistorySave save;
  LVector stage_histories;
  stage_histories.push(1);
  {
    PlotList old_list;
    Plot::push(old_list, history(1, 1, 5));
    Plot::save_histories(old_list, save, stage_histories);
  }
  const char* const refused = "Error: Inconsistent History Restore\n";
  // The saved history is now a contour plot.
  PlotList changed;
  Plot::push(changed, new ContourPlot(6, nullptr));
  EXPECT_EQ(raised([&] { Plot::restore_histories(changed, save, stage_histories); }), refused);
  // The saved sequence was 5, so a 0 here shows that the refusal came before anything was written.
  EXPECT_EQ(changed[1]->sequence, 0);
  // More stage histories than were saved.
  PlotList longer;
  Plot::push(longer, new HistoryPlot(10, nullptr));
  Plot::push(longer, new HistoryPlot(10, nullptr));
  LVector two;
  two.push(1);
  two.push(2);
  EXPECT_EQ(raised([&] { Plot::restore_histories(longer, save, two); }), refused);
  // The first history alone would match the record. That it is still 0 shows that the whole set is
  // checked before the first value is put back.
  EXPECT_EQ(longer[1]->sequence, 0);
  // A history position whose plot index lies beyond the list.
  PlotList empty;
  EXPECT_EQ(raised([&] { Plot::restore_histories(empty, save, stage_histories); }), refused);
}

}  // namespace
