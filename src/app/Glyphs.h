// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small pictures of the buttons and menu items, drawn with simple shapes.
#include <QIcon>

enum class GlyphKind {
    OpenLog, ShowLog, RecordSettings, PlaybackSettings, SoundEditor, EditList, Convert, Exit,
    Record, Monitor, Pause, Close, Stamp, Search, NewFile, OpenFile, Rewind, Play, Forward,
    Stop, Ok, Help, Update, Web, About
};

QIcon Glyph(GlyphKind kind);
