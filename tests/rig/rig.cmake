# SPDX-License-Identifier: GPL-3.0-or-later
# The private sound server shared by the AUDIO tests: fixture `pulse`.
set(SENTREL_PULSE_DIR ${CMAKE_BINARY_DIR}/pulse)
add_test(NAME pulse_rig_start COMMAND ${CMAKE_CURRENT_LIST_DIR}/pulse-rig.sh start ${SENTREL_PULSE_DIR})
add_test(NAME pulse_rig_stop COMMAND ${CMAKE_CURRENT_LIST_DIR}/pulse-rig.sh stop ${SENTREL_PULSE_DIR})
set_tests_properties(pulse_rig_start PROPERTIES FIXTURES_SETUP pulse RESOURCE_LOCK pulse TIMEOUT 30)
set_tests_properties(pulse_rig_stop PROPERTIES FIXTURES_CLEANUP pulse RESOURCE_LOCK pulse TIMEOUT 30)
