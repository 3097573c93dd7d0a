// A machine file that reaches for the platform: the check must refuse it.
#include <unistd.h>
