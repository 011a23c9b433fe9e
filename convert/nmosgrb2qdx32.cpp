// NMOSGRB2QDX32: converts the gridded MOS and NDFD GRIB2 files of the
// settings' MOS GRIB folder into processed data files (see
// convert/gribconv.h).
#include "common/paths.h"
#include "convert/main.h"

int main(int argc, char** argv) {
  return zv::gribconv::run_converter("NMOSGRB2QDX32", 3, "GRIB\\MOS\\", true, argc, argv);
}
