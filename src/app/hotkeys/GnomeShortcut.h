#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// A custom keyboard shortcut of the GNOME desktop (gnome-settings-daemon's media-keys plugin),
// one entry of Quorvin's own in the user's dconf settings, read and written through the
// `gsettings` tool. Each call runs `gsettings` a few times and waits for it (at most
// CallDeadlineMs each): call it on a worker thread, never on the GUI thread.
class GnomeShortcut {
public:
    struct State {
        bool available = false; // the desktop's settings schema is installed
        bool present = false;   // Quorvin's entry is in the list of custom shortcuts
        QString binding;        // its key as GNOME names it ("F8"), when present
        QString command;        // what it runs, when present
        QString problem;        // why the last change failed (German); empty when it did not
    };

    static constexpr int CallDeadlineMs = 5000;
    // The settings schema of GNOME's media keys, which holds the custom shortcuts.
    static QString schema();

    // `entry` names Quorvin's entry ("quorvin-dial"), below GNOME's folder of custom shortcuts.
    explicit GnomeShortcut(QString entry);

    QString path() const { return m_path; }
    State state() const;
    // Makes or changes the entry: `binding` runs `command`, shown as `name`.
    State install(const QString& name, const QString& command, const QString& binding) const;
    // Removes the entry; other custom shortcuts stay as they are.
    State remove() const;

    // A program and its arguments as GNOME's command line reads it (shell quoting).
    static QString commandLine(const QStringList& programAndArguments);

private:
    struct Call {
        bool ok = false;
        QString output;
    };
    Call gsettings(const QStringList& arguments) const;
    QString entrySchema() const;
    QStringList shortcutPaths(bool* ok) const;
    State failed(const QString& what) const;

    QString m_path;
};

} // namespace qvn
