// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"
