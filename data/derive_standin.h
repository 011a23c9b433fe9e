#pragma once
// The derivation service of the field fetch while the thermodynamic and
// diagnostic layers do not provide one: what the data layer can answer by
// itself.  "MIXR" takes the stored field when the file has it (the moisture
// family is looked up before anything is derived); every other request is
// logged as not available.
#include "common/hooks_data.h"

namespace zv {

// Status 0 with the field in req.plane, or 301.
int derive_standin(DeriveRequest& req);

}  // namespace zv
