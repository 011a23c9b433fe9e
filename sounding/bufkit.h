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
// does, and adds its block.  The gaps of each profile are filled by the
// vertical fill of the section contours (common/vfill.h), linear in the
// logarithm of pressure between the present levels.  The file is built in
// memory and written under a temporary name in the Bufkit folder, then
// renamed over the target: a file is complete or not there, and a good
// file of the same name is never lost to a failed command.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sounding/bufkit_file.h"

namespace zv {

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
// without writing it (the reason in message and the run log).  In ensemble
// mode every member must have the grid size of the first: a member that
// differs ends the command with a message and no file.  On every way out
// the text font and alignment of the window's text lines are set again and
// a dialog left current (the file listing, a set-up dialog) is hidden and
// unloaded; start-up's hook then puts the saved window image back.
int bufkit(std::string_view cmdarg, std::string& message, BufkitRecord* rec = nullptr);
int BUFKIT(std::span<float> grid, int nx, int ny, std::string& answer);

}  // namespace zv
