// The walk every directory reader takes: which of a reader's steps run, in
// which order, for each way a step can end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/datafile.h"
#include "common/filinf.h"
#include "common/gridhdr.h"
#include "common/navflags.h"
#include "data/dirshared.h"

using namespace zv;

namespace {

// A reader whose steps note their names and end as told.
class Recorder final : public dirshared::DirectoryRead {
 public:
  // How each step ends: 0 on, 1 refused, 2 dropped.
  struct Ends {
    int take, first;
    bool current;
    int use, read, tables;
  };
  Recorder(const Ends& e, int& istart, int& nextrec, int& status)
      : DirectoryRead("23010100.GFS", istart, nextrec, status), e_(e) {}
  std::vector<std::string> steps;

 private:
  using Go_ = DirectoryRead::Go;
  static Go_ as(int v) { return v == 0 ? Go_::On : v == 1 ? Go_::Refused : Go_::Dropped; }
  void trace_start() override { steps.push_back("trace"); }
  Go_ take_slot() override {
    steps.push_back("slot");
    return as(e_.take);
  }
  Go_ first_record() override {
    steps.push_back("first");
    return as(e_.first);
  }
  bool directory_current() override {
    steps.push_back("current?");
    return e_.current;
  }
  Go_ use_current() override {
    steps.push_back("use");
    return as(e_.use);
  }
  Go_ read_directory(dirshared::Build&) override {
    steps.push_back("read");
    return as(e_.read);
  }
  Go_ tables(dirshared::Build&) override {
    steps.push_back("tables");
    return as(e_.tables);
  }
  void display_end() override { steps.push_back("display"); }
  void finish() override { steps.push_back("finish"); }
  Ends e_;
};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

}  // namespace

TEST(DirectoryWalk, StepsRunInOrderAndEachEndingLeavesTheWalkItsWay) {
  struct Case {
    Recorder::Ends ends;
    const char* steps;
  } const cases[] = {
      {{0, 0, false, 0, 0, 0}, "trace slot first current? read tables display finish"},
      {{0, 0, true, 0, 0, 0}, "trace slot first current? use display finish"},
      {{1, 0, false, 0, 0, 0}, "trace slot finish"},
      {{2, 0, false, 0, 0, 0}, "trace slot"},
      {{0, 1, false, 0, 0, 0}, "trace slot first finish"},
      {{0, 0, true, 1, 0, 0}, "trace slot first current? use finish"},
      {{0, 0, false, 0, 1, 0}, "trace slot first current? read finish"},
      {{0, 0, false, 0, 2, 0}, "trace slot first current? read"},
      {{0, 0, false, 0, 0, 1}, "trace slot first current? read tables finish"},
      {{0, 0, false, 0, 0, 2}, "trace slot first current? read tables"},
  };
  const GridHdrBlock keep_hdr = GRIDHDR;
  const FilInfBlock keep_filinf = FILINF;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    int istart = 0, nextrec = 0, status = 0;
    Recorder r(c.ends, istart, nextrec, status);
    r.run();
    EXPECT_EQ(joined(r.steps), c.steps);
    // The start every read makes: status 999 until a step says otherwise,
    // the file named, no last record.
    EXPECT_EQ(status, 999);
    EXPECT_EQ(FILINF.CURFIL.trimmed(), "23010100.GFS");
    EXPECT_EQ(GRIDHDR.LSTREC, 0);
  }
  GRIDHDR = keep_hdr;
  FILINF = keep_filinf;
}
