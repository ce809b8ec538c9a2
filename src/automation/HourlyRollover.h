#pragma once
// The seconds of every hour at which the hourly rollover acts, as the "nn:ss" text of the
// clock's minutes and seconds (`filehour`): the open recording is closed in the hour's first
// second and a new one started in the next, so about one second of input falls between two
// hourly files. Pure.
#include <QStringView>

inline constexpr QStringView kRolloverCloseSecond = u"00:00";
inline constexpr QStringView kRolloverStartSecond = u"00:01";
