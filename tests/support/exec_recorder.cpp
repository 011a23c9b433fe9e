/*
 * Wraps the slots of an ExecHooks table so that a call through a wrapped slot leaves an entry in
 * one global log and still reaches the function that held the slot before. Each wrapper keeps that
 * former function as prev and passes its arguments and any status through unchanged. The two
 * wrappers that carry grids push their record directly, and the others go through note. A static
 * initialiser at the end registers the wrapping function and resets the global table. Nothing here
 * empties the log, so entries pile up until a test clears it.
 */
#include "support/exec_recorder.h"

#include <utility>

namespace zv {
std::vector<ExecDisplayRecord> g_exec_display_log;
}  // namespace zv

namespace zvtest {
namespace {

using zv::ExecDisplayRecord;
using zv::g_exec_display_log;
using zv::Item;

int frame() { return static_cast<int>(zv::DSPSET.IFRAME); }

// Builds a record with both grids and the name left empty. The frame counter is read when the note
// is made, so a wrapper that notes after prev records the counter as prev left it.
void note(std::string what, int nx = 0, int ny = 0, std::string text = {}) {
  g_exec_display_log.push_back({std::move(what), frame(), nx, ny, {}, {}, std::move(text), {}});
}

}  // namespace

// The old slot value is copied into the lambda before the assignment replaces it, so wrappers
// chain. A second call on the same table without a reset in between would log each hand-off twice.
void record_exec_displays(zv::ExecHooks& h) {
  h.doqcon = [prev = h.doqcon](std::span<float> g, int nx, int ny, std::span<const std::int32_t> mask,
                               std::string_view option, std::string_view extremum, char kind,
                               const zv::SectionAxis& axis) {
    // The grid is copied before prev runs, because prev receives a writable span and the log must
    // keep the values as handed over. The kind is appended to the option: "AB" with kind 'C' is
    // logged as "ABC".
    g_exec_display_log.push_back(
        {"DOQCON", frame(), nx, ny, {g.begin(), g.end()}, {}, std::string(option) + kind, {}});
    return prev(g, nx, ny, mask, option, extremum, kind, axis);
  };
  h.vector = [prev = h.vector](std::span<float> u, std::span<float> v, std::span<float> lat,
                               std::span<const std::int32_t> mask, int nx, int ny, char kind) {
    // Both components are copied ahead of prev for the same reason; the latitudes and the mask are
    // not kept.
    g_exec_display_log.push_back(
        {"VECTOR", frame(), nx, ny, {u.begin(), u.end()}, {v.begin(), v.end()}, std::string(1, kind), {}});
    return prev(u, v, lat, mask, nx, ny, kind);
  };
  h.wrtlbl = [prev = h.wrtlbl](int flag, std::span<const Item> items, std::span<const char> delims,
                               std::span<const float> section, std::string_view constant_note) {
    note("WRTLBL", 0, 0, std::to_string(flag));
    prev(flag, items, delims, section, constant_note);
  };
  h.ctmplbl = [prev = h.ctmplbl] {
    note("CTMPLBL");
    prev();
  };
  h.clblflg = [prev = h.clblflg] {
    note("CLBLFLG");
    prev();
  };
  h.dumpmp = [prev = h.dumpmp] {
    note("DUMPMP");
    prev();
  };
  h.stationid = [prev = h.stationid](int nx, int ny, int kind, std::string_view custom_file) {
    note("STATIONID", nx, ny, std::to_string(kind));
    // note has no parameter for the name, so it is filled in on the entry just pushed. This has to
    // precede prev: if prev logged anything, back() would be a different entry.
    g_exec_display_log.back().name = std::string(custom_file);
    prev(nx, ny, kind, custom_file);
  };
  h.stationwx = [prev = h.stationwx](int nx, int ny) {
    note("STATIONWX", nx, ny);
    prev(nx, ny);
  };
  h.plotfront = [prev = h.plotfront](std::span<float> stack, int nx, int ny, std::string& answer) {
    note("PLOTFRONT", nx, ny);
    return prev(stack, nx, ny, answer);
  };
  h.fildmp = [prev = h.fildmp](std::span<const float> grid, int nx, int ny, int depth,
                               std::span<const Item> items, std::span<const char> delims,
                               std::string_view field) {
    note("FILDMP", nx, ny, std::to_string(depth));
    return prev(grid, nx, ny, depth, items, delims, field);
  };
  h.wtqdxmsg = [prev = h.wtqdxmsg](std::string_view msg) {
    // prev runs first here, so whatever it logs comes earlier in the log, and an exception from it
    // leaves no entry.
    prev(msg);
    note("WTQDXMSG", 0, 0, std::string(msg));
  };
  h.lstfil = [prev = h.lstfil] {
    note("LSTFIL");
    prev();
  };
  h.mgrdlst = [prev = h.mgrdlst](int& status) {
    prev(status);
    note("MGRDLST");
  };
  h.twait = [prev = h.twait](int seconds) {
    note("TWAIT", 0, 0, std::to_string(seconds));
    prev(seconds);
  };
  h.wtqdxln = [prev = h.wtqdxln](int line, std::string_view text) {
    note("WTQDXLN", 0, 0, std::string(text));
    prev(line, text);
  };
  h.grftxt = [prev = h.grftxt](int row, int col, int mode, std::string_view text) {
    // The row travels in the nx field of the record; the column and mode are not kept.
    note("GRFTXT", row, 0, std::string(text));
    prev(row, col, mode, text);
  };
  h.message_box = [prev = h.message_box](std::string_view text, std::string_view title) {
    prev(text, title);
    note("MESSAGEBOX", 0, 0, std::string(text));
  };
  h.clrscrn = [prev = h.clrscrn] {
    note("CLRSCRN");
    prev();
  };
  h.prtmxn = [prev = h.prtmxn](const float* grid, int nx, int ny) {
    note("PRTMXN", nx, ny);
    prev(grid, nx, ny);
  };
  h.scrntxt = [prev = h.scrntxt](std::string_view kind, int page, std::span<const Item> items,
                                 std::span<const char> delims, int n) {
    // Kind and page are joined without a separator, so "AB" and page 2 give "AB2".
    note("SCRNTXT", 0, 0, std::string(kind) + std::to_string(page));
    prev(kind, page, items, delims, n);
  };
  // The services that are not built answer "not available"; the call is
  // noted under the routine's name.
  auto section = [](const char* name, zv::ExecHooks::SectionSetup prev) {
    // Only the pointer to the name is captured, so it must outlive the hook table; the string
    // literals passed below do.
    return [name, prev](std::span<Item> items, std::span<char> delims, int count,
                        std::span<const Item> line_items, std::span<const char> line_delims,
                        std::span<float> stack, int nx, int ny, std::span<int> counters, int& n) {
      const int status = prev(items, delims, count, line_items, line_delims, stack, nx, ny, counters, n);
      // The text is fixed and does not depend on status, which goes only to the caller.
      note(name, 0, 0, "NOT AVAILABLE");
      return status;
    };
  };
  h.crssctnsetup = section("CRSSCTNSETUP", h.crssctnsetup);
  h.timsctnsetup = section("TIMSCTNSETUP", h.timsctnsetup);
  h.skewt = [prev = h.skewt](std::span<float> stack, int nx, int ny, std::string_view cmdarg, int kind) {
    const int status = prev(stack, nx, ny, cmdarg, kind);
    // Both diagram kinds share this slot, and only kind 2 gets the longer label.
    note(kind == 2 ? "SKEWT (STUVE)" : "SKEWT", 0, 0, "NOT AVAILABLE");
    return status;
  };
  h.tephigram = [prev = h.tephigram](std::span<float> stack, int nx, int ny, std::string_view cmdarg) {
    const int status = prev(stack, nx, ny, cmdarg);
    note("TEPHIGRAM", 0, 0, "NOT AVAILABLE");
    return status;
  };
  h.hodograph = [prev = h.hodograph](std::span<float> stack, int nx, int ny, std::string_view cmdarg) {
    const int status = prev(stack, nx, ny, cmdarg);
    note("HODOGRAPH", 0, 0, "NOT AVAILABLE");
    return status;
  };
  h.bufkit = [prev = h.bufkit](std::span<float> stack, int nx, int ny, std::string& answer) {
    const int status = prev(stack, nx, ny, answer);
    note("BUFKIT", 0, 0, "NOT AVAILABLE");
    return status;
  };
  h.plottrajectory = [prev = h.plottrajectory](std::span<float> stack, int nx, int ny, std::string& answer) {
    const int status = prev(stack, nx, ny, answer);
    note("PLOTTRAJECTORY", 0, 0, "NOT AVAILABLE");
    return status;
  };
}

namespace {
// Installed when the program starts: g_exec_hooks (defined above this in
// the includes) is built by then, and is reset once more to take them.
[[maybe_unused]] const bool g_installed = [] {
  // The pointer must be set before reset(), which is what puts the wrappers into the table.
  zv::g_exec_hooks_defaults = &record_exec_displays;
  zv::g_exec_hooks.reset();
  return true;
}();
}  // namespace

}  // namespace zvtest
