#pragma once

#include <QIcon>

namespace qvn {

// The four alarms a user raises for the colleagues.
enum class AlarmKind { Hilfe, Feuer, Polizei, Amok };

// The alarms' pictures, drawn so that each is told apart at a glance: a lifebuoy for the call
// for help, a flame for fire, a blue light for the police, a red octagon with an exclamation
// mark for the rampage alarm.
QIcon alarmIcon(AlarmKind alarm);

} // namespace qvn
