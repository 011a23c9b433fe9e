// Coded frontal-position bulletins: the word reader, the number reader, the
// kind test and the section readers that fill the front store.
//
// A bulletin is a stream of words.  "VALID MMDDHH" starts a section; in it
// HIGHS and LOWS list centres (pressure, then position; a centre may come
// without its pressure), COLD, WARM, OCFNT, STNRY and TROF start fronts of
// position words, and MDT, STG or WK after a front's positions start
// another front of the same kind.  Positions are LLNNN (whole degrees) in
// a regular bulletin and LLLNNNN (tenths) in a high-resolution one.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "common/recfile.h"
#include "common/runlog.h"
#include "display/fronts.h"

namespace zv {

namespace {

constexpr int kLineLen = 90;   // a bulletin line is read as 90 characters
constexpr int kMaxWords = 64;  // words kept of one line
constexpr int kWordLen = 12;

struct BulletinUnit {
  TextFile file;
  std::vector<std::string> words;
  std::size_t next = 0;
  int status = 0;
};

BulletinUnit& unit() {
  static BulletinUnit u;
  return u;
}

std::string pad12(std::string w) {
  w.resize(kWordLen, ' ');
  return w;
}

std::string_view trimmed(std::string_view w) {
  const auto e = w.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view{} : w.substr(0, e + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool starts_digit(std::string_view w) { return !w.empty() && is_digit(w[0]); }

// The next line of the bulletin as at most 90 characters; false at the end.
bool read_line(std::string& line) {
  BulletinUnit& u = unit();
  if (!u.file.is_open() || !u.file.read_line(line)) return false;
  if (line.size() > kLineLen) line.resize(kLineLen);
  return true;
}

void note_overflow() {
  if (FRNTSTO.overflow) return;
  FRNTSTO.overflow = true;
  logline("FRONT BULLETIN: MORE FRONTS, POINTS OR CENTRES THAN THE STORE HOLDS - THE REST IGNORED");
}

// Reads one section; hires selects the position form.
class SectionReader {
 public:
  explicit SectionReader(bool hires) : hires_(hires) {}

  bool read(int month, int day, int hour) {
    if (!find(month, day, hour)) return false;
    bool result = false;
    std::string w = CWORD();
    if (word_status() < 0) return result;
    for (;;) {
      const std::string_view t = trimmed(w);
      if (t == "VALID") return result;
      if (t == "HIGHS" || t == "LOWS") {  // a bulletin's sections, not a command word
        if (!centres(t == "HIGHS", w, result)) return result;
        continue;
      }
      int kind = -1;
      if (t == "COLD") kind = kCold;
      if (t == "WARM") kind = kWarm;
      if (t == "OCFNT") kind = kOcld;
      if (t == "STNRY") kind = kStnr;
      if (t == "TROF") kind = kTrof;
      if (kind >= 0) {
        if (!fronts(kind, w, result)) return result;
        continue;
      }
      w = CWORD();
      if (word_status() < 0) return result;
    }
  }

 private:
  // Looks for "VALID" followed by the date word MMDDHH of the time.
  bool find(int month, int day, int hour) {
    std::string w = CWORD();
    for (;;) {
      if (word_status() < 0) return false;
      if (trimmed(w) != "VALID") {
        w = CWORD();
        continue;
      }
      w = CWORD();
      if (word_status() < 0) return false;
      if (trimmed(w) == "VALID") continue;  // look at this one again
      if (IFTOK(w, 2) == month && IFTOK(std::string_view(w).substr(2), 2) == day &&
          IFTOK(std::string_view(w).substr(4), 2) == hour && starts_digit(w))
        return true;
      w = CWORD();
    }
  }

  void position(std::string_view w, float& lat, float& lon) const {
    if (hires_) {
      lat = static_cast<float>(IFTOK(w, 3)) / 10.0f;
      lon = static_cast<float>(IFTOK(w.substr(3), 9)) / 10.0f;
    } else {
      lat = static_cast<float>(IFTOK(w, 2));
      lon = static_cast<float>(IFTOK(w.substr(2), 10));
    }
  }

  static bool pressure_word(std::string_view w) {
    const std::string_view t = trimmed(w);
    if (t.empty() || t.size() > 4) return false;
    if (!std::all_of(t.begin(), t.end(), is_digit)) return false;
    const int v = IFTOK(t, 4);
    return v >= 850 && v <= 1100;
  }

  // A list of centres.  Where a pressure can come, a word of at most four
  // digits between 850 and 1100 is one; any other digit word is the next
  // centre's position (a centre without pressure).  The word after a
  // pressure is always a position.  Leaves in w the word that ended the
  // list; false at the end of the bulletin.
  bool centres(bool highs, std::string& w, bool& result) {
    for (;;) {
      w = CWORD();
      if (word_status() < 0) return false;
      if (!starts_digit(w)) return true;
      float pres = kCentreNoPressure;
      std::string pos = w;
      if (pressure_word(w)) {
        pres = static_cast<float>(IFTOK(w, 12));
        pos = CWORD();
        if (word_status() < 0) return false;
        if (!starts_digit(pos)) {  // a pressure without its position is dropped
          w = pos;
          return true;
        }
      }
      float lat = 0, lon = 0;
      position(pos, lat, lon);
      int& n = highs ? FRNTSTO.nhigh : FRNTSTO.nlow;
      auto& tab = highs ? FRNTSTO.high : FRNTSTO.low;
      if (n < kMaxCentres) {
        tab[static_cast<std::size_t>(n)] = {pres, lat, lon};
        ++n;
      } else {
        note_overflow();
      }
      result = true;
    }
  }

  // Fronts of one kind; leaves in w the word that ended them.
  bool fronts(int kind, std::string& w, bool& result) {
    FrontTable& tab = FRNTSTO.kind[static_cast<std::size_t>(kind)];
    w = CWORD();
    if (word_status() < 0) return false;
    // the intensity word, when there is one (high-resolution bulletins
    // carry none: then this is already the first position)
    if (kind != kTrof && !starts_digit(w)) {
      if (trimmed(w) == "VALID") {  // the next section begins: a front without points
        add_front(tab);
        result = true;
        return true;
      }
      w = CWORD();
      if (word_status() < 0) {
        add_front(tab);
        result = true;
        return false;
      }
    }
    for (;;) {
      const int k = add_front(tab);
      int np = 0;
      while (starts_digit(w)) {
        ++np;
        if (k > 0 && np <= GLINE_NP) {
          float lat = 0, lon = 0;
          position(w, lat, lon);
          tab.pos[gline_index(k, np, 1)] = lat;
          tab.pos[gline_index(k, np, 2)] = lon;
          tab.npts[static_cast<std::size_t>(k - 1)] = static_cast<std::int16_t>(np);
        } else if (k > 0) {
          note_overflow();
        }
        w = CWORD();
        if (word_status() < 0) {
          result = true;
          return false;
        }
      }
      const std::string_view t = trimmed(w);
      if (t == "MDT" || t == "STG" || t == "WK") {
        w = CWORD();
        if (word_status() < 0) {
          add_front(tab);
          result = true;
          return false;
        }
        continue;
      }
      result = true;
      return true;
    }
  }

  // One more front of the table: its number, or 0 when the store is full.
  static int add_front(FrontTable& tab) {
    if (tab.count >= GLINE_NL) {
      note_overflow();
      return 0;
    }
    ++tab.count;
    tab.npts[static_cast<std::size_t>(tab.count - 1)] = 0;
    return tab.count;
  }

  bool hires_;
};

}  // namespace

void clear_front_store() { FRNTSTO = FrontStoreBlock{}; }

int open_bulletin(const std::string& path) {
  BulletinUnit& u = unit();
  u.file.close();
  u.words.clear();
  u.next = 0;
  u.status = 0;
  return u.file.open(path, OpenStatus::Old);
}

void close_bulletin() {
  BulletinUnit& u = unit();
  u.file.close();
  u.words.clear();
  u.next = 0;
}

int word_status() { return unit().status; }

void CLEANC(std::string& text, int len) {
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(len, 0)));
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(text[i]) < 32) text[i] = ' ';
}

