// The GRIB converters and the choice of the WAFS area.
#include "common/runlog.h"
#include "common/text.h"
#include "dialogs/ingest.h"
#include "dialogs/outside_programs.h"

namespace zv {

namespace {
constexpr int DLG_WAFS = 107, F_AREAS = 1025, B_INGEST = 1023;
constexpr std::size_t CODE_CHARS = 3;
}  // namespace

std::vector<std::string> wafs_arguments(std::string_view line) {
  const std::string code = pad(line, CODE_CHARS).substr(0, CODE_CHARS);
  if (rtrim(code).empty()) return {};
  // The area codes of the list are letters and digits; anything else in a
  // damaged resource never reaches the converter.
  for (char c : code)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return {};
  return {"GRIB2QDX32", "OCTETS." + code};
}

void INGESTGRIB(int kind) {
  TraceScope trace("INGESTGRIB");
  switch (kind) {
    case 2: start_outside_program({"NGRB2QDX32"}); return;
    case 3: start_outside_program({"NMOSGRB2QDX32"}); return;
    case 1: break;
    default: logline("INGESTGRIB: NO CONVERTER FOR KIND " + std::to_string(kind)); return;
  }
  for (;;) {
    if (!kit::dialog_load(DLG_WAFS)) {
      logline("INGESTGRIB: DIALOG 107 NOT AVAILABLE");
      return;
    }
    const std::vector<std::string> lines = kit::get_options(F_AREAS);
    kit::put_option(F_AREAS, 0);
    const int button = kit::dialog_show(kit::ShowMode::Modal);
    const int k = kit::get_option(F_AREAS);
    kit::dialog_unload(DLG_WAFS);
    if (button != B_INGEST) return;
    // A heading, a blank line or no line chosen: the list again.
    if (k < 1 || k > static_cast<int>(lines.size())) continue;
    const std::vector<std::string> argv = wafs_arguments(lines[k - 1]);
    if (argv.empty()) continue;
    start_outside_program(argv);
    return;
  }
}

}  // namespace zv
