// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogText.h"
#include <vector>
#include "app/Unit1.h"
