// Lumisig as a foreign caller sees it: the built library loaded with dlopen, its six functions
// looked up by name, a profile table in a real program-data database and simulated lights.
#include "DataModuleFixture.h"
#include "SimulatedLights.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <dlfcn.h>

using namespace qvn::test;

namespace {
using Callback = void (*)(int32_t);
// File-wide because the library's callback is a plain function pointer with no room for an object;
// init() empties it before each test.
QList<int> reported;
void remember(int32_t status) {
    reported << status;
}

// BL_Blinken_Gelb_Rot as the light gets it: report ID, yellow 3 times, red 5 times, trailer.
QByteArray blinkingYellowRed() {
    // 65 bytes: the report ID, two steps of eight, 40 zeros for the five unused steps, and the
    // trailer of eight.
    QByteArray bytes = QByteArray::fromHex("00"
                                           "1103646400050591"
                                           "10056400000202a1");
    bytes += QByteArray(40, '\0');
    bytes += QByteArray::fromHex("001e01ffffff05b1");
    return bytes;
}
} // namespace

class TstLumisigExports : public QObject {
    Q_OBJECT
    void* library = nullptr;
    // dlsym checks no types, so these signatures must match the exported functions by hand; a
    // wrong one would only show when called.
    void (*setCallback)(Callback) = nullptr;
    void (*busylightChange)(int32_t) = nullptr;
    void (*callDialog)(const char*, uint8_t) = nullptr;
    // Gives 0 when the profile was accepted, even with no light to send it to; the tests below
    // meet -2, -3 and -10 as its refusals.
    int32_t (*write)(const char16_t*) = nullptr;
    void (*closeLight)() = nullptr;
    void (*keepAlive)() = nullptr;

    // Both are made afresh for each test and stay alive until cleanup() has closed the library's
    // side.
    std::unique_ptr<DataModuleFixture> data;
    std::unique_ptr<SimulatedLights> lights;

