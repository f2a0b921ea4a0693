// Exception construction, category table, report texts and the raisers.
#include "base/RTException.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "base/TraceGuard.h"

TEST(RTException, GeneralConstructorCopiesMessageAndLogsConstruction) {
  // The capture has to be in place before the exception is built, because the constructor itself
  // writes to the log.
  LogCapture log;
  const char* msg = "something broke";
  RTException e(msg, 1);
  EXPECT_EQ(e.category(), 1);
  EXPECT_EQ(e.system_error(), 0);
  EXPECT_STREQ(e.message(), "something broke");
  // EXPECT_NE on two char pointers compares addresses, not texts, so this proves the constructor
  // did not keep the caller's pointer.
  EXPECT_NE(e.message(), msg);  // a private copy
  EXPECT_EQ(e.info(), nullptr);
  ASSERT_NE(e.traceback(), nullptr);
  std::string text = log.text();
  char expected[200];
  // The logged address is that of the caller's text, not of the copy, so the expected line is
  // formatted from msg and not from e.message().
  snprintf(expected, sizeof expected, "Construct RTException (Cat 1) Thread 0 msg=%p something broke\n",
           static_cast<const void*>(msg));
  EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
  EXPECT_NE(text.find("  Trace "), std::string::npos);
}

TEST(RTException, SystemErrorGetsTwoLineMessage) {
  LogCapture log;
  // errno is set after the capture is built, since opening a log may change it, and directly
  // before the constructor that reads it.
  errno = ENOENT;
  RTException e("Open: x.pde", 2);
  EXPECT_EQ(e.system_error(), ENOENT);
  EXPECT_EQ(std::string(e.message()), std::string("Open: x.pde\n") + strerror(ENOENT));
  EXPECT_EQ(log.text().rfind("Construct RTException sys_err 2 Thread 0\n", 0), 0u);
}

// With a category alone, category 2 still takes its message from errno and gets a traceback, while
// category 5 leaves both texts null.
TEST(RTException, BareCategories) {
  LogCapture log;
  errno = EACCES;
  RTException sys(2);
  EXPECT_STREQ(sys.message(), strerror(EACCES));
  EXPECT_NE(sys.traceback(), nullptr);
  RTException five(5);
  EXPECT_EQ(five.message(), nullptr);
  EXPECT_EQ(five.traceback(), nullptr);
  EXPECT_NE(log.text().find("Construct RTException (Cat 5) Thread 0\n"), std::string::npos);
}

// Here the second argument becomes the traceback as it stands. The whole log is compared, so an
// added trace listing would fail the test.
TEST(RTException, RebuiltExceptionCarriesOrigin) {
  LogCapture log;
  RTException e("bad", "somewhere", 1);
  EXPECT_STREQ(e.message(), "bad");
  EXPECT_STREQ(e.traceback(), "somewhere");
  EXPECT_EQ(log.text(), "Construct RTException (1)bad\nFrom somewhere\n");
}

// A null text passed in is stored as "", unlike the bare category constructor, whose message()
// stays null. Code that prints a message has to allow for both.
TEST(RTException, NullTextsAreEmpty) {
  LogCapture log;
  RTException e(nullptr, 1);
  EXPECT_STREQ(e.message(), "");
  EXPECT_STREQ(e.set_info(nullptr), "");
  EXPECT_STREQ(e.set_info("more"), "more");
  EXPECT_STREQ(e.info(), "more");
}

TEST(RTException, CopiesShareTexts) {
  LogCapture log;
  RTException a("shared", 1);
  RTException b = a;
  // These compare addresses: a copy points to the same texts as its source, so the texts must
  // outlive whichever of the two is destroyed first.
  EXPECT_EQ(a.message(), b.message());
  EXPECT_EQ(a.traceback(), b.traceback());
}

// Codes without a row of their own, such as 7 and 0, land on the closing row 12, "no_more". The
// stop codes tested from 100 up sit at code - 97: 100 in row 3, 101 in row 4, 108 in row 11.
TEST(RTException, CategoryTable) {
  struct Case {
    int code;
    int row;
    const char* name;
  } cases[] = {{1, 0, ""},          {2, 1, "sys_err"},       {255, 2, "stop_quit"},
               {100, 3, "stop_parse"}, {101, 4, "stop_close"}, {108, 11, "stop_now"},
               {7, 12, "no_more"},     {0, 12, "no_more"}};
  for (const Case& c : cases) {
    EXPECT_EQ(category_index(c.code), c.row) << c.code;
    EXPECT_STREQ(category_name(c.code), c.name) << c.code;
  }
}

