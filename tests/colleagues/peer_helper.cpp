// One peer-service instance in a process of its own, so a test can kill or stop it:
// qvn_peer_helper <port> <group> <password> <text>. Prints its identifier, then every string it
// receives as "got <description>|<value>", and answers "ping" strings with "pong".
#include "colleagues/peer/LanTethering.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    qvn::PeerNetwork network;
    network.port = quint16(args[1].toUInt());
    network.adapter = QStringLiteral("lo");
    network.timing = {300, 200, 1000};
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
    peer.autoConnect();
    std::printf("%s\n", qPrintable(peer.identifier()));
    std::fflush(stdout);
    return app.exec();
}
