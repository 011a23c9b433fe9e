// The tephigram command: its row of the front end, the message of a line
// without a location, and the whole command at a model point.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "common/scrprm.h"
#include "common/soundingframe.h"
#include "diagram_picture.h"
#include "kit/kit.h"
#include "sndfixture.h"
#include "sounding/tephigram.h"
#include "sounding/tephigram_cmd.h"
#include "sounding/variant.h"
#include "support/golden.h"
#include "thermo/soundingparms.h"

using namespace zv;
using sndtest::slots;
using sndtest::SoundingFile;

TEST(TephCommand, RowOfTheFrontEnd) {
  const PointVariant& t = point_variant(PointCommand::Teph);
  EXPECT_EQ(point_variant_of("TEPH"), &t);
  EXPECT_EQ(t.routine, "TEPHIGRAM");
  EXPECT_EQ(t.no_location, "TEPH - NO LOCATION INFORMATION ENTERED");
  EXPECT_EQ(t.max_levels, 100);
  EXPECT_EQ(t.pressure, PressureSource::LevelCode);
  EXPECT_FALSE(t.fetch_rules);
  EXPECT_FALSE(t.operand_trail);
  EXPECT_FALSE(t.point_line);
  EXPECT_TRUE(t.surface_height);  // the parcel's surface flags as "SKEW" sets them
  EXPECT_EQ(t.cgl_label, "TEPH: CGL = ");
  EXPECT_EQ(t.subset_label, "TEPHIGRAM: IXWST,IXEST,IYSTH,IYNTH");
}

TEST(TephCommand, NoLocationDrawsNothing) {
  sndtest::DiagramGlobals keep;
  sndtest::diagram_pane(400, 300);
  std::string msg;
  kit::record_drawing(true);
  kit::clear_recording();
  tephigram(slots("TEPH"), msg, nullptr);
  EXPECT_NE(msg.find("TEPH - NO LOCATION INFORMATION ENTERED"), std::string::npos) << msg;
  for (const auto& op : kit::recorded()) EXPECT_NE(op.kind, kit::DrawOp::Line);
}

TEST(TephCommand, ModelPointDrawsTheChartMarksAndBox) {
  sndtest::DiagramGlobals keep;
  SoundingFile f;
  sndtest::diagram_pane(1100, 640);
  const ScrPrmBlock scr = SCRPRM;
  SCRPRM.W = 1100;
  SCRPRM.H = 640;
  SCRPRM.TLH = 13.0f / 640.0f;
  SCRPRM.TCW = 10.0f / 1100.0f;
  SCRPRM.CWW = 8.0f / 1100.0f;
  SCRPRM.NRH = static_cast<float>(640 / 13) * 13.0f / 640.0f;
  ASSERT_EQ(f.open(), 0) << f.log();
  // a skew-T's leftovers do not reach the tephigram
  SoundingFrame.IDGKIND = 1;
  TEPHRNG = {0, 250.0f, 300.0f};
  IHLCYDEP = 0;
  SkewRecord rec;
  std::string msg;
  const bool trace = g_trace;
  g_trace = true;
  const int st = tephigram(slots("TEPH LAT40.30N LON104.60W SBSI"), msg, &rec);
  g_trace = trace;
  ASSERT_EQ(st, 0) << msg;
  EXPECT_EQ(SoundingFrame.IDGKIND, 0);
  EXPECT_EQ(TEPHRNG.MODE, 0);  // cleared by the temperature traces
  EXPECT_FLOAT_EQ(TEPHRNG.T1, 233.16f);
  EXPECT_FLOAT_EQ(TEPHRNG.T2, 318.16f);
  EXPECT_EQ(IHLCYDEP, 1000);
  EXPECT_EQ(SCRPRM.W, SoundingFrame.IXRIGHT);
  EXPECT_EQ(SCRPRM.H, SoundingFrame.IYTOP);
  EXPECT_EQ(rec.source, PointSource::Model);
  EXPECT_EQ(rec.col.n, 8);
  ASSERT_EQ(rec.box.size(), 38u);
  EXPECT_EQ(rec.box[0].left.substr(0, 16), "MODEL DATA SNDA ");
  // the tephigram's longitude follows the slash directly
  EXPECT_EQ(rec.box[3].left.substr(0, 22), "LAT/LON:      40.30 /1");
  ASSERT_FALSE(rec.marks.empty());
  EXPECT_EQ(rec.marks[0].label, "--SLLPL ");
  const std::string log = f.log();
  EXPECT_NE(log.find("TEPHIGRAM STARTING "), std::string::npos);
  EXPECT_NE(log.rfind("TEPHIGRAM ENDING"), std::string::npos);
  // marks at the chart's right edge: rows of the edge's isobars, below the
  // skew-T's rows
  EXPECT_NE(teph_edge_row(850.0f), teph_edge_row(700.0f));
  const std::string made = std::filesystem::temp_directory_path().string() + "/zv_teph_" +
                           std::to_string(::getpid()) + "_model.png";
  ASSERT_EQ(kit::save_picture(made), 0);
  EXPECT_EQ(zvtest::match_golden(made, "tests/sounding/golden/teph_model.png"), "");
  std::filesystem::remove(made);
  SCRPRM = scr;
}
