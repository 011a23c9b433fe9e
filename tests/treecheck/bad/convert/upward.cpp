// A planted fault: a converter includes the command shell, a layer above
// what the converters stand on.
#include "shell/session.h"
