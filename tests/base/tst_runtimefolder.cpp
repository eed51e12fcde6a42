/*
 * Checks which folder RuntimeFolder::find() picks from the environment and when it refuses. A
 * folder named by XDG_RUNTIME_DIR must belong to this user with mode 0700, or the search ends with
 * a problem text. Without that variable a per-user folder under TMPDIR is tried, then one under
 * XDG_CACHE_HOME. init() points these variables into a fresh temporary tree for each case and
 * cleanup() puts the saved values back, so the tests don't touch the real folders.
 */
#include "base/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qvn;

namespace {
// The test runs as root: "another user" is nobody.
constexpr uid_t OtherUser = 65534;

// The mode is set by chmod() because the one mkpath() gives depends on the umask. Giving a folder
// to another owner needs root. A failed check leaves this helper but not the calling test.
void makeFolder(const QString& path, mode_t mode, uid_t owner) {
    QVERIFY(QDir().mkpath(path));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
    QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
}

// lstat() does not follow links, so a link in place of the folder would show its own mode. If the
// path is missing the result is 0, which matches no expected mode.
mode_t modeOf(const QString& path) {
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Drops the file type but keeps the sticky and set-id bits along with the permissions.
    return info.st_mode & 07777;
}
} // namespace

// Each case gets its own temporary, cache and runtime places.
class TstRuntimeFolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void inheritedFolderMustBeThisUsersPrivateOne_data();
    void inheritedFolderMustBeThisUsersPrivateOne();
    void missingFallbackIsMadePrivate();
    void fallbackOfAnotherUserOrOpenToOthersIsPassedOver_data();
    void fallbackOfAnotherUserOrOpenToOthersIsPassedOver();
    void noPrivateFolderAtAllIsReported();

private:
    QString sharedFallback() const;
    QString privateFallback() const;

    std::unique_ptr<QTemporaryDir> root;
    // The environment belongs to the whole process, so the values are kept here from init() to
    // cleanup().
    QByteArray savedRuntimeDir, savedTmpDir, savedCacheHome;
};

void TstRuntimeFolder::init() {
    savedRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
    savedTmpDir = qgetenv("TMPDIR");
    savedCacheHome = qgetenv("XDG_CACHE_HOME");
    // Created before TMPDIR is changed, so the tree itself lies in the usual temporary place.
    root = std::make_unique<QTemporaryDir>();
    // Only tmp is made in advance. The cache folder is missing, so find() has to create the
    // parents of the private fallback too.
    QVERIFY(QDir(root->path()).mkpath(QStringLiteral("tmp")));
    // Unset, so that a case starts with the fallbacks unless it sets the variable itself.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(root->filePath(QStringLiteral("tmp"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root->filePath(QStringLiteral("cache"))));
}

void TstRuntimeFolder::cleanup() {
    qputenv("XDG_RUNTIME_DIR", savedRuntimeDir);
    qputenv("TMPDIR", savedTmpDir);
    qputenv("XDG_CACHE_HOME", savedCacheHome);
    root.reset();
}

QString TstRuntimeFolder::sharedFallback() const {
    // Must match the name find() builds; the user id keeps users apart in a shared temporary
    // folder.
    return root->filePath(QStringLiteral("tmp/quorvin-%1").arg(::geteuid()));
}

QString TstRuntimeFolder::privateFallback() const {
    // The host name in the path gives machines that share a home directory separate folders.
    return root->filePath(QStringLiteral("cache/Holmbrek/runtime-") + QSysInfo::machineHostName());
}

// The mode has no effect in the rows "missing" and "a file", where no folder is made.
void TstRuntimeFolder::inheritedFolderMustBeThisUsersPrivateOne_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<QString>("problem");
    QTest::newRow("own, 0700") << QStringLiteral("folder") << 0700 << false << QString();
    QTest::newRow("missing") << QStringLiteral("missing") << 0700 << false
                             << QStringLiteral("existiert nicht");
    QTest::newRow("a file") << QStringLiteral("file") << 0600 << false
                            << QStringLiteral("ist kein Ordner");
    // The mode is right here, so the owner alone must lead to the refusal.
    QTest::newRow("another user's") << QStringLiteral("folder") << 0700 << true
                                    << QStringLiteral("gehört einem anderen Benutzer");
    QTest::newRow("open to others")
        << QStringLiteral("folder") << 0755 << false << QStringLiteral("(Rechte 0755 statt 0700)");
    // The sticky bit does not make it acceptable, and the message shows it as the first octal
    // digit.
    QTest::newRow("writable by all")
        << QStringLiteral("folder") << 01777 << false << QStringLiteral("(Rechte 1777 statt 0700)");
}