int MCTOKN(std::string_view line, int maxw, int& nw, std::vector<std::string>& words, int linelen,
           int wordlen) {
  words.clear();
  nw = 0;
  maxw = std::max(maxw, 0);
  wordlen = std::max(wordlen, 1);
  const std::size_t wl = static_cast<std::size_t>(wordlen);
  const std::size_t n =
      std::min({line.size(), static_cast<std::size_t>(std::max(linelen, 0)), std::size_t{256}});
  auto store_chunks = [&](std::string_view rest, bool quote_first) {
    bool first = true;
    for (std::size_t p = 0; p < rest.size() && static_cast<int>(words.size()) < maxw; p += wl) {
      std::string c(rest.substr(p, wl));
      if (first && quote_first) c[0] = '"';
      first = false;
      c.resize(wl, ' ');
      words.push_back(c);
    }
  };
  std::size_t i = 0;
  while (i < n) {
    const char c = line[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (c == ';') break;
    if (c == ',' || c == '=') {
      if (!words.empty() && static_cast<int>(words.size()) < maxw) {
        std::string& w = words.back();
        w = "=" + w;
        w.resize(wl);
      }
      ++i;
      continue;
    }
    if (c == '"') {
      store_chunks(line.substr(i, n - i), false);
      break;
    }
    if (c == '{') {
      int depth = 0;
      std::size_t j = i;
      for (; j < n; ++j) {
        if (line[j] == '{') ++depth;
        if (line[j] == '}' && --depth == 0) break;
      }
      if (j >= n) {
        store_chunks(line.substr(i, n - i), true);
        break;
      }
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < n && std::string_view(" ,=;{\"").find(line[j]) == std::string_view::npos) ++j;
    if (static_cast<int>(words.size()) < maxw) {
      std::string w(line.substr(i, std::min(j - i, wl)));
      if (w == "X") w.clear();
      w.resize(wl, ' ');
      words.push_back(w);
    }
    i = j;
  }
  nw = static_cast<int>(words.size());
  return nw;
}

std::string CWORD() {
  BulletinUnit& u = unit();
  if (u.next >= u.words.size()) {
    u.words.clear();
    u.next = 0;
    std::string line;
    if (!read_line(line)) {
      u.status = -1;
      return std::string(kWordLen, ' ');
    }
    CLEANC(line, static_cast<int>(line.size()));
    int nw = 0;
    MCTOKN(line, kMaxWords, nw, u.words, static_cast<int>(line.size()), kWordLen);
    if (nw == 0) u.words.push_back(pad12("\r"));
  }
  u.status = 1;
  return u.words[u.next++];
}

int IFTOK(std::string_view text, int n) {
  const std::size_t len = std::min(text.size(), static_cast<std::size_t>(std::clamp(n, 0, 32)));
  const std::string_view t = text.substr(0, len);
  std::size_t i = t.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  const std::string_view s = t.substr(i);
  if (s[0] == '$') return 0;
  const std::string_view head = s.substr(0, std::min<std::size_t>(16, s.size()));
  if (head.find(':') != std::string_view::npos || head.find('/') != std::string_view::npos) return 0;
  if ((s[0] == '.' || s[0] == '+' || s[0] == '-') && (s.size() == 1 || s[1] == ' ')) return 0;
  std::size_t p = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    ++p;
  }
  long long mant = 0;
  int ndig = 0, ndec = 0, expo = 0;
  bool point = false, has_exp = false;
  auto ends = [&](std::size_t q) { return q >= s.size() || q >= 16 || s[q] == ' '; };
  for (; !ends(p); ++p) {
    const char c = s[p];
    if (is_digit(c)) {
      if (mant < 100000000000000000LL) {
        mant = mant * 10 + (c - '0');
        if (point) ++ndec;
      } else if (!point) {
        ++expo;  // digits beyond what is kept scale the value
      }
      ++ndig;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c == 'E' || c == 'D' || c == 'e' || c == 'd') {
      has_exp = true;
      ++p;
      bool eneg = false;
      if (!ends(p) && (s[p] == '+' || s[p] == '-')) {
        eneg = s[p] == '-';
        ++p;
      }
      int e = 0, ed = 0;
      for (; !ends(p); ++p) {
        if (!is_digit(s[p]) || ed >= 2) return 0;
        e = e * 10 + (s[p] - '0');
        ++ed;
      }
      expo += eneg ? -e : e;
      break;
    } else {
      return 0;
    }
  }
  if (ndig == 0) return 0;
  const int scale = expo - ndec;
  if (scale < -30 || scale > 30) return 0;
  if (!point && !has_exp && expo == 0) {
    if (mant > 2147483647LL) return 0;
    return static_cast<int>(neg ? -mant : mant);
  }
  const double mag = std::round(static_cast<double>(mant) * std::pow(10.0, scale));
  if (mag > 1.0e9) return 0;
  return static_cast<int>(neg ? -mag : mag);
}

