// NGRB2QDX32: converts the regular GRIB2 files of the settings' GRIB folder
// into processed data files (see convert/gribconv.h).
#include "common/paths.h"
#include "convert/main.h"

int main(int argc, char** argv) { return zv::gribconv::run_converter("NGRB2QDX32", 2, "GRIB\\", false, argc, argv); }
