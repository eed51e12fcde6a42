// A window the program places beside its owner lands fully on the screen that holds the owner,
// wherever the owner stands: at every edge and corner of either of two screens of different
// sizes side by side.
#include "widgets/DialogPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace qvn;

namespace {
// "links" 1280×1024 at the origin, "rechts" 1024×768 right of it.
const char* const TwoScreens = R"({"screens":[
    {"name":"links","x":0,"y":0,"width":1280,"height":1024,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
    {"name":"rechts","x":1280,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";

const QSize OwnerSize(360, 500);
const QSize PlacedSize(300, 420);

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// The owner's top left for a place on a screen: -1 at the low edge, 0 in the middle, 1 at the
// high edge, 2 a third past the high edge (a window the user dragged partly off).
QPoint ownerAt(const QRect& area, int across, int down) {
    const auto along = [](int low, int length, int own, int where) {
        switch (where) {
        case -1:
            return low;
        case 0:
            return low + (length - own) / 2;
        case 1:
            return low + length - own;
        default:
            return low + length - own * 2 / 3;
        }
    };
    return {along(area.left(), area.width(), OwnerSize.width(), across),
            along(area.top(), area.height(), OwnerSize.height(), down)};
}
} // namespace

class TstDialogPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    void placedBesideTheOwnerFullyOnItsScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        for (const char* screen : {"links", "rechts"}) {
            const struct {
                const char* name;
                int across;
                int down;
            } places[] = {{"top left", -1, -1},    {"top", 0, -1},     {"top right", 1, -1},
                          {"right", 1, 0},         {"bottom right", 1, 1}, {"bottom", 0, 1},
                          {"bottom left", -1, 1},  {"left", -1, 0},    {"middle", 0, 0},
                          {"partly off right", 2, 0}, {"partly off bottom", 0, 2}};
            for (const auto& place : places)
                QTest::addRow("%s %s", screen, place.name) << screen << place.across << place.down;
        }
    }

    // As the speed-dial editor opens: its top left just right of the owner's top right.
    void placedBesideTheOwnerFullyOnItsScreen() {
        QFETCH(QString, screen);
        QFETCH(int, across);
        QFETCH(int, down);
        QScreen* ownScreen = screenNamed(screen);
        QVERIFY(ownScreen);
        const QRect area = ownScreen->availableGeometry();
        QWidget owner;
        owner.resize(OwnerSize);
        owner.move(ownerAt(area, across, down));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QWidget placed;
        placed.resize(PlacedSize);
        const QPoint wanted(owner.frameGeometry().right() + 1, owner.frameGeometry().top());
        moveOnScreen(&placed, wanted, &owner);
        placed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&placed));
        const QRect frame = placed.frameGeometry();
        QVERIFY2(area.contains(frame), qPrintable(describe(frame) + " not on " + screen));
        if (area.contains(QRect(wanted, PlacedSize)))
            QCOMPARE(frame.topLeft(), wanted);
    }

    // Before it is shown a window has no size of its own yet; larger than the screen it is
    // cut to the screen rather than hanging off it.
    void unshownAndOversizedWindowsFit() {
        QScreen* right = screenNamed(QStringLiteral("rechts"));
        const QRect area = right->availableGeometry();
        QWidget owner;
        owner.resize(OwnerSize);
        owner.move(ownerAt(area, 1, 1));
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QWidget unsized;
        QWidget child(&unsized);
        child.setMinimumSize(200, 150);
        moveOnScreen(&unsized, owner.frameGeometry().bottomRight(), &owner);
        unsized.show();
        QVERIFY(area.contains(unsized.frameGeometry()));
        QCOMPARE(fittedInto(QRect(area.topLeft() + QPoint(50, 50), area.size() + QSize(10, 10)),
                            area),
                 area);
    }
};

int main(int argc, char** argv) {
    const QString config = QDir::temp().filePath(QStringLiteral("qvn-two-screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(TwoScreens) < 0)
        return 2;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    TstDialogPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogplacement.moc"
