// Operators with a constant operand.  The operand stands right of its word,
// so it is met first (items run from right to left) and recognised by
// looking left; the word itself is then passed over.  Without an operand the
// arithmetic words prompt for their constant (row 10 of the dispatch).
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "common/conint.h"
#include "common/gridhdr.h"
#include "common/gridnavvalue.h"
#include "common/hooks_diag.h"
#include "common/hooks_exec.h"
#include "common/lsectmod.h"
#include "common/runlog.h"
#include "common/runsta.h"
#include "common/st_util.h"
#include "executor/execstate.h"
#include "executor/makemask.h"
#include "kernels/gridops.h"
#include "kernels/stackwrap.h"
#include "executor/recognisers.h"
#include "plot/projections/geodesy.h"
#include "common/words.h"

namespace zv {

namespace {

// Divisors at or below these magnitudes are refused (operand, prompt).
constexpr float TINY_OPERAND = 1.0E-20f;
constexpr float TINY_PROMPT = 1.0E-25f;

const std::string PROMPT_ADD = "S/VADC - INPUT CONSTANT TO ADD ->";
const std::string PROMPT_SUB = "S/VSBC - INPUT CONSTANT TO SUBTRACT ->";
const std::string PROMPT_MUL = "S/VMLC - INPUT CONSTANT TO" + std::string(26, ' ') + "MULTIPLY BY ->";
const std::string PROMPT_DIV = "S/VDVC - INPUT CONSTANT TO" + std::string(26, ' ') + "DIVIDE BY ->";
const std::string PROMPT_POW =
    "S/VPOW - INPUT CONSTANT FOR" + std::string(27, ' ') + "POWER TO RAISE BY ->";

std::size_t npts(const ExecCtx& c) {
  return static_cast<std::size_t>(std::max(c.nx, 0)) * static_cast<std::size_t>(std::max(c.ny, 0));
}

// Refusal the user sees on the text line (and in the run log).
Rc refuse(std::string_view text) {
  EXECST.CPROMPT = text;
  note_failure_reason(text);
  g_exec_hooks.wtqdxmsg(text);
  return Rc::Fail;
}

bool read_real(std::string_view text, float& v) {
  int nd = 0, ier = 0;
  ST_CRND(text, v, nd, ier);
  return ier == 0;
}

bool read_int(std::string_view text, int& v) {
  text = rtrim(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && p == text.data() + text.size();
}

// A whole real number ("-105.25"), for the point of "DIST".
bool read_coordinate(std::string_view text, float& v) {
  text = rtrim(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  double d = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(d)) return false;
  v = static_cast<float>(d);
  return true;
}

bool vector_word(std::string_view w) { return !w.empty() && w[0] == 'V'; }

// The grids an operator word changed or computed carry the word's name (the
// top one, and the one below it for a vector), so that a dump of them is
// headed by the word that computed them ("SADC", "GWFS", "LAPSP"), not by
// the field the word started from or by the first item of the line.
void name_result(ExecCtx& c, std::string_view op, int planes) {
  if (c.masked) return;
  for (int p = 0; p < planes && c.depth - p >= 1; ++p) set_stknam(c.stack, c.depth - p, op);
}

// Add, multiply or raise the top grid (and for a vector both components).
void apply_constant(ExecCtx& c, std::string_view word, float k) {
  const int planes = vector_word(word) ? 2 : 1;
  const std::string_view op = word.substr(1, 3);
  const auto nx16 = static_cast<std::int16_t>(c.nx), ny16 = static_cast<std::int16_t>(c.ny);
  for (int p = 0; p < planes; ++p) {
    float* g = stack_plane(c.stack, c.depth - p, c.nx, c.ny);
    if (op == WordEnd("ADC") || op == WordEnd("SBC")) {
      GADDC(g, g, k, c.nx, c.ny, 1, nx16, 1, ny16);
    } else if (op == WordEnd("POW")) {
      GPOWER(g, g, k, c.nx, c.ny, 1, c.nx, 1, c.ny);
    } else {
      GMULTC(g, g, k, c.nx, c.ny, 1, c.nx, 1, c.ny);
    }
  }
}

bool arithmetic_word(std::string_view w) {
  for (std::string_view a : PROMPTED_CONSTANT_WORDS)
    if (w == a) return true;
  return false;
}

// Constant c of the arithmetic words: negated for subtraction, inverted for
// division (a divisor of magnitude at most `tiny` is refused).
bool prepare_constant(std::string_view op, float& k, float tiny) {
  if (op == Word("SSBC") || op == Word("VSBC")) k = -k;
  if (op == Word("SDVC") || op == Word("VDVC")) {
    if (std::fabs(k) <= tiny) return false;
    k = 1.0f / k;
  }
  return true;
}

std::string not_a_number(std::string_view op, std::string_view item) {
  return std::string(rtrim(op)) + " - CONSTANT " + std::string(rtrim(item)) + " IS NOT A NUMBER";
}

// The operator words that work on the stack need their grids there.  An
// operand that is no number while the grids are missing is not an operand at
// all: it is the field the word works on, and the word will prompt later.
enum class Operand { Take, NotMine, Fail };
Operand check_operand(ExecCtx& c, std::string_view op, int need, float& k, Rc& fail) {
  const bool number = read_real(c.item(c.i).view(), k);
  if (c.depth < need) {
    if (!number) return Operand::NotMine;
    // The grid was written before the word ("TEMP 850 SMLC 2.5"): the group
    // is read from the right, so the word met its number and no grid.  Said
    // with the order that works, the grid after the number.
    const int at = c.i - 1;  // the word
    std::string form, before;
    int from = 1;
    if (at > 1 && c.item(1) == Word("DUMP")) {
      form = "DUMP ";
      from = 2;
    }
    for (int k = from; k < at; ++k)
      if (!c.item(k).is_blank()) before += " " + std::string(c.item(k).trimmed());
    const std::string word(rtrim(op)), number_text(c.item(c.i).trimmed());
    std::string why = word + " " + number_text + " NEEDS " + (need == 2 ? "A VECTOR" : "A GRID") +
                      " AFTER IT (" + std::to_string(c.depth) + " GRID" + (c.depth == 1 ? "" : "S") +
                      " ON THE STACK): A GROUP IS READ FROM THE RIGHT";
    if (!before.empty()) why += ", SO WRITE " + form + word + " " + number_text + before;
    logline("DOIT: " + why);
    note_failure_reason(why);
    fail = Rc::Fail;
    return Operand::Fail;
  }
  if (!number) {
    fail = refuse(not_a_number(op, c.item(c.i).view()));
    return Operand::Fail;
  }
  return Operand::Take;
}

Rc two_item_words(ExecCtx& c, int k) {
  ExecState& S = EXECST;
  const Item& word = c.item(k);
  S.CLEFTOP = word.sub(1, 8);
  const std::string_view op = rtrim(S.CLEFTOP.view());
  const Item& it = c.item(c.i);
  float v = 0;
  Rc fail = Rc::Fail;
  if (k == c.i - 2) {
    if (!(word == Word("GTLT"))) return Rc::NotMine;
    float lo = 0, hi = 0;
    if (!read_real(c.item(c.i - 1).view(), lo)) return refuse(not_a_number(op, c.item(c.i - 1).view()));
    if (!read_real(it.view(), hi)) return refuse(not_a_number(op, it.view()));
    if (c.masked) {
      c.mask_bounds->VMN = lo;
      c.mask_bounds->VMX = hi;
    } else {
      CONINT.VMN = lo;
      CONINT.VMX = hi;
    }
    c.skip = 2;
    return Rc::Next;
  }
  if (op == Word("SLIN")) {
    int lv = 0;
    if (!read_int(it.view(), lv)) return refuse(not_a_number(op, it.view()));
    LSECTMOD.LSECTON = true;
    LSECTMOD.ISECLVL = static_cast<float>(lv);
    c.skip = 1;
    return Rc::Next;
  }
  if (op == Word("GRTN") || op == Word("LSTN") || op == Word("GTNE") || op == Word("LTNE")) {
    if (!read_real(it.view(), v)) return refuse(not_a_number(op, it.view()));
    if (c.masked) {
      // A term's strict bounds at 0 stay 0: the point 0 counts as inside.
      MaskBounds& b = *c.mask_bounds;
      if (op == Word("GRTN")) b.VMN = v == 0.0f ? 0.0f : v + 0.00001f;
      if (op == Word("LSTN")) b.VMX = v == 0.0f ? 0.0f : v - 0.00001f;
      if (op == Word("GTNE")) b.VMN = v;
      if (op == Word("LTNE")) b.VMX = v;
      c.skip = 1;
      return Rc::Next;
    }
    if (op == Word("GRTN")) CONINT.VMN = v + 0.00001f;
    if (op == Word("LSTN")) CONINT.VMX = v - 0.00001f;
    if (op == Word("GTNE")) CONINT.VMN = v;
    if (op == Word("LTNE")) CONINT.VMX = v;
    c.skip = 1;
    return Rc::Next;
  }
  if (arithmetic_word(op)) {
    switch (check_operand(c, op, vector_word(op) ? 2 : 1, v, fail)) {
      case Operand::NotMine: return Rc::NotMine;
      case Operand::Fail: return fail;
      case Operand::Take: break;
    }
    c.skip = 1;
    if (!prepare_constant(op, v, TINY_OPERAND)) return refuse("S/VDVC - DIVISION BY ZERO");
    apply_constant(c, op, v);
    name_result(c, op, vector_word(op) ? 2 : 1);
    return Rc::Next;
  }
  if (op == Word("RGTN") || op == Word("RLTN") || op == Word("MGTN") || op == Word("MLTN")) {
    switch (check_operand(c, op, 1, v, fail)) {
      case Operand::NotMine: return Rc::NotMine;
      case Operand::Fail: return fail;
      case Operand::Take: break;
    }
    int mode = (op == Word("RLTN") || op == Word("MLTN")) ? -1 : 1;
    if (op[0] == 'M') mode *= 10;
    GRPLAC(stack_plane(c.stack, c.depth, c.nx, c.ny), c.nx, c.ny, 1,
           static_cast<std::int16_t>(c.nx), 1, static_cast<std::int16_t>(c.ny), v,
           static_cast<std::int16_t>(mode));
    c.skip = 1;
    name_result(c, op, 1);
    return Rc::Next;
  }
  const std::size_t n = npts(c);
  if (word.sub(1, 9) == WordStart("CALCSYSMO")) {
    S.CSYSPRM = it.view();
    c.skip = 1;
    int depth = c.depth;
    const int st = g_diag_hooks.calc_system_motion(c.stack.data, c.nx, c.ny, depth, 1,
                                                   c.stack.data, c.stack.data, S.CSYSPRM.view(),
                                                   current_grid_nav());
    c.depth = static_cast<std::int16_t>(depth);
    if (st != 0) return Rc::Fail;
    name_result(c, word.trimmed(), 2);
    return Rc::Next;
  }
  if (op == Word("SYSRWIND")) {
    if (c.depth < 2) return Rc::Fail;
    S.CSYSPRM = it.view();
    std::vector<float> u(stack_plane(c.stack, c.depth - 1, c.nx, c.ny),
                         stack_plane(c.stack, c.depth - 1, c.nx, c.ny) + n);
    std::vector<float> w(stack_plane(c.stack, c.depth, c.nx, c.ny),
                         stack_plane(c.stack, c.depth, c.nx, c.ny) + n);
    // The current item is the parameter text (the field whose motion is
    // taken); "SYSRWIND" and the item left of it are both passed over, so
    // "UCMP SYSRWIND HGHT WIND 500" leaves the relative wind as a vector.
    // Macros written for the word place a spare item there.
    c.skip = 2;
    int depth = c.depth;
    const int st = g_diag_hooks.calc_system_motion(c.stack.data, c.nx, c.ny, depth, 2, u, w,
                                                   S.CSYSPRM.view(), current_grid_nav());
    if (st != 0) return Rc::Fail;
    name_result(c, op, 2);
    return Rc::Next;
  }
  if (op == Word("GWFS") || op == Word("GWFV")) {
    int waves = 0;
    const bool number = read_int(it.sub(1, 2), waves);
    const int need = op == Word("GWFV") ? 2 : 1;
    if (c.depth < need) return number ? Rc::Fail : Rc::NotMine;
    if (!number) return refuse(not_a_number(op, it.view()));
    c.skip = 1;
    for (int p = need - 1; p >= 0; --p) {
      float* g = stack_plane(c.stack, c.depth - p, c.nx, c.ny);
      if (g_diag_hooks.gwfs({g, n}, waves, c.nx, c.ny) != 0) return Rc::Fail;
    }
    name_result(c, op, need);
    return Rc::Next;
  }
  if (op.substr(0, 4) == WordStart("LAPS") || op.substr(0, 4) == WordStart("MWND")) {
    c.skip = 1;
    float* p = stack_plane_or_null(c, c.depth + 1);
    if (!p) return refuse(std::string(op) + " - GRID STACK FULL");
    int depth = c.depth + 1;
    int st = 0;
    if (op[0] == 'L') {
      st = g_diag_hooks.calclapse({p, n}, depth, c.nx, c.ny, op, it.view());
    } else {
      // A mean-wind vector takes the plane above the new top as well.
      const std::size_t rest = c.stack.data.size() - static_cast<std::size_t>(p - c.stack.data.data());
      st = g_diag_hooks.calcmnwnd({p, rest}, depth, c.nx, c.ny, op, it.view());
    }
    if (st != 0) return Rc::Fail;
    // One grid, or a mean-wind vector's two.
    const int planes = depth - c.depth;
    c.depth = static_cast<std::int16_t>(depth);
    name_result(c, word.trimmed(), planes);
    return Rc::Next;
  }
  return Rc::NotMine;
}

// "VDIF", "VTND", "SDIF", "STND": the upper grid or vector minus the one
// below it; the tendencies per second of the hour pair.
Rc difference_words(ExecCtx& c) {
  const Item& it = c.item(c.i);
  const bool vec = it == Word("VDIF") || it == Word("VTND");
  if (!vec && !(it == Word("SDIF") || it == Word("STND"))) return Rc::NotMine;
  int st = 0;
  if (vec) {
    VSUMDF(c.stack, c.nx, c.ny, c.depth, -1, 1, c.nx, 1, c.ny, st);
  } else {
    SSUMDF(c.stack, c.nx, c.ny, c.depth, -1, 1, c.nx, 1, c.ny, st);
  }
  if (st != 0) return Rc::Fail;
  if (it == Word("VTND") || it == Word("STND")) {
    const float h = static_cast<float>(GRIDHDR.FHRS[1] - GRIDHDR.FHRS[0]) * 3600.0f;
    const float k = std::fabs(h) > 0.001f ? 1.0f / h : 1.0f;
    for (int p = 0; p < (vec ? 2 : 1); ++p) {
      float* g = stack_plane(c.stack, c.depth - p, c.nx, c.ny);
      GMULTC(g, g, k, c.nx, c.ny, 1, c.nx, 1, c.ny);
    }
  }
  c.activity = 205;
  return Rc::Next;
}

}  // namespace

Rc distance_grid(ExecCtx& c, float plat, float plon, int operands) {
  const int d = c.depth;
  if (!stack_fits(c.stack, d + 3, c.nx, c.ny)) return refuse("DIST - GRID STACK FULL");
  float* lat = stack_plane(c.stack, d + 1, c.nx, c.ny);
  float* lon = stack_plane(c.stack, d + 2, c.nx, c.ny);
  float* dist = stack_plane(c.stack, d + 3, c.nx, c.ny);
  if (geometry_grid("ALAT", lat, c.nx, c.ny) != 0 || geometry_grid("ALON", lon, c.nx, c.ny) != 0)
    return refuse("DIST - NO LATITUDE/LONGITUDE GRIDS");
  // The point itself keeps the value it had: start from zero there.
  std::fill(dist, dist + npts(c), 0.0f);
  HDIST(lat, lon, c.nx, c.ny, plat, plon, dist);
  std::copy(dist, dist + npts(c), lat);
  c.depth = static_cast<std::int16_t>(d + 1);
  set_stknam(c.stack, c.depth, "DIST");
  c.skip = operands;
  return Rc::Next;
}


Rc rec_constant_operands(ExecCtx& c) {
  const int i = c.i;
  if (i >= 3) {
    int k = i - 2;
    if (c.item(k) == Word("GTLT")) k = i - 3;
    float plat = 0, plon = 0;
    if (k >= 1 && c.item(k) == Word("DIST") && read_coordinate(c.item(i - 1).view(), plat) &&
        read_coordinate(c.item(i).view(), plon)) {
      EXECST.CLEFTOP = "DIST";
      return distance_grid(c, plat, plon, 2);
    }
  }
  if (i < 2) return Rc::NotMine;
  const int k = (i >= 3 && c.item(i - 2) == Word("GTLT")) ? i - 2 : i - 1;
  return two_item_words(c, k);
}

Rc rec_prompted_constants(ExecCtx& c) {
  ExecState& S = EXECST;
  const Item& it = c.item(c.i);
  const std::string_view op = it.sub(1, 4);
  if (!arithmetic_word(it.trimmed())) return Rc::NotMine;
  if (c.depth < (vector_word(op) ? 2 : 1)) {
    logline("DOIT: " + std::string(op) + " - TOO FEW GRIDS ON THE STACK");
    return Rc::Fail;
  }
  const std::string_view kind = op.substr(1, 3);
  const std::string* prompt = &PROMPT_POW;
  if (kind == WordEnd("ADC")) {
    c.activity = 220;
    prompt = &PROMPT_ADD;
  } else if (kind == WordEnd("SBC")) {
    c.activity = 221;
    prompt = &PROMPT_SUB;
  } else if (kind == WordEnd("MLC")) {
    c.activity = 222;
    prompt = &PROMPT_MUL;
  } else if (kind == WordEnd("DVC")) {
    c.activity = 223;
    prompt = &PROMPT_DIV;
  } else {
    c.activity = 222;
  }
  S.CLEFTOP = op;
  S.CPROMPT = *prompt;
  g_exec_hooks.wtqdxmsg(*prompt);
  std::string answer;
  int st = 0;
  g_exec_hooks.getcommand(answer, st);
  if (st != 0) answer.clear();  // nobody can answer: an empty answer
  S.CANSWR = answer;
  float v = 0;
  if (!read_real(S.CANSWR.view(), v)) return refuse(not_a_number(op, answer));
  if (!prepare_constant(op, v, TINY_PROMPT)) return refuse("S/VDVC - DIVISION BY ZERO");
  apply_constant(c, op, v);
  name_result(c, op, vector_word(op) ? 2 : 1);
  return Rc::Next;
}

Rc rec_difference_words(ExecCtx& c) { return difference_words(c); }

}  // namespace zv
