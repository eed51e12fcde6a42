#include "SettingsPage.h"
#include "app/CredentialStore.h"
#include "app/InfoPageBinding.h"
#include "app/VersionInfo.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageInfo.h"
#include "netinfo/AdapterSource.h"
#include "netinfo/TDFIpInfo.h"

#include "ScriptedPrompter.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace qvn;

namespace {
// A small web server on the loopback address that answers each path with a fixed response.
class ReleaseServer : public QObject {
public:
    // One newConnection signal may stand for several waiting sockets, hence the loop. The socket
    // is also the context of its own handler, so the handler ends with it.
    ReleaseServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        });
        // Without a port argument the system picks a free one, which url() reads back; listening
        // in the constructor makes url() usable from the start.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // A second answer for the same path replaces the first, so init can register the whole set
    // again. The path is written with its leading slash, as it stands in the request line.
    void answer(const QByteArray& path, int status, const QByteArray& body) {
        m_answers.insert(path, {status, body});
    }

private:
    // The header may arrive in pieces, so bytes are collected until the blank line that ends it.
    // The buffer belongs to the server and not to the socket: requests have to come one after
    // another.
    void serve(QTcpSocket* socket) {
        m_request += socket->readAll();
        if (!m_request.contains("\r\n\r\n"))
            return;
        // From "GET /newer.json HTTP/1.1" the second word is "/newer.json"; with fewer words
        // value(1) is empty and leads to the 404.
        const QByteArray path = m_request.split(' ').value(1);
        m_request.clear();
        // Paths nobody registered get a 404, which the "not found" row relies on.
        const auto [status, body] = m_answers.value(path, {404, QByteArray("nicht da")});
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " X\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the response is not cut short.
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QByteArray m_request;
    QHash<QByteArray, std::pair<int, QByteArray>> m_answers;
};

// Supplies two fixed adapters, so the window's list does not depend on the machine running the
// test.
class TwoAdapters : public AdapterSource {
public:
    QList<AdapterInfo> adapters() override {
        AdapterInfo a;
        a.adapterId = a.description = QStringLiteral("eth0");
        AdapterInfo b;
        b.adapterId = b.description = QStringLiteral("wlan0");
        return {a, b};
    }
    // Calls back before returning, with no lease; the two methods below finish at once in the same
    // way.
    void askLease(const QString&, QObject*, LeaseAnswer answer) override { answer(std::nullopt); }
    void releaseLease(const QString&, QObject*, Done done) override { done({}); }
    void renewLease(const QString&, QObject*, Done done) override { done({}); }
};
} // namespace

// The "Info" page of the settings window: "Update?" against a local web server, and the one
// network information window behind "Anzeigen".
class TstInfoPage : public QObject {
    Q_OBJECT
    test::ScriptedPrompter prompter;
    MemoryCredentialStore credentials;
    ReleaseServer web;
    std::unique_ptr<TMainForm> form;
    // Points into form, which owns it: valid only from init until cleanup.
    PageInfo* page = nullptr;

    // Presses "Update?" with `address` and returns the box it shows.
    test::ScriptedPrompter::Shown checkUpdate(const QString& address) {
        // Drops earlier boxes, so that the size check below counts only those of this press.
        prompter.clear();
        page->EdiUpdateUrl->setText(address);
        auto* binding = form->findChild<InfoPageBinding*>();
        // Attached before the click, because a check that needs no network could report its result
        // during the click itself.
        QSignalSpy shown(binding, &InfoPageBinding::updateCheckShown);
        page->ButUpdate->click();
        // A missing signal or any number of boxes other than one comes back as a made-up caption.
        // The caller's comparison then fails and the text shows what was said instead.
        if (!shown.wait(20000) || prompter.shown.size() != 1)
            return {QStringLiteral("none"), QString(), prompter.texts().join(u'|')};
        // a check ends with the button usable again
        if (!page->ButUpdate->isEnabled())
            return {QStringLiteral("button left disabled"), QString(), QString()};
        return prompter.shown.first();
    }

private Q_SLOTS:
    void init() {
        form = std::make_unique<TMainForm>(credentials, nullptr, nullptr);
        page = settingsPage<PageInfo>(form);
        // Taken from the program itself, so the "same version" answer stays right when the version
        // number is raised.
        const QString installed = versionInfo().fileVersion;
        web.answer(
            "/newer.json", 200,
            "{\"version\": \"99.1.0\", \"notes\": \"Anrufliste schneller\\nNeue Zieltasten\",\n"
            "                       \"url\": \"https://example.org/quorvin/99.1.0\"}");
        // The version is newer, but the address has a scheme that is no web page; the notice must
        // appear without offering it.
        web.answer("/newer-without-page.json", 200,
                   "{\"version\": \"99.1\", \"url\": \"javascript:alert(1)\"}");
        web.answer("/same.json", 200, "{\"version\": \"" + installed.toUtf8() + "\"}");
        web.answer("/older.json", 200, "{\"version\": \"0.0.1\"}");
        // The string and the object are never closed, so this is not valid JSON.
        web.answer("/broken.json", 200, "{\"version\": \"99.0");
        web.answer("/no-version.json", 200, "{\"notes\": \"nur Text\"}");
        web.answer("/bad-version.json", 200, "{\"version\": \"neu\"}");
        web.answer("/array.json", 200, "[\"99.0\"]");
        // 200 * 1024 = 204800 bytes, well over the 64 KB (65536 bytes) named in the expected
        // message.
        web.answer("/huge.json", 200, QByteArray(200 * 1024, ' '));
        web.answer("/server-error.json", 500, "kaputt");
    }
    void cleanup() { form.reset(); }

