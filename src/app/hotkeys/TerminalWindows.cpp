/*
 * Decides whether a window belongs to a terminal by looking up both of its WM_CLASS names in a
 * fixed set.
 */
#include "app/hotkeys/TerminalWindows.h"

#include <QSet>

namespace qvn {

namespace {

// WM_CLASS names (lower case) of the terminal emulators found on Linux desktops.
const QSet<QString>& terminalNames() {
    // Built at the first call and then shared. Entries must be lower case, since the lookup lowers
    // the names it is given; an entry with a capital would never match.
    static const QSet<QString> names{
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("rxvt"),
        QStringLiteral("urxvt"),
        QStringLiteral("urxvt-unicode"),
        QStringLiteral("aterm"),
        QStringLiteral("eterm"),
        QStringLiteral("st"),
        QStringLiteral("st-256color"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("ptyxis"),
        QStringLiteral("konsole"),
        QStringLiteral("yakuake"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("sakura"),
        QStringLiteral("terminology"),
        QStringLiteral("alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("foot"),
        QStringLiteral("cool-retro-term"),
        QStringLiteral("x-terminal-emulator"),
        QStringLiteral("deepin-terminal"),
        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("contour"),
    };
    return names;
}

} // namespace

// Either name is enough, but it must match as a whole: class "XTerm" becomes "xterm" and is found,
// while "xterm-custom" is not. Two empty names match nothing, so a window of unknown class counts
// as no terminal.
bool isTerminalWindowClass(const QString& instance, const QString& className) {
    return terminalNames().contains(instance.toLower()) ||
           terminalNames().contains(className.toLower());
}

} // namespace qvn
