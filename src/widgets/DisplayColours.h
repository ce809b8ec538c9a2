// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours of the black display panels: the lime of their text, scales, bars and traces.
#include <QColor>

inline const QColor kLime{0, 255, 0};
