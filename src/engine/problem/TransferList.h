// The problem's transfer records, one per TRANSFER, TRANSFERMESH or RESTART statement in
// script order (plus the auto-read initial mesh). The 1-based position is the transfer
// number by which `xferval` leaves name a record.
#pragma once

#include <memory>
#include <vector>

class PDEData;
class Transfer;

class TransferList {
public:
  TransferList();
  ~TransferList();
  TransferList(const TransferList&) = delete;
  TransferList& operator=(const TransferList&) = delete;

  // A new empty record appended to the list; its number is the new count.
  Transfer* add(PDEData* problem);
  int count() const { return static_cast<int>(items_.size()); }
  // Record i (1-based); null outside 1..count.
  Transfer* at(int i) const;
  // Deletes every record.
  void release();

private:
  std::vector<std::unique_ptr<Transfer>> items_;
};
