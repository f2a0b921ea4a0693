// Tests of the console job records and their chain.
#include "PageItem.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

TEST(PageItemTest, RecordsSplitTheirPathAndChainInCreationOrder) {
  ASSERT_EQ(PageItem::head(), nullptr);
  auto* a = new PageItem(BString("/work/jobs/plate.pde"));
  auto* b = new PageItem(BString("beam.pde"));
  auto* c = new PageItem(BString("/x/frame"));
  EXPECT_STREQ(a->folder.c_str(), "/work/jobs/");
  EXPECT_STREQ(a->name.c_str(), "plate");
  EXPECT_STREQ(a->extension.c_str(), ".pde");
  EXPECT_STREQ(a->path.c_str(), "/work/jobs/plate.pde");
  EXPECT_STREQ(c->extension.c_str(), "");
  EXPECT_EQ(PageItem::head(), a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->prior, a);
  EXPECT_EQ(b->next, c);
  // Removing the middle, then the head, then the last leaves the chain empty.
  EXPECT_TRUE(PageItem::destroy(b));
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prior, a);
  EXPECT_TRUE(PageItem::destroy(a));
  EXPECT_EQ(PageItem::head(), c);
  EXPECT_EQ(c->prior, nullptr);
  EXPECT_TRUE(PageItem::destroy(c));
  EXPECT_EQ(PageItem::head(), nullptr);
}

TEST(PageItemTest, ABrokenLinkIsLoggedAndTheRecordIsNeverFreed) {
  auto* a = new PageItem(BString("a.pde"));
  auto* b = new PageItem(BString("b.pde"));
  auto* c = new PageItem(BString("c.pde"));
  PageItem* stranger = c;
  a->next = stranger;  // a no longer points at b
  {
    LogCapture log;
    EXPECT_EQ(b->remove(), nullptr);
    EXPECT_NE(log.text().find("Exception in PageItem remove \n"), std::string::npos);
    EXPECT_FALSE(PageItem::destroy(b));  // kept: it is still reachable
  }
  // The chain is unchanged by the failed unlinks.
  EXPECT_EQ(b->prior, a);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->prior, b);
  a->next = b;  // repaired, every record goes
  EXPECT_TRUE(PageItem::destroy(c));
  EXPECT_TRUE(PageItem::destroy(b));
  EXPECT_TRUE(PageItem::destroy(a));
  EXPECT_EQ(PageItem::head(), nullptr);
}
