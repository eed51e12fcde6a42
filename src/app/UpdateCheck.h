#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace qvn {

// "Update?": reads the release description at a configured address and compares its version
// with the installed one. Nothing is downloaded and run: a newer release is only named, with
// what is new and the address of its page. The description is a small JSON object:
//   {"version": "0.2.0", "notes": "What is new ...", "url": "https://.../release/0.2.0"}
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    struct Result {
        enum class Kind { NoSource, Newer, Current, Failed };
        Kind kind = Kind::Failed;
        QString message;  // the German text for the user
        QUrl releasePage; // Newer only: the page of the release (http or https), may be empty
    };

    explicit UpdateCheck(QObject* parent = nullptr);

    // Starts reading `address` (empty: updates come with the package manager, answered at
    // once); `finished` follows exactly once per start.
    void start(const QString& address, const QString& installedVersion);
    bool isRunning() const { return m_reply != nullptr; }

    // Judges the text of a release description against the installed version.
    static Result judge(const QByteArray& description, const QString& installedVersion);

    int timeoutMs = 10000;
    static constexpr qint64 MaxDescriptionBytes = 64 * 1024;

Q_SIGNALS:
    void finished(const qvn::UpdateCheck::Result& result);

private:
    void replyFinished();
    void finish(const Result& result);

    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
    QString m_installed;
    QString m_address;
};

} // namespace qvn
