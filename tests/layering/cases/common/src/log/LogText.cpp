#include "log/LogText.h"
#include <vector>