    // Returned by value: the constData() handed to callDialog points into a temporary that lives
    // until that call is over.
    QByteArray connection() const {
        return data->dm.DatabasePD().database().connectionName().toUtf8();
    }
    // A failed check returns from this helper only, so initTestCase() goes on to the next name;
    // the failure is still recorded, and Qt Test then runs none of the tests.
    template <class F> void find(F& function, const char* name) {
        function = reinterpret_cast<F>(dlsym(library, name));
        QVERIFY2(function, name);
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void onlyTheSixFunctionsAreExported();
    void withoutTheDialogWritesGiveMinus10AndNothingIsSent();
    void profilePlayedOntoTheLightGivesItsExactBytes();
    void unknownProfileAndMissingTableAreSaid();
    void firstBusylightIsChosenAndReported();
    void lightUnpluggedAndPluggedInAgainGetsTheProfileAgain();
    void lightWithoutAccessRightIsOffline();
    void keepAliveAndCallbackPassOn();
    void closingReportsOfflineAndStartsAfreshNextTime();
};

void TstLumisigExports::initTestCase() {
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test;
    // RTLD_LOCAL keeps the library's names out of the program's own symbol lookup.
    library = dlopen(LUMISIG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    find(setCallback, "_SetCallback");
    find(busylightChange, "_BusylightChange");
    find(callDialog, "_CallDialogBusyLight");
    find(write, "_CallBusyLightWrite");
    find(closeLight, "_CallBusyLightClose");
    find(keepAlive, "_CallKeepAliveBusylight");
}

void TstLumisigExports::init() {
    reported.clear();
    data = std::make_unique<DataModuleFixture>();
    QVERIFY(data->open());
    lights = std::make_unique<SimulatedLights>();
}

// The order matters: the library is closed while its lights and database still exist, then the
// callback is taken away, and only then do the fixtures go.
void TstLumisigExports::cleanup() {
    closeLight();
    setCallback(nullptr);
    // A message box still on screen fails the test with its own text, so an unexpected error
    // message does not go unnoticed.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<QMessageBox*>(w) || !w->isVisible(),
                 qPrintable(static_cast<QMessageBox*>(w)->text()));
    lights.reset();
    data.reset();
}

void TstLumisigExports::cleanupTestCase() {
    dlclose(library);
}

// The library's own classes stay inside; the file carries its versioned name.
void TstLumisigExports::onlyTheSixFunctionsAreExported() {
    QVERIFY(QByteArray(LUMISIG_LIBRARY).endsWith(".so.1"));
    // Looked up by their mangled C++ names through the library's own handle. RTLD_LOCAL does not
    // hide names from such a lookup, so null means they are not exported.
    QVERIFY(!dlsym(library, "_ZN7lumisig12TDFBusyLight12writeProfileERK7QString"));
    QVERIFY(!dlsym(library, "_ZN7lumisig9stepBytesERKNS_12StepSettingsE"));
}

// A light is plugged in, so it is only the missing callDialog that holds the writes back.
void TstLumisigExports::withoutTheDialogWritesGiveMinus10AndNothingIsSent() {
    lights->plugIn(QStringLiteral("a"));
    QCOMPARE(write(u"BL_OFF"), -10);
    keepAlive();
    QVERIFY(lights->writes(QStringLiteral("a")).isEmpty());
}

void TstLumisigExports::profilePlayedOntoTheLightGivesItsExactBytes() {
    lights->plugIn(QStringLiteral("a"));
    callDialog(connection().constData(), 0);
    QCOMPARE(write(u"BL_Blinken_Gelb_Rot"), 0);
    const QList<QByteArray> sent = lights->writes(QStringLiteral("a"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].size(), 65);
    QCOMPARE(sent[0].toHex(' '), blinkingYellowRed().toHex(' '));
    // A keep-alive in between does not take the profile's place.
    keepAlive();
    QCOMPARE(write(u"BL_Blinken_Gelb_Rot"), 0);
    const QList<QByteArray> again = lights->writes(QStringLiteral("a"));
    // The list keeps growing: first profile, keep-alive, second profile.
    QCOMPARE(again.size(), 3);
    // Index 1, as index 0 is the report ID.
    QCOMPARE(quint8(again[1].at(1)), quint8(0x8F));
    QCOMPARE(again[2].toHex(' '), blinkingYellowRed().toHex(' '));
}

void TstLumisigExports::unknownProfileAndMissingTableAreSaid() {
    lights->plugIn(QStringLiteral("a"));
    callDialog(connection().constData(), 0);
    // The table is there but has no such profile: -3. A connection name without a database behind
    // it gives -2 further down.
    QCOMPARE(write(u"Gibt es nicht"), -3);
    QVERIFY(lights->writes(QStringLiteral("a")).isEmpty());
    // Closing first lets the next callDialog start anew with the other connection name.
    closeLight();
    callDialog("keine Verbindung", 0);
    QCOMPARE(write(u"BL_OFF"), -2);
    QVERIFY(lights->writes(QStringLiteral("a")).isEmpty());
}

// A keyboard, a nameless device and two lights: the first light is taken.
void TstLumisigExports::firstBusylightIsChosenAndReported() {
    SimulatedLights::Device keyboard;
    keyboard.product = QStringLiteral("Tastatur");
    SimulatedLights::Device nameless;
    nameless.product.clear();
    SimulatedLights::Device lower;
    lower.product = QStringLiteral("BusyLight");
    lights->plugIn(QStringLiteral("1"), keyboard);
    lights->plugIn(QStringLiteral("2"), nameless);
    lights->plugIn(QStringLiteral("3"), lower);
    lights->plugIn(QStringLiteral("4"));
    callDialog(connection().constData(), 0);
    setCallback(&remember);
    // Setting the callback reports the current state at once. The number is the place in the whole
    // device list, counted from 0, not among the lights: keyboard 0, nameless 1, "BusyLight" 2.
    // Its spelling shows that case does not matter.
    QCOMPARE(reported, QList<int>{2});
    QCOMPARE(write(u"BL_Leuchten_Gelb"), 0);
    QCOMPARE(lights->writes(QStringLiteral("3")).size(), 1);
    QVERIFY(lights->writes(QStringLiteral("4")).isEmpty());
}

void TstLumisigExports::lightUnpluggedAndPluggedInAgainGetsTheProfileAgain() {
    callDialog(connection().constData(), 0);
    setCallback(&remember);
    QCOMPARE(reported, QList<int>{-1});
    QCOMPARE(write(u"BL_Blinken_Gelb_Rot"), 0); // no light yet: only logged
    lights->plugIn(QStringLiteral("a"));
    // Plugging in is noticed through the event loop, so the check is repeated while events are
    // handled. The profile written earlier then goes out without another write().
    QTRY_COMPARE(reported.last(), 0);
    QCOMPARE(lights->writes(QStringLiteral("a")), QList<QByteArray>{blinkingYellowRed()});
    lights->unplug(QStringLiteral("a"));
    QTRY_COMPARE(reported.last(), -1);
    // Emptied so that the last comparison sees only what is sent after the second plugging in.
    lights->clearWrites(QStringLiteral("a"));
    lights->plugIn(QStringLiteral("a"));
    QTRY_COMPARE(reported.last(), 0);
    QCOMPARE(lights->writes(QStringLiteral("a")), QList<QByteArray>{blinkingYellowRed()});
}

void TstLumisigExports::lightWithoutAccessRightIsOffline() {
    SimulatedLights::Device locked;
    // The device is listed but cannot be opened; it counts as no light, and a write is still
    // accepted with 0.
    locked.usable = false;
    lights->plugIn(QStringLiteral("a"), locked);
    callDialog(connection().constData(), 0);
    setCallback(&remember);
    QCOMPARE(reported, QList<int>{-1});
    QCOMPARE(write(u"BL_OFF"), 0);
    QVERIFY(lights->writes(QStringLiteral("a")).isEmpty());
}

// The keep-alive block, and a write with the device's own output length (cut here).
void TstLumisigExports::keepAliveAndCallbackPassOn() {
    SimulatedLights::Device short32;
    short32.outputLength = 33;
    lights->plugIn(QStringLiteral("a"), short32);
    callDialog(connection().constData(), 0);
    keepAlive();
    const QList<QByteArray> sent = lights->writes(QStringLiteral("a"));
    QCOMPARE(sent.size(), 1);
    // Cut to 33 bytes: report ID, 0x8F and 31 zeros. The trailer would start at index 57 and falls
    // away.
    QCOMPARE(sent[0].toHex(' '), (QByteArray::fromHex("008f") + QByteArray(31, '\0')).toHex(' '));
    setCallback(&remember);
    busylightChange(7);
    // The 0 comes from setting the callback, the 7 is passed on unchanged.
    QCOMPARE(reported, (QList<int>{0, 7}));
}

void TstLumisigExports::closingReportsOfflineAndStartsAfreshNextTime() {
    lights->plugIn(QStringLiteral("a"));
    callDialog(connection().constData(), 0);
    setCallback(&remember);
    closeLight();
    QCOMPARE(reported, (QList<int>{0, -1}));
    QCOMPARE(write(u"BL_OFF"), -10);
    callDialog(connection().constData(), 0);
    // The callback outlives the closing: the new session reports 0 without its being set again.
    QCOMPARE(reported, (QList<int>{0, -1, 0}));
    QCOMPARE(write(u"BL_OFF"), 0);
}

// A full QApplication is needed, as the library opens a dialog and cleanup() goes through the
// widgets.
QTEST_MAIN(TstLumisigExports)
#include "tst_lumisigexports.moc"
