#include "log/LogText.h"
#include <vector>
#include "app/Unit1.h"
