#pragma once
// The GEMPAK-style string utilities (ST_ family).  They live in common/ so
// that the plotting library, which sits beside this layer, uses the same code.
#include "common/st_util.h"