void CHECKFRNTFILE(int& kind) {
  if (g_trace) logline("CHECKFRNTFILE start ");
  BulletinUnit& u = unit();
  for (;;) {
    const std::string w = CWORD();
    if (word_status() < 0) break;
    if (trimmed(w) != "VALID") continue;
    std::string line;
    if (read_line(line)) {
      if (line.size() > 80) line.resize(80);
      CLEANC(line, static_cast<int>(line.size()));
      if (line.find("HIGHS") != std::string::npos) {
        // the third blank-separated word: the first high's position
        std::vector<std::string> ws;
        std::size_t p = 0;
        while (ws.size() < 3) {
          p = line.find_first_not_of(' ', p);
          if (p == std::string::npos) break;
          const std::size_t q = line.find(' ', p);
          ws.push_back(line.substr(p, q == std::string::npos ? std::string::npos : q - p));
          p = q;
        }
        if (ws.size() == 3) {
          const std::size_t len = ws[2].size();
          kind = (len == 6 || len == 7) ? -1 : 0;
        }
      }
    }
    break;
  }
  u.file.rewind();
  if (u.status < 0) u.status = 0;
  if (g_trace) logline("CHECKFRNTFILE end " + std::to_string(kind));
}

bool READFNT(int month, int day, int hour) { return SectionReader(false).read(month, day, hour); }

