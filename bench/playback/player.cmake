sentrel_bench(playback_player_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerBench.cpp
  LIBS sentrel_playback)