    // QtTest calls this before init, when no window exists. It may use web, which listens from
    // construction on, but not form or page.
    void updateCheck_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("caption");
        // Caption "Info" marks a check that came to a result, "Fehler" one that failed; the last
        // column is only a part of the expected text.
        QTest::addColumn<QString>("said");
        QTest::newRow("newer, with its page") << web.url("/newer.json") << "Info"
                                              << "Quorvin 99.1.0 ist erschienen";
        QTest::newRow("newer, page not a web page") << web.url("/newer-without-page.json") << "Info"
                                                    << "Quorvin 99.1 ist erschienen";
        QTest::newRow("same version") << web.url("/same.json") << "Info"
                                      << "neueste Version";
        QTest::newRow("older version") << web.url("/older.json") << "Info"
                                       << "neueste Version";
        // An empty address is not an error: the user is referred to the package manager.
        QTest::newRow("no address: package manager") << ""
                                                     << "Info"
                                                     << "Paketverwaltung des Systems";
        QTest::newRow("broken description") << web.url("/broken.json") << "Fehler"
                                            << "kein JSON-Objekt";
        QTest::newRow("array") << web.url("/array.json") << "Fehler"
                               << "kein JSON-Objekt";
        QTest::newRow("no version") << web.url("/no-version.json") << "Fehler"
                                    << "keine gültige Version";
        QTest::newRow("version no number") << web.url("/bad-version.json") << "Fehler"
                                           << "keine gültige Version";
        QTest::newRow("huge") << web.url("/huge.json") << "Fehler"
                              << "größer als 64 KB";
        QTest::newRow("not found") << web.url("/gone.json") << "Fehler"
                                   << "konnte nicht gelesen werden";
        QTest::newRow("server error") << web.url("/server-error.json") << "Fehler"
                                      << "konnte nicht gelesen werden";
        QTest::newRow("nobody listens") << "http://127.0.0.1:1/release.json"
                                        << "Fehler"
                                        << "konnte nicht gelesen werden";
        // Refused because of its scheme, with a message of its own and not the one for an
        // unreadable address.
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "Fehler"
                                    << "keine http- oder https-Adresse";
    }
    void updateCheck() {
        QFETCH(QString, address);
        QFETCH(QString, caption);
        QFETCH(QString, said);
        const auto box = checkUpdate(address);
        QCOMPARE(box.caption, caption);
        // On failure the whole text of the box is printed, not just that the part was missing.
        QVERIFY2(box.text.contains(said), qPrintable(box.text));
    }

    void newerVersionNamesWhatIsNewAndItsPage() {
        const auto box = checkUpdate(web.url("/newer.json"));
        // The "\\n" in the served source is a JSON escape; parsing turns it into the real line
        // break expected here.
        QVERIFY(box.text.contains(QStringLiteral("Anrufliste schneller\nNeue Zieltasten")));
        QVERIFY(box.text.contains(QStringLiteral("https://example.org/quorvin/99.1.0")));
        QVERIFY(box.text.contains(QStringLiteral("öffnen?")));
        // a page that is no web page is not offered
        const auto other = checkUpdate(web.url("/newer-without-page.json"));
        QVERIFY(!other.text.contains(QStringLiteral("javascript")));
        QVERIFY(!other.text.contains(QStringLiteral("öffnen?")));
    }

    void networkWindowIsOneAndShownAgain() {
        auto* binding = form->findChild<InfoPageBinding*>();
        // Replaced before the first press, so that the window is filled from the two fixed
        // adapters.
        binding->adapterSource = [] {
            return std::make_unique<TwoAdapters>();
        };
        QVERIFY(page->ButIpInfo->isEnabled());
        page->ButIpInfo->click();
        // A QPointer becomes null when the window is deleted, which is how the end of the test
        // tells closing from hiding.
        QPointer<TDFIpInfo> first = binding->networkWindow();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->lbNIC->count(), 2);
        // Hiding keeps the window alive, so the next press must bring back the same object and not
        // a second one.
        first->hide();
        page->ButIpInfo->click();
        QCOMPARE(binding->networkWindow(), first.data());
        QVERIFY(first->isVisible());
        // closed for good, the next press makes a new one
        first->close();
        // The deletion is not immediate but follows from the event loop, so it is waited for
        // before the button is pressed again.
        QTRY_VERIFY(!first);
        page->ButIpInfo->click();
        QVERIFY(binding->networkWindow());
    }
};

QTEST_MAIN(TstInfoPage)
#include "tst_infopage.moc"
