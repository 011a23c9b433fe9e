#include "display/cntcfg.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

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
  // Next line cut to 12 columns; false at the end of the file.
  bool next(std::string& line) {
    if (!f_.read_line(line)) return false;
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
};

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
  int nd = 0;
  int ncolours = 0, nvalues = 0;
  std::string line;
  bool star = false;
  // KIND, NDATA, NCOLOR.
  if (r.field(line, star)) {
    kind = cfg_int_token(line, 0);
    if (r.field(line, star)) {
      nd = cfg_int_token(line, 0);
      if (r.field(line, star)) {
        CFGFIL.NFILCOL = cfg_int_token(line, 0);
        // Fill values until a "!" line after at least one value.
        bool colours = false;
        while (!star && r.next(line)) {
          if (line.empty() || line[0] == ' ') continue;
          if (line[0] == '*') {
            star = true;
            break;
          }
          if (line[0] == '!') {
            if (nvalues >= 1) {
              colours = true;
              break;
            }
            continue;
          }
          if (nvalues < MAXFILVAL) values[nvalues] = static_cast<float>(cfg_real(line));
          ++nvalues;
        }
        count = std::min(nvalues, MAXFILVAL);
        if (colours) {
          count = 0;
          while (r.next(line)) {
            if (line.empty() || line[0] == ' ') continue;
            if (line[0] == '!') break;
            if (line[0] == '*') {
              endind = CFG_END_MARKER;
              break;
            }
            if (ncolours < CfgFilBlock::MAXFILL) {
              CFGFIL.IFILR[ncolours] = cfg_int_token(line, 0);
              CFGFIL.IFILG[ncolours] = cfg_int_token(line, 1);
              CFGFIL.IFILB[ncolours] = cfg_int_token(line, 2);
            }
            ++ncolours;
          }
          count = std::min(ncolours, CfgFilBlock::MAXFILL);
        }
      }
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
  const std::string rel = cfg_file_name(name);
  TextFile f;
  if (rel.empty() || f.open(resolve(rel), OpenStatus::Old) != IO_OK) return {};
  int line_no = 0;
  std::string line;
  auto next = [&] {
    if (!f.read_line(line)) return false;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 12) line.resize(12);
    return true;
  };
  const auto refused = [&](const std::string& what, int at) {
    return "COLOUR FILE " + name + " (" + rel + ") REFUSED: " + what + " (LINE " + std::to_string(at) + ")";
  };
  // The next field line; 0 at the end of the file, -1 at "*".
  auto field = [&] {
    while (next()) {
      if (line.empty() || line[0] == '!' || line[0] == ' ') continue;
      return line[0] == '*' ? -1 : 1;
    }
    return 0;
  };
  int got = field();
  if (got == 0) return refused("THE FILE HOLDS NO KIND, COUNTS, VALUES OR COLOURS - IT IS EMPTY", std::max(line_no, 1));
  if (got < 0) return {};
  long kind = 0;
  if (!strict_count(line, kind) || kind < 1 || kind > 3)
    return refused("KIND \"" + std::string(trim(line)) + "\" IS NOT 1, 2 OR 3", line_no);
  long counts[2] = {0, 0};
  int count_lines[2] = {0, 0};
  const char* count_names[2] = {"THE COUNT OF FILL VALUES", "THE COUNT OF COLOURS"};
  for (int k = 0; k < 2; ++k) {
    got = field();
    if (got == 0) return refused(std::string(count_names[k]) + " IS MISSING", line_no);
    if (got < 0) return {};
    count_lines[k] = line_no;
    if (!strict_count(line, counts[k]))
      return refused(std::string(count_names[k]) + " \"" + std::string(trim(line)) + "\" IS NOT A WHOLE NUMBER", line_no);
    if (counts[k] < 1 || counts[k] > MAXFILVAL)
      return refused(std::string(count_names[k]) + " IS " + std::to_string(counts[k]) + " - IT MUST BE 1 TO " +
                         std::to_string(MAXFILVAL),
                     line_no);
  }
  // The fill values, rising, until a "!" line after the first one.
  int nvalues = 0;
  double last = 0.0;
  bool colours = false, star = false;
  while (next()) {
    if (line.empty() || line[0] == ' ') continue;
    if (line[0] == '*') {
      star = true;
      break;
    }
    if (line[0] == '!') {
      if (nvalues >= 1) {
        colours = true;
        break;
      }
      continue;
    }
    double v = 0.0;
    if (!strict_real(line, v)) return refused("FILL VALUE \"" + std::string(trim(line)) + "\" IS NOT A NUMBER", line_no);
    if (nvalues > 0 && v <= last)
      return refused("FILL VALUE " + std::string(trim(line)) + " DOES NOT RISE ABOVE THE ONE BEFORE IT - WRITE THE "
                     "VALUES FROM THE LOWEST TO THE HIGHEST",
                     line_no);
    last = v;
    ++nvalues;
  }
  const long ndata = counts[0];
  if (kind == 3 && nvalues < ndata)
    return refused("ONLY " + std::to_string(nvalues) + " FILL VALUES FOR THE COUNT " + std::to_string(ndata), count_lines[0]);
  int ncolours = 0;
  if (colours) {
    while (next()) {
      if (line.empty() || line[0] == ' ') continue;
      if (line[0] == '!' || line[0] == '*') break;
      if (!colour_line(line))
        return refused("COLOUR \"" + std::string(trim(line)) + "\" IS NOT THREE WHOLE NUMBERS 0 TO 255 (RED GREEN BLUE)",
                       line_no);
      ++ncolours;
    }
  }
  // The fill takes as many colours as the count of values: one a value.
  if (!star || colours)
    if (ncolours < ndata)
      return refused(std::to_string(ncolours) + " COLOUR LINES FOR " + std::to_string(ndata) +
                         " FILL VALUES - WRITE ONE COLOUR (RED GREEN BLUE) A VALUE",
                     line_no);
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
