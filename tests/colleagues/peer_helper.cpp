// One peer-service instance in a process of its own, so a test can kill or stop it:
// qvn_peer_helper <port> <group> <password> <text>. Prints its identifier, then every string it
// receives as "got <description>|<value>", and answers "ping" strings with "pong". A line
// "send <identity>\t<description>\t<value>" on its input sends to that paired member.
#include "colleagues/peer/LanTethering.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    qvn::PeerNetwork network;
    network.port = quint16(args[1].toUInt());
    network.adapter = QStringLiteral("lo");
    // quick beacons and keep-alives, but the program's copies send theirs once a second: a
    // silence of one second would drop their channels whenever a keep-alive came a little late
    network.timing = {300, 200, 3000};
    qvn::LanTethering peer(network);
    peer.setGroup(args[2]);
    peer.setPassword(args[3]);
    peer.setText(args[4]);
    QObject::connect(&peer, &qvn::TetheringService::resourceReceived,
                     [&peer](const qvn::ProfileInfo& from, const QString& d, const QString& v) {
                         std::printf("got %s|%s\n", qPrintable(d), qPrintable(v));
                         std::fflush(stdout);
                         if (v == QLatin1String("ping"))
                             peer.sendString(from, QStringLiteral("Test"), QStringLiteral("pong"));
                     });
    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            commands.setEnabled(false); // input closed
            return;
        }
        pending.append(chunk, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QString line = QString::fromUtf8(pending.left(end));
            const QStringList parts = line.mid(5).split(QLatin1Char('\t'));
            if (!line.startsWith(QLatin1String("send ")) || parts.size() != 3)
                continue;
            for (const qvn::ManagerInfo& member : peer.pairedManagers())
                for (const qvn::ProfileInfo& profile : peer.remoteProfiles())
                    if (member.text == parts[0] && profile.managerIdentifier == member.identifier)
                        peer.sendString(profile, parts[1], parts[2]);
        }
    });
    peer.autoConnect();
    std::printf("%s\n", qPrintable(peer.identifier()));
    std::fflush(stdout);
    return app.exec();
}
