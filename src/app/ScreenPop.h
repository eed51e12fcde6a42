#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace qvn {

// What an incoming call hands to the screen-pop: the caller as the device reports it and the
// own extension. The placeholders "[Rufnummer]", "[Name]" and "[Nebenstelle]" stand for them.
struct CallerValues {
    QString number;
    QString name;
    QString extension;
};

// The screen-pop's setting: open an address or run a program on every incoming call.
struct ScreenPopSetting {
    enum class Kind { Off, Address, Program };
    Kind kind = Kind::Off;
    QString address;   // with placeholders
    QString program;   // path or name in PATH
    QString arguments; // split like a command line first, placeholders filled in after
};

// The address with every placeholder replaced by its percent-encoded value, so that no caller
// name can add a path, query or fragment of its own. Invalid: an empty or malformed address.
QUrl screenPopAddress(const QString& pattern, const CallerValues& values);
// The program's arguments: the configured text is split into arguments (blanks separate,
// quotes group) before the placeholders are filled in, so one value is always one argument
// whatever it holds; no shell is involved.
QStringList screenPopArguments(const QString& arguments, const CallerValues& values);
// Opens the address or starts the program for an incoming call; an empty text, else why not.
QString runScreenPop(const ScreenPopSetting& setting, const CallerValues& values);

} // namespace qvn