TEST(RTException, ReportWritesCatcherLineMessageAndTraceback) {
  struct Case {
    int category;
    const char* name;
  } cases[] = {{101, "stop_close"}, {1, ""}, {7, "no_more"}};
  for (const Case& c : cases) {
    LogCapture log;
    RTException e("msg", "tb", c.category);
    FILE* out = tmpfile();
    e.report(out, "Catcher");
    char head[200];
    // The header prints the addresses of the exception's own texts, so it can be built only after
    // e exists. Category 1 has an empty name and gives "RTException (1,".
    snprintf(head, sizeof head, "Catcher Catches RTException %s(%d,%p,%p)\n", c.name, c.category,
             static_cast<const void*>(e.message()), static_cast<const void*>(e.traceback()));
    // C requires a repositioning call between writing and reading the same stream, and reading has
    // to start at the beginning anyway.
    rewind(out);
    char buf[1000] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, out);
    fclose(out);
    EXPECT_EQ(std::string(buf, n), std::string(head) + "errmsg: msg\nTraceback:\ntb\n");
    // In the program log the same header follows a line prefix, so it is searched for after a
    // space instead of at the start.
    EXPECT_NE(log.text().find(std::string(" ") + head), std::string::npos);
  }
}

TEST(RTException, RaisersThrowCategoryOneWithExactTexts) {
  // Lambdas without captures convert to plain function pointers, which lets raisers with different
  // parameters share one table. A null routine is printed as "(null)", whereas a null type name
  // drops the whole " in ..." part.
  struct Case {
    void (*raise)();
    const char* message;
  } cases[] = {
      {[] { index_error(12, 10, "DVector", nullptr); }, "Index Error [12] of 10 in DVector (null)"},
      {[] { index_error(3, 2, "LVector", "get"); }, "Index Error [3] of 2 in LVector (get)"},
      {[] { index_error(3, 2, nullptr, "get"); }, "Index Error [3] of 2"},
      {[] { length_error(4, 5, "DVector::add"); }, "Length Error 4:5 in DVector::add"},
      {[] { trap("bad state"); }, "bad state"},
      {[] { uncle("BAD RANF"); }, "BAD RANF"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    try {
      c.raise();
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const RTException& e) {
      EXPECT_EQ(e.category(), 1);
      EXPECT_STREQ(e.message(), c.message);
    }
  }
}

TEST(RTException, TrapWritesProgramLogAndOwnLogWithChain) {
  LogCapture log(true);
  // The routine must be on the trace stack before trap() runs, because the chain expected below
  // starts with its name.
  TRACE_ROUTINE("RTExceptionTest::trap_chain");
  try {
    trap("oops");
  } catch (const RTException&) {
  }
  std::string text = log.text();
  // Program log line first, then the plain copy in the thread's own log with its chain.
  EXPECT_EQ(text.rfind("TRAP: oops\nTRAP: oops\n<-RTExceptionTest::trap_chain ", 0), 0u) << text;
}

TEST(RTException, UncleLogsThroughLogLine) {
  LogCapture log;
  EXPECT_THROW(uncle("BAD POWER OF 2"), RTException);
  // Unlike the TRAP line, this one carries the thread and time prefix. The time varies, so the
  // start and the tail are checked separately.
  std::string text = log.text();
  EXPECT_EQ(text.rfind("[T 0] ", 0), 0u);
  EXPECT_NE(text.find(" UNCLE: BAD POWER OF 2\n"), std::string::npos);
}

TEST(RTException, StopRequests) {
  LogCapture log;
  struct Case {
    void (*raise)();
    int category;
    const char* message;
  } cases[] = {{throw_stop_close, 101, nullptr},
               {[] { throw_stop_close_text("closing"); }, 101, "closing"},
               {throw_stop_now, 108, nullptr}};
  for (const Case& c : cases) {
    try {
      c.raise();
      ADD_FAILURE();
    } catch (const RTException& e) {
      EXPECT_EQ(e.category(), c.category);
      if (c.message)
        EXPECT_STREQ(e.message(), c.message);
      else
        EXPECT_EQ(e.message(), nullptr);
    }
  }
}
