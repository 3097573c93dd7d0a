// A service that reaches up into the courseware: the check must refuse it.
#include "flow/menu.h"
