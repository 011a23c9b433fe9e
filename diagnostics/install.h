#pragma once
// Puts the diagnostics built so far into the hook tables the lower layers
// call: the keyword routines of g_diag_hooks (common/hooks_diag.h) and the
// derivations of the field fetch by routine name (install_derive,
// common/hooks_data.h).  Called once at start-up by install_lower_hooks.
namespace zv {

void diagnostics_install_hooks();

}  // namespace zv
