# SPDX-License-Identifier: GPL-3.0-or-later
# The log's window file compiled into the log engine instead of the window library.
set(TARGET_sentrel_log_SOURCES "log/LogText.cpp;log/LogText.h;log/ui/Unit1Log.cpp")
set(TARGET_sentrel_window_SOURCES "app/Unit1.h")
