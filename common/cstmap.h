#pragma once
// CSTMAP: the custom-map switch and its centre, extent and tangent cone.
namespace zv {

struct CstMapBlock {
  bool LCSTMAP = false;
  float FLATCNT = 0, FLONCNT = 0, FLATDST = 0, FLATTANCONE = 0;
};

inline CstMapBlock CSTMAP;

}  // namespace zv
