#include "log/LogText.h"
#include <vector>
#include <pulse/context.h>
