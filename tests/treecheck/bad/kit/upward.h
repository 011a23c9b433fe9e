#pragma once
// The lowest layer including one above it: a finding of the layer check.
#include "common/helper.h"
