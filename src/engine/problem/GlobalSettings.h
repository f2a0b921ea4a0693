// The process-wide settings some selectors and DEBUG names write: shared by every job of the
// process, so each is an atomic word (two jobs may parse at the same time).
#pragma once

#include <atomic>
#include <cstdint>

class GlobalSettings {
public:
  std::atomic<int32_t> MINTHREAD{0};
  std::atomic<int32_t> RDEBUG{0};
  std::atomic<int32_t> SPLITNEST{2};  // nesting depth of neighbour subdivision in 3D
  std::atomic<double> EXCLUDERANGE{0};
  std::atomic<uint8_t> COORD_SUFFIX{0};
  std::atomic<uint8_t> FALLBACK{0};
  std::atomic<uint8_t> FRONTCOMPRESS{1};  // compress the 2D front between sweeps
  std::atomic<uint8_t> PLOTARCS{0};
  std::atomic<int32_t> default_feature_plot{0};  // what FEATUREPLOT = ON restores
  std::atomic<int32_t> default_iterative_method{0};
  // DEBUG names with a process-wide effect.
  std::atomic<uint8_t> TIMING{0};      // "Timing:" log lines
  std::atomic<uint8_t> PARSER{0};      // the parser's own trace
  std::atomic<uint8_t> PARSERDATA{0};  // cleared by every new parse-state record
  std::atomic<uint8_t> thread_report{0};
  std::atomic<uint8_t> thread_report_detail{0};
};

// The one record of the process.
GlobalSettings& global_settings();