void TstRuntimeFolder::inheritedFolderMustBeThisUsersPrivateOne() {
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(QString, problem);
    // For the kind "missing" neither branch below creates anything, but the variable still names
    // this path.
    const QString inherited = root->filePath(QStringLiteral("run"));
    if (kind == QLatin1String("folder"))
        makeFolder(inherited, mode, foreign ? OtherUser : ::geteuid());
    else if (kind == QLatin1String("file"))
        QVERIFY(QFile(inherited).open(QIODevice::WriteOnly));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(inherited));

    const RuntimeFolder folder = RuntimeFolder::find();
    if (problem.isEmpty()) {
        QVERIFY(folder.isUsable());
        QCOMPARE(folder.path(), inherited);
        QVERIFY(folder.problem().isEmpty());
        return;
    }
    // Never silently replaced by another folder: a second start would not find the first.
    QVERIFY(!folder.isUsable());
    QVERIFY(folder.path().isEmpty());
    // The message has to name both the path and the variable it came from, so the user knows what
    // to correct.
    QVERIFY2(folder.problem().contains(inherited + QStringLiteral(" (XDG_RUNTIME_DIR)")),
             qPrintable(folder.problem()));
    QVERIFY2(folder.problem().contains(problem), qPrintable(folder.problem()));
    QVERIFY(folder.problem().endsWith(QStringLiteral("Quorvin kann nicht starten.")));
    // The fallback must not even be created when an inherited folder is refused.
    QVERIFY(!QFile::exists(sharedFallback()));
}

void TstRuntimeFolder::missingFallbackIsMadePrivate() {
    // The first round creates the folder, the second finds it in place and must accept it again.
    for (int start = 0; start < 2; ++start) {
        const RuntimeFolder folder = RuntimeFolder::find();
        QCOMPARE(folder.path(), sharedFallback());
        QCOMPARE(modeOf(sharedFallback()), mode_t(0700));
    }
}

void TstRuntimeFolder::fallbackOfAnotherUserOrOpenToOthersIsPassedOver_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("link");
    QTest::newRow("another user's, 0700") << 0700 << true << false;
    QTest::newRow("another user's, open to all") << 0777 << true << false;
    QTest::newRow("own, open to others") << 0755 << false << false;
    // The target would pass by owner and mode, so the link itself is the reason to pass it over.
    QTest::newRow("a link to an own private folder") << 0700 << false << true;
}

void TstRuntimeFolder::fallbackOfAnotherUserOrOpenToOthersIsPassedOver() {
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(bool, link);
    // For the link case the real folder lies elsewhere and the name of the shared fallback points
    // to it.
    const QString premade = link ? root->filePath(QStringLiteral("elsewhere")) : sharedFallback();
    makeFolder(premade, mode, foreign ? OtherUser : ::geteuid());
    if (link)
        QVERIFY(QFile::link(premade, sharedFallback()));

    // Two rounds again: the private fallback is first created, then found, and both starts must
    // agree on the same path.
    for (int start = 0; start < 2; ++start) {
        const RuntimeFolder folder = RuntimeFolder::find();
        QCOMPARE(folder.path(), privateFallback());
        QCOMPARE(modeOf(privateFallback()), mode_t(0700));
    }
    // The other folder is left as it was.
    QCOMPARE(modeOf(premade), mode_t(mode));
}

void TstRuntimeFolder::noPrivateFolderAtAllIsReported() {
    // With both fallbacks owned by another user, no candidate is left.
    makeFolder(sharedFallback(), 0700, OtherUser);
    makeFolder(privateFallback(), 0700, OtherUser);
    const RuntimeFolder folder = RuntimeFolder::find();
    QVERIFY(!folder.isUsable());
    // The message names the last folder tried, here the one in the cache.
    QVERIFY2(folder.problem().contains(privateFallback()), qPrintable(folder.problem()));
    QVERIFY(folder.problem().contains(QStringLiteral("gehört einem anderen Benutzer")));
}

QTEST_GUILESS_MAIN(TstRuntimeFolder)
#include "tst_runtimefolder.moc"
