#pragma once
// What the data layer can answer by itself for the fetch's derivations,
// installed under "MIXR" in the derivation table until the grid moisture
// routine replaces it: the stored field when the file has it (the moisture
// family is looked up before anything is derived); any other request is
// logged as not available.
#include "common/hooks_data.h"

namespace zv {

// Status 0 with the field in req.plane, or 301.
int derive_standin(DeriveRequest& req);

}  // namespace zv
