// qdxwrite: writes QDX version 3/4 files with their inventories.
//
//   qdxwrite sample DIR   the sample model run into the program folder DIR:
//                         DIR/MODEL/26121200.SYN (the processed-data folder of
//                         the default settings is MODEL\), its inventory and
//                         grid files in DIR/MODEL/MODEL/2026-12-12-00/, and
//                         DIR/DEMO.ARGS with the argument that opens it.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/qdxsample.h"
#include "tools/qdxwriter.h"

int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "sample") {
    std::fprintf(stderr, "usage: qdxwrite sample PROGRAM-FOLDER\n");
    return 2;
  }
  const std::string dir = argv[2];
  zv::qdxw::FileLayout layout;
  std::vector<zv::qdxw::Field> fields;
  zv::qdxsample::make(dir, layout, fields);
  const std::string err = zv::qdxw::write(layout, fields);
  if (!err.empty()) {
    std::fprintf(stderr, "qdxwrite: %s\n", err.c_str());
    return 1;
  }
  std::ofstream args(dir + "/DEMO.ARGS", std::ios::trunc);
  args << "26121200.SYN\n";
  std::printf("qdxwrite: sample run %s (%zu fields)\n", layout.data_path.c_str(), fields.size());
  return 0;
}
