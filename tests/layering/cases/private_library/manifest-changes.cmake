# SPDX-License-Identifier: GPL-3.0-or-later
# The platform target links libpulse PRIVATE: the log target, which links the platform, may
# not include its headers.
set(TARGET_sentrel_platform_ALLOWED "sentrel_platform;Qt6::Core;PkgConfig::PULSE")
