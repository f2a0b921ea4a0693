// The sparse matrix of the master matrix: a SparseMatrix whose progress, convergence, poll and
// stop hooks report to the job that owns it, so that a long solve of the job's system can be
// watched and interrupted. Without a job every hook does nothing.
#pragma once

#include "problem/PDEData.h"
#include "sparse/SparseMatrix.h"

class FSparseMatrix : public SparseMatrix {
public:
  using SparseMatrix::SparseMatrix;

  // The address of the job's problem-record pointer, or null (the default): only the master
  // matrix's total matrix is given one. The matrix never owns the job.
  void set_job(PDEData** job) { job_ = job; }
  PDEData** job_handle() const { return job_; }
  // The job's record, null without a handle.
  PDEData* job() const { return job_ ? *job_ : nullptr; }

  // The desktop's gauge and convergence plot of the job's side panel; without a panel (the
  // console) the hooks do nothing and the report handle is 0.
  int progress_start(const char* label, int total) override;
  void progress_update(int handle, int done) override;
  void progress_end(int handle) override;
  void show_convergence(double value) override;
  // The job's poll point (PDEData::tick): a pause waits there, a close or halt raises.
  void tick() override;
  // True when the job's stop request is "stop solver" (107) or "stop now" (108).
  bool stop_requested() override;

private:
  PDEData** job_ = nullptr;
};
