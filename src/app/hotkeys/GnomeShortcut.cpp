/*
 * Keeps one custom keybinding in GNOME's settings by running the gsettings tool and exchanging
 * GVariant text with it. The entry lives in two places: a folder of its own with name, command and
 * binding, and the list of folder paths through which GNOME finds it. install() and remove() first
 * fetch that list, which doubles as the test whether the schema is there, and finish with a fresh
 * read through state(), so the caller sees what is stored rather than what was asked for. Between
 * calls the object holds nothing but its path.
 */
#include "app/hotkeys/GnomeShortcut.h"

#include <QProcess>
#include <QRegularExpression>

namespace qvn {

namespace {
const QString Folder = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/"
                                      "custom-keybindings/");
const QString ListKey = QStringLiteral("custom-keybindings");
const QString NoSchema = QStringLiteral("Die GNOME-Einstellungen für Tastenkürzel sind hier nicht "
                                        "installiert.");
const QString NotSaved = QStringLiteral("Das GNOME-Tastenkürzel konnte nicht gespeichert werden.");

// A GVariant text of a string, as gsettings reads its values.
QString variantString(const QString& text) {
    QString escaped = text;
    // Backslashes go first; in the other order the backslash put before a quote would itself be
    // doubled. The text a'b becomes 'a\'b'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString variantStringList(const QStringList& list) {
    // An empty list has no element to take its type from, so GVariant needs the type written out.
    if (list.isEmpty())
        return QStringLiteral("@as []");
    QStringList items;
    for (const QString& item : list)
        items << variantString(item);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The strings of a GVariant text as gsettings prints it: "['a', 'b']", "@as []" or "'a'".
QStringList parseStrings(const QString& text) {
    // A backslash and the character after it are matched as a pair, so an escaped quote does not
    // end the item: 'a\'b' is captured as a\'b and then unescaped to a'b.
    static const QRegularExpression item(QStringLiteral("'((?:[^'\\\\]|\\\\.)*)'"));
    static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
    QStringList strings;
    for (auto it = item.globalMatch(text); it.hasNext();)
        strings << it.next().captured(1).replace(escape, QStringLiteral("\\1"));
    return strings;
}
} // namespace

QString GnomeShortcut::schema() {
    return QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
}

GnomeShortcut::GnomeShortcut(QString entry)
    : m_path(Folder + entry + QLatin1Char('/')) {}

QString GnomeShortcut::commandLine(const QStringList& programAndArguments) {
    // The + demands at least one character, so an empty word is quoted too and survives as an
    // argument. Inside single quotes the shell knows no escape, hence a quote closes the string,
    // adds \' and opens it again: it's becomes 'it'\''s'.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./=+:,@%-]+$"));
    QStringList words;
    for (const QString& word : programAndArguments) {
        if (plain.match(word).hasMatch())
            words << word;
        else
            words << QLatin1Char('\'') + QString(word).replace(u'\'', QStringLiteral("'\\''")) +
                         QLatin1Char('\'');
    }
    return words.join(QLatin1Char(' '));
}

GnomeShortcut::Call GnomeShortcut::gsettings(const QStringList& arguments) const {
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("gsettings"), arguments, QIODevice::ReadOnly);
    // False also when the tool could not be started, so a missing gsettings and one that overruns
    // the deadline both give ok = false and no output. The wait after kill() lets the process end
    // before QProcess is destroyed.
    if (!process.waitForFinished(CallDeadlineMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return {ok, QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

QString GnomeShortcut::entrySchema() const {
    // This schema has no fixed path, so gsettings wants it as schema:path, with the entry's folder
    // after the colon.
    return schema() + QStringLiteral(".custom-keybinding:") + m_path;
}

QStringList GnomeShortcut::shortcutPaths(bool* ok) const {
    const Call list = gsettings({QStringLiteral("get"), schema(), ListKey});
    *ok = list.ok;
    return parseStrings(list.output);
}

GnomeShortcut::State GnomeShortcut::state() const {
    State state;
    bool ok = false;
    const QStringList paths = shortcutPaths(&ok);
    state.available = ok;
    state.present = ok && paths.contains(m_path);
    if (state.present) {
        // value(0) yields an empty string when the call failed or printed no quoted string; such a
        // failure does not set `problem`.
        state.binding =
            parseStrings(
                gsettings({QStringLiteral("get"), entrySchema(), QStringLiteral("binding")}).output)
                .value(0);
        state.command =
            parseStrings(
                gsettings({QStringLiteral("get"), entrySchema(), QStringLiteral("command")}).output)
                .value(0);
    }
    return state;
}

GnomeShortcut::State GnomeShortcut::failed(const QString& what) const {
    // Read again because a change may have stopped halfway; the message then comes with the values
    // that are really stored.
    State now = state();
    now.problem = what;
    return now;
}

GnomeShortcut::State GnomeShortcut::install(const QString& name, const QString& command,
                                            const QString& binding) const {
    bool ok = false;
    QStringList paths = shortcutPaths(&ok);
    if (!ok)
        return failed(NoSchema);
    // the entry first, then the list that makes GNOME use it
    for (const auto& [key, value] :
         {std::pair{QStringLiteral("name"), name}, std::pair{QStringLiteral("command"), command},
          std::pair{QStringLiteral("binding"), binding}}) {
        // Stops at the first failed write, before the list is touched, so a new entry that is
        // incomplete is not put into use.
        if (!gsettings({QStringLiteral("set"), entrySchema(), key, variantString(value)}).ok)
            return failed(NotSaved);
    }
    // Installing again changes the entry's fields and leaves the list alone, so the path is not
    // added twice.
    if (!paths.contains(m_path)) {
        paths << m_path;
        if (!gsettings({QStringLiteral("set"), schema(), ListKey, variantStringList(paths)}).ok)
            return failed(NotSaved);
    }
    return state();
}

GnomeShortcut::State GnomeShortcut::remove() const {
    bool ok = false;
    QStringList paths = shortcutPaths(&ok);
    if (!ok)
        return failed(NoSchema);
    // The list is written only if the path was in it; removing an absent entry is no failure.
    if (paths.removeAll(m_path) > 0 &&
        !gsettings({QStringLiteral("set"), schema(), ListKey, variantStringList(paths)}).ok)
        return failed(QStringLiteral("Das GNOME-Tastenkürzel konnte nicht entfernt werden."));
    // By now the list no longer names the entry, so the results of these resets are not checked.
    for (const QString& key :
         {QStringLiteral("name"), QStringLiteral("command"), QStringLiteral("binding")})
        gsettings({QStringLiteral("reset"), entrySchema(), key});
    return state();
}

} // namespace qvn