bool READFNTHR(int month, int day, int hour) { return SectionReader(true).read(month, day, hour); }

int IXFORM(std::string_view kind, int k) {
  int idx = -1;
  if (kind == "WARM") idx = kWarm;
  if (kind == "COLD") idx = kCold;
  if (kind == "OCLD") idx = kOcld;
  if (kind == "STNR") idx = kStnr;
  if (kind == "TROF") idx = kTrof;
  if (idx < 0) return -1;
  if (k < 1 || k > GLINE_NL) return 0;
  const FrontTable& t = FRNTSTO.kind[static_cast<std::size_t>(idx)];
  for (int i = 1; i <= GLINE_NP; ++i)
    if (t.pos[gline_index(k, i, 1)] == -9999.0f) return i - 1;
  return GLINE_NP;
}

// A named routine of the program; only tests/display/test_fronts.cpp calls it.
int IROUND(float x) { return static_cast<int>(x >= 0 ? x + 0.5f : x - 0.5f); }

// A named routine of the program; only tests/display/test_fronts.cpp calls it.
int IDMYYD(int day, int month, int year) {
  static constexpr int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (day < 1 || day > 31 || month < 1 || month > 12) return 0;
  const int yy = year % 100;
  int v = yy * 1000 + kBefore[month - 1] + day;
  if (month > 2 && yy % 4 == 0) ++v;
  return v;
}

}  // namespace zv
