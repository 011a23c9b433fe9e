#include "display/cntcfg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/cfgfil.h"
#include "common/paths.h"
#include "common/recfile.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/text.h"
#include "display/contour_device.h"
#include "display/ctourlvl.h"

namespace zv {

namespace {

// A plain decimal number (blanks around allowed); anything else gives 0.
double to_real(std::string_view s) {
  const std::string t(trim(s));
  if (t.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return 0;
  return v;
}

long to_int(std::string_view s) {
  const std::string t(trim(s));
  if (t.empty()) return 0;
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (end == t.c_str() || *end != '\0') return 0;
  return v;
}

// One configuration file read line by line as 12 columns.
class CfgReader {
 public:
  // false (and the not-found report) when the file cannot be opened.
  bool open() {
    const std::string rel = cfg_file_name(std::string(rtrim(std::string_view(CFGFIL.CCFGNAM.data(), 10))));
    name_ = rel;
    if (!rel.empty() && f_.open(resolve(rel), OpenStatus::Old) == IO_OK) return true;
    const std::string what =
        "CONTOUR CONFIGURATION FILE " +
        (rel.empty() ? std::string(rtrim(std::string_view(CFGFIL.CCFGNAM.data(), 10))) : rel) + " NOT FOUND";
    logline("ERROR - " + what);
    // The display goes on with the default colours, but it is not the one
    // asked for: the command fails, and the interpreter names the file on
    // the text line once the display is done.
    contour_device().message_box("ERROR - CONTOUR CONFIGURATION FILE NOT FOUND", "Error");
    fail_command(what);
    return false;
  }
  // The file named by CCFGNAM opened without a report; false when it
  // cannot be.
  bool open_quiet() {
    const std::string rel = cfg_file_name(std::string(rtrim(std::string_view(CFGFIL.CCFGNAM.data(), 10))));
    name_ = rel;
    return !rel.empty() && f_.open(resolve(rel), OpenStatus::Old) == IO_OK;
  }
  const std::string& file_name() const { return name_; }
  // Lines read so far (the number of the last one read).
  int line_no() const { return line_no_; }
  // Next line cut to 12 columns; false at the end of the file.
  bool next(std::string& line) {
    if (!f_.read_line(line)) return false;
    ++line_no_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 12) line.resize(12);
    return true;
  }
  // Next field line: comments skipped; false at the end or at "*".
  bool field(std::string& line, bool& star) {
    star = false;
    while (next(line)) {
      if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
      if (line[0] == '*') {
        star = true;
        return false;
      }
      return true;
    }
    return false;
  }
  void close() { f_.close(); }

 private:
  TextFile f_;
  std::string name_;
  int line_no_ = 0;
};

// A line of a fill file and its number.
struct FillLine {
  std::string text;
  int line_no = 0;
};

// The fields of a fill file in the one order both its reader and its check
// take them: KIND, NDATA and NCOLOR (comment lines skipped), the fill values
// until a "!" line after the first one, then the colours until a "!" or "*"
// line.  A "*" among the first three fields or the values ends the file.
struct FillScan {
  std::vector<FillLine> head;     // KIND, NDATA, NCOLOR as far as present
  bool head_star = false;         // a "*" came before the three were read
  int head_end_line = 0;          // the last line read for them
  std::vector<FillLine> values;   // the value lines
  bool values_star = false;       // a "*" ended the values
  bool colours = false;           // a "!" after a value started the colours
  std::vector<FillLine> colour_lines;
  bool colours_star = false;      // a "*" ended the colours
  int end_line = 0;               // the last line read
};

FillScan scan_fill_file(CfgReader& r) {
  FillScan s;
  std::string line;
  bool star = false;
  while (s.head.size() < 3 && r.field(line, star)) s.head.push_back({line, r.line_no()});
  s.head_star = star;
  s.head_end_line = r.line_no();
  if (s.head.size() == 3) {
    while (r.next(line)) {
      if (line.empty() || line[0] == ' ') continue;
      if (line[0] == '*') {
        s.values_star = true;
        break;
      }
      if (line[0] == '!') {
        if (!s.values.empty()) {
          s.colours = true;
          break;
        }
        continue;
      }
      s.values.push_back({line, r.line_no()});
    }
    if (s.colours) {
      while (r.next(line)) {
        if (line.empty() || line[0] == ' ') continue;
        if (line[0] == '!') break;
        if (line[0] == '*') {
          s.colours_star = true;
          break;
        }
        s.colour_lines.push_back({line, r.line_no()});
      }
    }
  }
  s.end_line = r.line_no();
  return s;
}

}  // namespace

std::string cfg_file_name(const std::string& name) {
  const std::string n(trim(name));
  if (n.empty() || n == "." ) return {};
  for (char c : n)
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) return {};
  if (n.find("..") != std::string::npos) return {};
  const std::string file = n + ".DAT";
  if (file.size() > 20) return {};
  return "USER\\" + file;
}

