/*
 * Drives the presence light through the C functions of Lumisig. Line states from the device links
 * arrive in lineState(), which picks the profile chosen on the settings page and writes it to the
 * light; a timer then keeps it alive. Status reports come back through a static callback, are kept
 * in the controller settings and repaint the call window's status bar. The library has one
 * callback without a context, so one object per process receives the reports. Clicks on the switch
 * act only after startUp().
 */
#include "app/SignalLight.h"

#include "app/ControllerSettings.h"
#include "app/settings/PageBusylight.h"
#include "app/settings/ProfileComboBox.h"
#include "base/Error.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "links/DeviceLink.h"
#include "links/DeviceLinks.h"
#include "lumisig/lumisig.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

namespace qvn {

namespace {
// The light reports through a plain function; it reaches the one controller of the process.
SignalLight* instance = nullptr;
const QString OffProfile = QStringLiteral("BL_OFF");
} // namespace

SignalLight::SignalLight(PageBusylight& page, ControllerSettings& settings, DeviceLinks& links,
                         std::function<QString()> programDataConnection, QObject* parent)
    : QObject(parent)
    , TimKeepAliveBusylight(new QTimer(this))
    , m_page(page)
    , m_settings(settings)
    , m_links(links)
    , m_connection(std::move(programDataConnection)) {
    // The object built last receives the status reports.
    instance = this;
    TimKeepAliveBusylight->setObjectName(QStringLiteral("TimKeepAliveBusylight"));
    TimKeepAliveBusylight->setInterval(KeepAliveMs);
    connect(TimKeepAliveBusylight, &QTimer::timeout, this,
            [] { guarded([] { _CallKeepAliveBusylight(); }); });
    // Each list is read from the database as it drops down, so profiles added in the meantime show
    // up.
    for (ProfileComboBox* combo :
         {m_page.CBBLProfilCall, m_page.CBBLProfilConnect, m_page.CBBLProfilBegin})
        connect(combo, &ProfileComboBox::aboutToDropDown, this,
                [this, combo] { guarded([&] { fillProfiles(combo); }); });
    connect(m_page.ButBusylightAnruf, &QPushButton::clicked, this,
            [this] { guarded([this] { ButBusylightAnrufClick(); }); });
    connect(&m_page, &PageBusylight::propertiesRequested, this, &SignalLight::openEditor);
    connect(&m_links, &DeviceLinks::linksChanged, this, &SignalLight::connectLinks);
    connectLinks();
}

// Clears the pointer only if it is still its own, so a newer object keeps its reports. The light
// is not closed here; that is shutDown()'s part.
SignalLight::~SignalLight() {
    if (instance == this)
        instance = nullptr;
}

void SignalLight::setCallWindow(TCallWindowForm* window) {
    m_callWindow = window;
}

// Runs again at every linksChanged over all existing links. Without UniqueConnection a link
// already known would deliver each word twice. That flag works with member functions and not with
// lambdas, so lineState() has to stay a member.
void SignalLight::connectLinks() {
    for (DeviceLink* link : m_links.existing())
        connect(link, &DeviceLink::lineState, this, &SignalLight::lineState, Qt::UniqueConnection);
}

void SignalLight::startUp() {
    if (m_page.CBBusylight->isChecked())
        open(false);
    // A second startUp() must not connect the lambda again, or one click would open or close the
    // light twice.
    if (!m_started)
        connect(m_page.CBBusylight, &QCheckBox::clicked, this,
                [this](bool checked) { guarded([&] { CBBusylightClick(checked); }); });
    m_started = true;
}

// m_open is also set by openEditor(), so a light opened just for the editor is closed even with
// the switch off.
void SignalLight::shutDown() {
    TimKeepAliveBusylight->stop();
    if (m_open)
        close();
}

void SignalLight::CBBusylightClick(bool checked) {
    if (checked)
        open(false);
    else
        close();
    if (m_callWindow)
        m_callWindow->repaintStatusBar();
}

void SignalLight::open(bool show) {
    const QByteArray connection = m_connection ? m_connection().toUtf8() : QByteArray();
    _CallDialogBusyLight(connection.constData(), show ? 1 : 0);
    _SetCallback(&SignalLight::statusCallback);
    m_open = true;
}

void SignalLight::close() {
    // Stopped first, so no keep-alive call reaches the library after it was closed.
    TimKeepAliveBusylight->stop();
    _CallBusyLightClose();
    m_open = false;
}

void SignalLight::openEditor() {
    open(true);
}

int SignalLight::write(const QString& profile) {
    // utf16() is null-terminated and points into `profile`, which lives until the call returns.
    return _CallBusyLightWrite(reinterpret_cast<const char16_t*>(profile.utf16()));
}

// The user tries the incoming-call profile: when the light cannot show it, the user is told.
void SignalLight::ButBusylightAnrufClick() {
    const QString profile = m_page.CBBLProfilCall->currentText();
    const int result = write(profile);
    // switched on without a light plugged in, the profile went nowhere
    if (result == LUMISIG_OK && m_settings.LightStatus < 0) {
        warning(QStringLiteral("Kein Busylight angeschlossen: das Profil kann nicht gezeigt "
                               "werden. Bitte das Licht anschließen."));
        return;
    }
    switch (result) {
    case LUMISIG_NO_DIALOG:
        warning(QStringLiteral("Das Busylight ist nicht eingeschaltet."));
        break;
    case LUMISIG_TABLE_NOT_OPEN:
        warning(QStringLiteral("Die Busylight-Profile sind nicht verfügbar."));
        break;
    case LUMISIG_NO_PROFILE:
        warning(QStringLiteral("Das Busylight-Profil \"%1\" gibt es nicht.").arg(profile));
        break;
    default:
        break;
    }
}

void SignalLight::lineState(LineWord word, const QString&) {
    guarded([&] { ShowLineStateOnLight(word); });
}

// Every state first darkens the light; a state with a profile then plays it and keeps it alive.
void SignalLight::ShowLineStateOnLight(LineWord word) {
    if (!m_page.CBBusylight->isChecked())
        return;
    // The timer stops before the light goes dark, and starts again only if a profile follows. With
    // "Red" chosen for CALL, that word writes BL_OFF, then Red, and starts the 10 s timer; a word
    // without a profile, or with an empty choice, writes just BL_OFF and leaves the timer stopped.
    TimKeepAliveBusylight->stop();
    write(OffProfile);
    const ProfileComboBox* chosen = word == LineWord::Begin     ? m_page.CBBLProfilBegin
                                    : word == LineWord::Call    ? m_page.CBBLProfilCall
                                    : word == LineWord::Connect ? m_page.CBBLProfilConnect
                                                                : nullptr;
    if (chosen && !chosen->currentText().isEmpty()) {
        write(chosen->currentText());
        TimKeepAliveBusylight->start();
    }
}

void SignalLight::fillProfiles(ProfileComboBox* combo) {
    const QString current = combo->currentText();
    // `false` keeps database() from opening a closed connection; the query then fails and the
    // error is thrown. This happens before clear(), so the old list and choice survive a failure.
    QSqlQuery query(QSqlDatabase::database(m_connection ? m_connection() : QString(), false));
    if (!query.exec(QStringLiteral("SELECT DISTINCT Profile FROM Lumisig ORDER BY Profile"))) {
        const QString why = query.lastError().text();
        query.finish();
        throw Error(QStringLiteral("Die Busylight-Profile können nicht gelesen werden: ") + why);
    }
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    combo->clear();
    combo->addItems(names);
    // clear() dropped the choice, so the text saved at the start is set again.
    combo->setCurrentText(current);
}

void SignalLight::statusChanged(int status) {
    // ButBusylightAnrufClick() reads this value; below 0 it tells the user that no light is
    // plugged in.
    m_settings.LightStatus = status;
    if (m_callWindow)
        m_callWindow->repaintStatusBar();
}

void SignalLight::statusCallback(int status) {
    // The library keeps the callback after close(), so a report may come when no controller
    // exists; it is dropped.
    if (instance)
        instance->statusChanged(status);
}

} // namespace qvn
