#pragma once
// CFGSET: the settings block rebuilt from USER/ZORVCFG.DAT at every load.
// Fields arrive with the settings file reader.
namespace zv {

struct CfgSetBlock {};

inline CfgSetBlock CFGSET;

}  // namespace zv
