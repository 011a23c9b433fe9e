#pragma once
// The BUFK command: a Bufkit sounding file for one point (a latitude and
// longitude, a station or a grid point) with the model sounding, its
// stability indices and the surface values of every forecast hour of the
// hour list.  "ENSMBL" writes every opened data file in turn into one file
// whose name begins with "e".
//
// The road to the point is the point commands' front end (row "BUFK" of
// the variant table); each hour then places the point window, fetches the
// surface fields and the level profiles there, fills the profiles' gaps,
// fills the sounding-analysis table and runs the analysis as the skew-T
// does, and adds its block.  The file is built in memory and written under
// a temporary name in the Bufkit folder, then renamed over the target: a
// file is complete or not there, and a good file of the same name is never
// lost to a failed command.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sounding/bufkit_file.h"

namespace zv {

// The vertical fill of one profile of n levels (values of 1.0E29 and above
// interpolated between present ones), which lives beside this layer;
// start-up installs it.  Until then a profile keeps its gaps.
struct BufkitServices {
  std::function<void(float* profile, int n)> vfill;
};
inline BufkitServices g_bufkit_services;

// The file name of a request before the ensemble prefix: model code (the
// first three characters of IMODEL, "GFS" written "GFW"), "_", then the
// identifier or number of a station, "<lat><N|S> <lon><E|W>" of a
// latitude/longitude point, or "<col>X <row>Y" of a grid point, and ".buf".
std::string bufkit_model_code(std::string_view imodel);

// What one command did, for tests.
struct BufkitRecord {
  std::string name;   // file name
  std::string path;   // full path written
  std::vector<BufkitPart> parts;
  int hours_written = 0;
};

// The command: operands from cmdarg (slot form), messages into message.
// Answers 0 when the file was written, non-zero when the command ended
// without writing it (the reason in message and the run log).
int bufkit(std::string_view cmdarg, std::string& message, BufkitRecord* rec = nullptr);
int BUFKIT(std::span<float> grid, int nx, int ny, std::string& answer);

}  // namespace zv
