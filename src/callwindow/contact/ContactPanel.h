#pragma once

#include "callwindow/contact/PresentationSettings.h"

#include <QPointer>
#include <QSqlRecord>
#include <QWidget>

class QFrame;
class QLabel;
class QTabWidget;

namespace qvn {

class BemerkungPage;
class TDMDbIsam;

// The caller's contact on the call window's page "Softphone": `PanKontakt` with the photo and
// the texts of the first contact found for the caller's number, `PanKontaktUnbekannt` with the
// caller as the device reports it, and the page "Bemerkung" to note a remark on the contact
// during the call.
//
// The lookup's result stays shown ("open") until ResetKontaktView(); lookups meanwhile are
// ignored, so a second incoming call keeps the first caller's contact.
class ContactPanel : public QWidget {
    Q_OBJECT
public:
    explicit ContactPanel(TDMDbIsam* data, QWidget* parent = nullptr);

    // Not owned; without a source the settings keep their initial values.
    void setSettings(const PresentationSettingsSource* source);
    PresentationSettings settings() const;

    // Shows the caller's name and number over the contact texts.
    void showUnknownCaller(const QString& name, const QString& number);
    // Looks the number up when CBKontaktSuchen is checked and nothing is shown yet; true when a
    // contact was found and is shown (the call window then shows its "Softphone" page).
    bool SearchAndViewKontakt(const QString& number);
    // True when a contact holds the number, whatever CBKontaktSuchen says.
    bool hasContactFor(const QString& number) const;
    // Clears the panel after a call, storing a remark typed meanwhile. True when a lookup
    // result was shown (the call window then returns to the call list if CBBackToCallLog).
    bool ResetKontaktView();
    bool isKontaktOpen() const { return open; }

    QTabWidget* PCKontakt;
    QFrame* PanKontakt;
    QFrame* PanKontaktImage;
    QLabel* ImageKontakt;
    QFrame* PanKontaktUnbekannt;
    QLabel* LabNameData;
    QLabel* LabArbeitData;
    BemerkungPage* TSKontaktBemerkung;

private:
    QWidget* createTexts();
    void createUnknownPanel(QWidget* parent);
    void showContact(const QSqlRecord& contact);
    void closeKontakt();
    // Stores the typed remark in the shown contact.
    void postBemerkung();

    QPointer<TDMDbIsam> data;
    const PresentationSettingsSource* source = nullptr;
    QList<std::pair<QString, QLabel*>> fieldTexts; // field name, its text
    bool open = false;
    QSqlRecord contact; // empty while no contact is shown
};

} // namespace qvn