int cfg_int_token(const std::string& line, int index) {
  std::size_t p = 0;
  for (int k = 0;; ++k) {
    while (p < line.size() && (line[p] == ' ' || line[p] == ',' || line[p] == '\t')) ++p;
    if (p >= line.size()) return 0;
    std::size_t e = p;
    while (e < line.size() && line[e] != ' ' && line[e] != ',' && line[e] != '\t') ++e;
    if (k == index) {
      std::string_view tok(line.data() + p, std::min<std::size_t>(e - p, 3));
      return static_cast<int>(to_int(tok));
    }
    p = e;
  }
}

double cfg_real(const std::string& line, int mantissa_len) {
  const std::size_t e = line.find_first_of("Ee");
  if (e == std::string::npos) return to_real(line);
  const std::string_view all(line);
  const std::string_view mant = all.substr(0, std::min<std::size_t>(e, static_cast<std::size_t>(mantissa_len)));
  const std::string_view ex = all.substr(e + 1, 5);
  const double m = to_real(mant);
  const long x = to_int(ex);
  if (x > 38 || x < -45) return x > 0 ? (m == 0 ? 0 : std::copysign(HUGE_VALF, m)) : 0.0;
  return m * std::pow(10.0, static_cast<double>(x));
}

void GETFILLDATCFG(int& kind, int& count, int& ndata, float* values, int& endind, int& status) {
  ExactTrace trace("GetFillDatCFG start ", "GetFillDatCFG end ");
  status = 0;
  endind = 0;
  count = 0;
  CfgReader r;
  if (!r.open()) {
    status = CFG_NOT_FOUND;
    kind = 1;
    count = 2;
    CFGFIL.NFILCOL = 2;
    ndata = 2;
    return;
  }
  const FillScan scan = scan_fill_file(r);
  int nd = 0;
  const int nvalues = static_cast<int>(scan.values.size());
  const int ncolours = static_cast<int>(scan.colour_lines.size());
  if (scan.head.size() >= 1) kind = cfg_int_token(scan.head[0].text, 0);
  if (scan.head.size() >= 2) nd = cfg_int_token(scan.head[1].text, 0);
  if (scan.head.size() >= 3) {
    CFGFIL.NFILCOL = cfg_int_token(scan.head[2].text, 0);
    for (int k = 0; k < std::min(nvalues, MAXFILVAL); ++k)
      values[k] = static_cast<float>(cfg_real(scan.values[static_cast<std::size_t>(k)].text));
    count = std::min(nvalues, MAXFILVAL);
    if (scan.colours) {
      for (int k = 0; k < std::min(ncolours, CfgFilBlock::MAXFILL); ++k) {
        const std::string& c = scan.colour_lines[static_cast<std::size_t>(k)].text;
        CFGFIL.IFILR[k] = cfg_int_token(c, 0);
        CFGFIL.IFILG[k] = cfg_int_token(c, 1);
        CFGFIL.IFILB[k] = cfg_int_token(c, 2);
      }
      count = std::min(ncolours, CfgFilBlock::MAXFILL);
      if (scan.colours_star) endind = CFG_END_MARKER;
    }
  }
  r.close();
  logline("GetFillDatCFG: NUMBER OF DATA ENTRIES = " + std::to_string(std::min(nvalues, MAXFILVAL)));
  logline("GetFillDatCFG: NUMBER OF COLOR ENTRIES = " + std::to_string(std::min(ncolours, CfgFilBlock::MAXFILL)));
  ndata = nd;
}

namespace {

// A whole-line number of a fill file, as the reader takes it (an exponent
// written with "E" too); false when the text is not a number.
bool strict_real(std::string_view text, double& v) {
  const std::string t(trim(text));
  if (t.empty()) return false;
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return end != t.c_str() && *end == '\0' && std::isfinite(v);
}

bool strict_count(std::string_view text, long& v) {
  const std::string t(trim(text));
  if (t.empty() || t.find(' ') != std::string::npos) return false;
  char* end = nullptr;
  v = std::strtol(t.c_str(), &end, 10);
  return end != t.c_str() && *end == '\0';
}

// Three colour components 0 to 255, blank- or comma-separated.
bool colour_line(const std::string& line) {
  int n = 0;
  std::size_t p = 0;
  while (true) {
    while (p < line.size() && (line[p] == ' ' || line[p] == ',' || line[p] == '\t')) ++p;
    if (p >= line.size()) break;
    std::size_t e = p;
    while (e < line.size() && line[e] != ' ' && line[e] != ',' && line[e] != '\t') ++e;
    long v = 0;
    if (!strict_count(std::string_view(line).substr(p, e - p), v) || v < 0 || v > 255) return false;
    ++n;
    p = e;
  }
  return n == 3;
}

}  // namespace

