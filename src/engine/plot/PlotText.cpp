// The header block of text exports and the FORMAT text that lays out one exported line or
// its column headings. Each line is built in memory and written in one call.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/Plot.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {
// A coordinate, distance or time: 12 significant digits right-aligned in 15 columns.
void append_coordinate(BString& line, double x) {
  BString number;
  format_significant(number, 12, false, false, x);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%15s", number.c_str());
  line.append_text(buffer);
}

// What the layout asks of the line being written: the text of an escape that depends on the
// writer (coordinates, distance, time), and of value number n.
struct LineParts {
  std::function<void(BString& line, char escape)> field;
  std::function<void(BString& line, int n)> value;
};

// Walks the FORMAT text; a repeat group runs `count` times. The value callback refuses a
// value number it cannot write. A repeat group (#R .. #E, or #R to the end of the text) is run once per value, #I naming
// the value of the current pass; each pass starts again at the character after #R.
void lay_out(BString& line, const BString& format, int count, const LineParts& parts) {
  const int L = format.length();
  int index = 0;         // the current repeat index, 0 outside a group
  int group_start = -1;  // where the current group's text starts, -1 outside a group
  int i = 0;
  auto value = [&](int n) { parts.value(line, n); };
  while (true) {
    if (i >= L) {
      if (group_start >= 0 && index < count) {
        ++index;
        i = group_start;
        continue;
      }
      break;
    }
    char c = format[i++];
    if (c != '#') {
      line.push(c);
      continue;
    }
    if (i >= L) break;  // a lone "#" at the end writes nothing
    char e = format[i++];
    char E = static_cast<char>(std::toupper(static_cast<unsigned char>(e)));
    if (std::isdigit(static_cast<unsigned char>(e))) {
      int n = e - '0';
      if (i < L && std::isdigit(static_cast<unsigned char>(format[i]))) n = n * 10 + (format[i++] - '0');
      value(n);
      continue;
    }
    switch (E) {
      case 'X': case 'Y': case 'Z': case 'P': case 'Q': case 'D': case 'T':
        parts.field(line, E);
        break;
      case 'R':
        index = 1;
        group_start = i;
        break;
      case 'I':
        value(index);
        break;
      case 'E':
        if (group_start >= 0 && index < count) {
          ++index;
          i = group_start;
        } else {
          group_start = -1;
          index = 0;
        }
        break;
      case 'B': line.push('\t'); break;
      case 'N': line.push('\n'); break;
      case ',': line.push(','); break;
      default:
        value(1);
        line.push(e);
        break;
    }
  }
}

void write_line(FILE* file, const BString& line) {
  std::fwrite(line.c_str(), 1, static_cast<size_t>(line.length()), file);
}
}  // namespace

void Plot::print_point(FILE* file, const DPoint2& P, const DPoint3& S, const DVector& vals,
                       const BString& fmt, double distance, double time, const TextLoc& where,
                       uint8_t exterior) {
  TraceGuard trace(find_thread_record(-1), "Plot::print_point");
  BString line;
  if (exterior) line.append_text("{ exterior: ");
  LineParts parts;
  parts.field = [&](BString& out, char escape) {
    double x = escape == 'X' ? S.x : escape == 'Y' ? S.y : escape == 'Z' ? S.z
             : escape == 'P' ? P.x : escape == 'Q' ? P.y : escape == 'D' ? distance : time;
    append_coordinate(out, x);
  };
  parts.value = [&](BString& out, int n) {
    if (n < 1 || n > vals.length) Parse_Error(where, illegal_argument_index);
    format_significant(value_text, 12, true, true, vals[n]);
    value_text.trim();
    out.append_text(" ");
    out.append(value_text);
  };
  lay_out(line, fmt, vals.length, parts);
  if (exterior) line.append_text(" }");
  line.push('\n');
  write_line(file, line);
}

void Plot::print_prototype(FILE* file, const BString& fmt, const TextLoc& where, uint8_t pairs) {
  TraceGuard trace(find_thread_record(-1), "Plot::print_prototype");
  const int names = expr_names.length();
  const int points = at_coords.length;
  const int repeats = std::max(1, points) * names * (pairs ? 2 : 1);
  const int dimension = problem ? problem->dimension : 2;
  BString line;
  LineParts parts;
  parts.field = [](BString& out, char escape) {
    const char* heading = escape == 'X' || escape == 'P' ? "<X> "
                        : escape == 'Y' || escape == 'Q' ? "<Y> "
                        : escape == 'Z'                  ? "<Z> "
                        : escape == 'D'                  ? "<Dist> "
                                                         : "<Time> ";
    out.append_text(heading);
  };
  parts.value = [&](BString& out, int n) {
    int k = pairs ? (n - 1) / 2 : n - 1;
    int point = names > 0 ? k / names + 1 : 1;
    if (n < 1 || names < 1 || point > std::max(1, points)) Parse_Error(where, illegal_argument_index);
    out.append_text("<");
    out.append(expr_names[k % names + 1]);
    if (points > 0) {
      const DPoint3& at = at_coords[point];
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "(%g", at.x);
      out.append_text(buffer);
      if (dimension >= 2) {
        std::snprintf(buffer, sizeof buffer, ",%g", at.y);
        out.append_text(buffer);
      }
      if (dimension >= 3) {
        std::snprintf(buffer, sizeof buffer, ",%g", at.z);
        out.append_text(buffer);
      }
      out.append_text(")");
    }
    out.append_text("> ");
  };
  lay_out(line, fmt, repeats, parts);
  line.push('\n');
  write_line(file, line);
}

void Plot::print_header(FILE* file, uint8_t pairs) {
  if (!file || noheader) return;
  TraceGuard trace(find_thread_record(-1), "Plot::print_header");
  PDEData& P = *problem;
  BString text;
  text.concat("{\n", P.banner.c_str(), "\n", "File: ", P.script_file.c_str(), "\n");
  text.append_text("Title: ");
  text.append(P.title);
  text.append_text("\nOutput: ");
  for (int i = 1; i <= expr_names.length(); ++i) {
    if (i > 1) text.append_text(", ");
    text.append(quote_name(expr_names[i].c_str()));
  }
  text.append_text("\n");
  char buffer[64];
  buffer[0] = '\0';
  if (P.current_mode > 0)
    std::snprintf(buffer, sizeof buffer, " Mode %d\n", P.current_mode);
  else if (P.stage_count > 0)
    std::snprintf(buffer, sizeof buffer, " Stage %d\n", P.stage);
  else if (P.time_dependent)
    std::snprintf(buffer, sizeof buffer, " Time %g\n", P.current_time);
  text.append_text(buffer);
  write_line(file, text);
  if (has_format) print_prototype(file, format, format_position, pairs);
  std::fputs("}\n", file);
}
