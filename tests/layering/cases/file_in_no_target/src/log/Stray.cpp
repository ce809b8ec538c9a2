#include "log/LogText.h"
