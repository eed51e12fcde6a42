#pragma once

#include <QIcon>

namespace qvn {

// The pictures of the four alarms, drawn so that each is told apart at a glance: a lifebuoy
// for the call for help, a flame for fire, a blue light for the police, a red octagon with an
// exclamation mark for the rampage alarm.
enum class AlarmPicture { Hilfe, Feuer, Polizei, Amok };

QIcon alarmIcon(AlarmPicture alarm);

} // namespace qvn
