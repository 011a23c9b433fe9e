#pragma once
// Only kit/ includes the window library: a finding of the layer check.
#include <FL/Fl.H>
int zvtest_called_once();
