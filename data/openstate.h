#pragma once
// The state that describes the open data file, taken before an open starts
// on another file and put back when that open fails: a refused file must
// leave the file open before it current and readable (its directory, grid,
// navigation, file list and the readers' caches), not half replaced.
#include "common/datafile.h"
#include "common/dspsta.h"
#include "common/filinf.h"
#include "common/gdsblk.h"
#include "common/gridhdr.h"
#include "common/gridnav.h"
#include "common/invcnt.h"
#include "common/navflags.h"
#include "data/reader_state.h"

namespace zv {

class OpenFileState {
 public:
  static OpenFileState take() {
    OpenFileState s;
    s.filver_ = FILVER;
    s.grdfil_ = GRDFIL;
    s.invidx_ = INVIDX;
    s.frntmtch_ = FRNTMTCH;
    s.obsflg_ = OBSFLG;
    s.ens_ = ENSPRBLTY;
    s.lgrddif_ = LGRDDIF;
    s.gridhdr_ = GRIDHDR;
    s.gridnav_ = GRIDNAV;
    s.gdsblk_ = GDSBLK;
    s.invcnt_ = INVCNT;
    s.filinf_ = FILINF;
    s.grdsub_ = GRDSUB;
    s.wafsflg_ = WAFSFLG;
    s.lnewmap_ = DSPSTA.LNEWMAP;
    s.run_ = g_data_run;
    return s;
  }
  void restore() const {
    FILVER = filver_;
    GRDFIL = grdfil_;
    INVIDX = invidx_;
    FRNTMTCH = frntmtch_;
    OBSFLG = obsflg_;
    ENSPRBLTY = ens_;
    LGRDDIF = lgrddif_;
    GRIDHDR = gridhdr_;
    GRIDNAV = gridnav_;
    GDSBLK = gdsblk_;
    INVCNT = invcnt_;
    FILINF = filinf_;
    GRDSUB = grdsub_;
    WAFSFLG = wafsflg_;
    DSPSTA.LNEWMAP = lnewmap_;
    g_data_run = run_;
    // The field readers' cached hour and level may have been taken from the
    // refused file: the next fetch reads afresh.
    g_data_run.getitg_numfil = -99;
  }

 private:
  FilVerBlock filver_;
  GrdFilBlock grdfil_;
  InvIdxBlock invidx_;
  FrntMtchBlock frntmtch_;
  int obsflg_ = 0;
  bool ens_ = false, lgrddif_ = false;
  GridHdrBlock gridhdr_;
  GridNavBlock gridnav_;
  GdsBlock gdsblk_;
  InvCntBlock invcnt_;
  FilInfBlock filinf_;
  GrdSubBlock grdsub_;
  int wafsflg_ = 0;
  bool lnewmap_ = true;
  DataRunState run_;
};

}  // namespace zv
