// The console job record: one per job, tying the script path to its job thread. All records
// form one process-wide chain in creation order; the console main loop runs while the chain
// is not empty. Records are made, linked, unlinked and destroyed on the main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "base/BString.h"

class PDEThread;

class PageItem {
public:
  static constexpr const char* prior_link_error = "PageItem link error prior->next != this\n";
  static constexpr const char* next_link_error = "PageItem link error next->prior != this\n";
  static constexpr const char* remove_failed = "Exception in PageItem remove \n";

  // Splits the path into folder, name and extension and appends the record to the chain.
  explicit PageItem(const BString& path);
  // Unlinks the record (when still linked) and deletes its job thread.
  ~PageItem();
  PageItem(const PageItem&) = delete;
  PageItem& operator=(const PageItem&) = delete;

  // Unlinks the record from the chain; null (and the chain unchanged) when a link is broken.
  PageItem* remove();
  // Ends a record: unlinks it and frees it with its job thread. A record whose unlink failed
  // is still reachable through the chain, so it is kept (never freed) and false returned.
  static bool destroy(PageItem* item);

  // The first record of the chain, null when no job is left.
  static PageItem* head();

  int16_t thread_index = 0;
  BString path, folder, name, extension;
  uint64_t kind = 0;
  int32_t mode = 0, state_code = 0;
  BString label;
  std::unique_ptr<PDEThread> job;  // the job's thread, owned by the record
  PageItem* next = nullptr;
  PageItem* prior = nullptr;

private:
  bool linked_ = false;
};
