# SPDX-License-Identifier: GPL-3.0-or-later
# The small tree of the layering check's own tests (cmake/RunLayeringCase.cmake): the
# targets of every case before its own changes.
set(TARGETS "sentrel_platform;sentrel_log;sentrel_playback;sentrel_window;Sentrel")
set(TARGET_sentrel_platform_TYPE STATIC_LIBRARY)
set(TARGET_sentrel_platform_SOURCES "platform/Clock.h")
set(TARGET_sentrel_platform_ALLOWED "sentrel_platform;Qt6::Core")
set(TARGET_sentrel_log_TYPE STATIC_LIBRARY)
set(TARGET_sentrel_log_SOURCES "log/LogText.cpp;log/LogText.h")
set(TARGET_sentrel_log_ALLOWED "sentrel_log;sentrel_platform;Qt6::Core")
set(TARGET_sentrel_playback_TYPE STATIC_LIBRARY)
set(TARGET_sentrel_playback_SOURCES "playback/Player.h")
set(TARGET_sentrel_playback_ALLOWED "sentrel_playback;Qt6::Core")
set(TARGET_sentrel_window_TYPE STATIC_LIBRARY)
set(TARGET_sentrel_window_SOURCES "app/Unit1.h;log/ui/Unit1Log.cpp")
set(TARGET_sentrel_window_ALLOWED "sentrel_window;Qt6::Widgets;Qt6::Gui;Qt6::Core;sentrel_log;sentrel_platform")
set(TARGET_Sentrel_TYPE EXECUTABLE)
set(TARGET_Sentrel_SOURCES "app/main.cpp")
set(TARGET_Sentrel_ALLOWED "Sentrel;sentrel_window;Qt6::Widgets;Qt6::Gui;Qt6::Core;sentrel_log;sentrel_platform")
