/*
 * Compares two picture files pixel by pixel and answers with an empty string or a description of
 * the first obstacle found. match_golden resolves the stored picture's path, optionally overwrites
 * it, and leaves the comparison to match_pictures.
 */
#include "support/golden.h"

#include <cstdlib>
#include <filesystem>

#include "kit/kit.h"
#include "support/progdir.h"

namespace zvtest {

std::string match_golden(const std::string& made, const std::string& golden_rel, int colour_tol,
                         double max_differ_fraction) {
  const std::string golden = source_dir() + "/" + golden_rel;
  // Any value counts, even "0", since only the variable's presence is tested. After the copy the
  // normal comparison still runs, so an unreadable new picture is reported.
  if (std::getenv("ZV_UPDATE_GOLDEN")) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path(), ec);
    // This call overwrites ec, so a directory that could not be created shows up as the copy's
    // failure.
    std::filesystem::copy_file(made, golden, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return "cannot rewrite " + golden + ": " + ec.message();
  }
  if (!std::filesystem::exists(golden)) return "golden picture missing: " + golden;
  return match_pictures(made, golden, colour_tol, max_differ_fraction);
}

std::string match_pictures(const std::string& made, const std::string& reference, int colour_tol,
                           double max_differ_fraction) {
  kit::Image want, got;
  if (kit::read_image(reference, want) != 0) return "picture not readable: " + reference;
  if (kit::read_image(made, got) != 0) return "picture not readable: " + made;
  // Equal sizes are required first, so that one index means the same position in both pictures.
  if (got.width != want.width || got.height != want.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", reference " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < got.px.size(); ++i) {
    const int p = got.px[i], q = want.px[i];
    const int d = std::abs(kit::red_of(p) - kit::red_of(q)) + std::abs(kit::green_of(p) - kit::green_of(q)) +
                  std::abs(kit::blue_of(p) - kit::blue_of(q));
    if (d > colour_tol) ++differ;
  }
  // With the default fraction, a 640x480 picture has 307200 pixels and a limit of 614.4: 614
  // differing pixels pass, 615 fail.
  if (static_cast<double>(differ) > max_differ_fraction * static_cast<double>(got.px.size()))
    return std::to_string(differ) + " of " + std::to_string(got.px.size()) + " pixels differ from " + reference;
  return {};
}

}  // namespace zvtest