std::string fill_file_fault() {
  const std::string name(trim(std::string_view(CFGFIL.CCFGNAM.data(), 10)));
  CfgReader r;
  if (!r.open_quiet()) return {};
  const std::string rel = r.file_name();
  const FillScan scan = scan_fill_file(r);
  r.close();
  const auto refused = [&](const std::string& what, int at) {
    return "COLOUR FILE " + name + " (" + rel + ") REFUSED: " + what + " (LINE " + std::to_string(at) + ")";
  };
  const auto text = [](const FillLine& l) { return std::string(trim(l.text)); };
  if (scan.head.empty()) {
    if (scan.head_star) return {};
    return refused("THE FILE HOLDS NO KIND, COUNTS, VALUES OR COLOURS - IT IS EMPTY", std::max(scan.head_end_line, 1));
  }
  long kind = 0;
  if (!strict_count(scan.head[0].text, kind) || kind < 1 || kind > 3)
    return refused("KIND \"" + text(scan.head[0]) + "\" IS NOT 1, 2 OR 3", scan.head[0].line_no);
  long counts[2] = {0, 0};
  const char* count_names[2] = {"THE COUNT OF FILL VALUES", "THE COUNT OF COLOURS"};
  for (std::size_t k = 0; k < 2; ++k) {
    if (scan.head.size() < k + 2) {
      if (scan.head_star) return {};
      return refused(std::string(count_names[k]) + " IS MISSING", scan.head_end_line);
    }
    const FillLine& l = scan.head[k + 1];
    if (!strict_count(l.text, counts[k]))
      return refused(std::string(count_names[k]) + " \"" + text(l) + "\" IS NOT A WHOLE NUMBER", l.line_no);
    if (counts[k] < 1 || counts[k] > MAXFILVAL)
      return refused(std::string(count_names[k]) + " IS " + std::to_string(counts[k]) + " - IT MUST BE 1 TO " +
                         std::to_string(MAXFILVAL),
                     l.line_no);
  }
  // The fill values rise.
  double last = 0.0;
  for (std::size_t k = 0; k < scan.values.size(); ++k) {
    const FillLine& l = scan.values[k];
    double v = 0.0;
    if (!strict_real(l.text, v)) return refused("FILL VALUE \"" + text(l) + "\" IS NOT A NUMBER", l.line_no);
    if (k > 0 && v <= last)
      return refused("FILL VALUE " + text(l) + " DOES NOT RISE ABOVE THE ONE BEFORE IT - WRITE THE "
                     "VALUES FROM THE LOWEST TO THE HIGHEST",
                     l.line_no);
    last = v;
  }
  const long ndata = counts[0];
  const long nvalues = static_cast<long>(scan.values.size());
  if (kind == 3 && nvalues < ndata)
    return refused("ONLY " + std::to_string(nvalues) + " FILL VALUES FOR THE COUNT " + std::to_string(ndata),
                   scan.head[1].line_no);
  for (const FillLine& l : scan.colour_lines)
    if (!colour_line(l.text))
      return refused("COLOUR \"" + text(l) + "\" IS NOT THREE WHOLE NUMBERS 0 TO 255 (RED GREEN BLUE)", l.line_no);
  // The fill takes as many colours as the count of values: one a value.
  const long ncolours = static_cast<long>(scan.colour_lines.size());
  if (!scan.values_star || scan.colours)
    if (ncolours < ndata)
      return refused(std::to_string(ncolours) + " COLOUR LINES FOR " + std::to_string(ndata) +
                         " FILL VALUES - WRITE ONE COLOUR (RED GREEN BLUE) A VALUE",
                     scan.end_line);
  return {};
}

void GETPATDATCFG(float& vlo, float& vhi, int& status) {
  ExactTrace trace("GetPatDatCFG start ", "GetPatDatCFG end ");
  status = 0;
  CfgReader r;
  if (!r.open()) {
    status = CFG_NOT_FOUND;
    return;
  }
  std::string line;
  bool star = false;
  if (r.field(line, star)) {
    vlo = static_cast<float>(cfg_real(line));
    if (r.field(line, star)) {
      vhi = static_cast<float>(cfg_real(line));
      if (r.field(line, star)) CFGFIL.IFILPAT = cfg_int_token(line, 0);
    }
  }
  r.close();
}

void GETGRADDATCFG(float& vlo, float& vhi, int& lr, int& lg, int& lb, int& hr, int& hg, int& hb,
                   int& status) {
  ExactTrace trace("GetGradDatCFG start ", "GetGradDatCFG end ");
  status = 0;
  CfgReader r;
  if (!r.open()) {
    status = CFG_NOT_FOUND;
    return;
  }
  std::string line;
  bool star = false;
  if (r.field(line, star)) {
    vlo = static_cast<float>(cfg_real(line, 20));
    if (r.field(line, star)) {
      vhi = static_cast<float>(cfg_real(line, 20));
      if (r.field(line, star)) {
        lr = cfg_int_token(line, 0);
        lg = cfg_int_token(line, 1);
        lb = cfg_int_token(line, 2);
        if (r.field(line, star)) {
          hr = cfg_int_token(line, 0);
          hg = cfg_int_token(line, 1);
          hb = cfg_int_token(line, 2);
        }
      }
    }
  }
  r.close();
}

}  // namespace zv
